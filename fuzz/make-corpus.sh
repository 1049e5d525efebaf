#!/bin/sh
# Gathers the fuzzer's seed corpus into DIRECTORY: every description among the tests and the
# examples, and the hand-written seeds beside this script for what those lack (comments, text
# mode, stray bytes, diagnostics). Files over 64 KiB are left out: they only slow the fuzzer.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 DIRECTORY" >&2; exit 2; }
mkdir -p "$1"
corpus=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
find tests examples fuzz/seeds -name '*.fsm' -type f -size -65k | sort | while read -r file; do
    # One flat directory: the path becomes the name.
    cp "$file" "$corpus/$(echo "$file" | tr / _)"
done
