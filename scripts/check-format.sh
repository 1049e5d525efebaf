#!/bin/sh
# Fails when a C or C++ source differs from what clang-format makes of it. The golden files are
# expected output and keep their fixed format.
set -eu
cd "$(dirname "$0")/.."
git ls-files '*.c' '*.cpp' '*.h' | grep -v '^tests/programs/fsm2cpp/golden/' | xargs clang-format --dry-run --Werror
