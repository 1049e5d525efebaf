#!/bin/sh
# Renders the pictures under docs/ from the examples and from tests/dotgen, with the fsm2dot of a
# build and Graphviz's dot:   dotgen/render-docs.sh [BUILD_DIRECTORY]
set -eu
cd "$(dirname "$0")/.."
fsm2dot=${1:-build}/bin/fsm2dot
for description in examples/door/door.fsm examples/lamp/lamp.fsm examples/player/player.fsm \
    tests/dotgen/alarm.fsm tests/dotgen/washer.fsm tests/dotgen/busy.fsm tests/dotgen/tcp.fsm; do
    name=$(basename "$description" .fsm)
    "$fsm2dot" "$description" | dot -Tsvg -o "docs/$name.svg"
done
