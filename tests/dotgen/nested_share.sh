#!/bin/sh
# How many machines with super states an fsm2dot draws nested in Mermaid, rather than flat: the
# repository's descriptions (examples/, tests/dotgen, tests/programs/fsm2cpp/golden), the render tests' generated
# machines and the benchmark generator's.
#
#   tests/dotgen/nested_share.sh FSM2DOT RANDOM_MACHINES
#
# A machine has super states when its DOT graph has a cluster; it is drawn flat when its
# diagram carries the comment "%% Drawn flat". Prints one line per group: nested/total.
set -eu
fsm2dot=$1 random_machines=$2
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/generated" "$work/fsmgen"
"$random_machines" "$work/generated" 400 20261220
cc -O2 -o "$work/fsmgen.bin" bench/fsmgen.c
for seed in 1 2 3 4 5 6 7 8 9 10; do
    for every in 3 5 10; do
        "$work/fsmgen.bin" --states $((seed * 6)) --transitions-per-state 2 --super-every "$every" \
            --sub-states 2 --seed "$seed" >"$work/fsmgen/s${seed}_e$every.fsm"
    done
done

share() {
    group=$1
    shift
    total=0 nested=0
    for description in "$@"; do
        "$fsm2dot" "$description" 2>/dev/null | grep -q '^ *subgraph ' || continue
        total=$((total + 1))
        "$fsm2dot" --format=mermaid "$description" 2>/dev/null | grep -q '%% Drawn flat' ||
            nested=$((nested + 1))
    done
    echo "$group: $nested/$total drawn nested"
}

share repository examples/*/*.fsm tests/dotgen/*.fsm tests/programs/fsm2cpp/golden/*.fsm
share random_machines "$work"/generated/*.fsm
share fsmgen "$work"/fsmgen/*.fsm
