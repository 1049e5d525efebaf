#!/bin/sh
# Builds the playground, a static page that runs fsm2cpp's own front end, fsmcheck, the
# generator, the simulator and the formatter compiled to WebAssembly, into build/playground/
# (the page works from there, from a copy of the folder, or from any static server), installing
# the tools it needs first as scripts/test.sh does. With --serve it then serves the folder on
# 127.0.0.1, at PORT (8024 unless given; 0 for any free port), and prints the address.
#
#   scripts/playground.sh [--serve] [--port=PORT]
set -eu
serve=no
port=8024
for argument in "$@"; do
    case $argument in
    --serve) serve=yes ;;
    --port=*) port=${argument#--port=} ;;
    *)
        echo "usage: scripts/playground.sh [--serve] [--port=PORT]" >&2
        exit 2
        ;;
    esac
done
cd "$(dirname "$0")/.."
echo "playground: checking the tools the build needs (scripts/install-test-tools.sh)"
scripts/install-test-tools.sh
playground/build-site.sh build/playground build/playground-work
echo "built build/playground/index.html"
if [ "$serve" = yes ]; then
    exec node playground/serve.mjs build/playground "$port"
fi
