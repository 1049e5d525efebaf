#!/bin/sh
# Builds fsm2cpp with warnings as errors and runs every test.
set -eu
cd "$(dirname "$0")/.."
scripts/install-test-tools.sh
jobs=$(nproc)
cmake -S . -B build -DFSM2CPP_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
