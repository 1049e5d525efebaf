#!/bin/sh
# Renders fsm2dot's Mermaid diagrams of the examples, of tests/dotgen and of forty generated
# machines in headless Chromium, with the Mermaid that scripts/install-test-tools.sh fetched.
#
#   tests/dotgen/mermaid_browser_test.sh NODE FSM2DOT RANDOM_MACHINES SOURCE_DIRECTORY WORK_DIRECTORY
set -eu
node=$1 fsm2dot=$2 random_machines=$3 source=$4 work=$5

rm -rf "$work"
mkdir -p "$work/generated"
"$random_machines" "$work/generated" 40 20261220
exec "$node" "$source/tests/dotgen/mermaid_browser_test.js" "$fsm2dot" \
    "$source/build-test-tools/mermaid-12.4.1/mermaid.min.js" "$work" \
    "$source"/examples/*/*.fsm "$source"/tests/dotgen/*.fsm "$work"/generated/*.fsm
