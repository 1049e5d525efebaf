#!/bin/sh
# Renders the pictures under docs/ from the examples and from tests/dot, with the fsm2dot of a
# build and Graphviz's dot:   dotgen/render-docs.sh [BUILD_DIRECTORY]
set -eu
cd "$(dirname "$0")/.."
fsm2dot=${1:-build}/bin/fsm2dot
for description in examples/door/door.fsm examples/lamp/lamp.fsm examples/player/player.fsm \
    tests/dot/alarm.fsm tests/dot/washer.fsm tests/dot/busy.fsm tests/dot/tcp.fsm; do
    name=$(basename "$description" .fsm)
    "$fsm2dot" "$description" | dot -Tsvg -o "docs/$name.svg"
done
