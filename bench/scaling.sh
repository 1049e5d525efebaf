#!/bin/sh
# How fsm2cpp's time grows from 100k to 1M transitions, measured so that the machine's changing
# load falls on both sizes alike: rounds of a 100k run set and a 1M run set in turn, on each of
# bench/run.sh's three shapes, and for each shape the ratio of the two medians of every round,
# their median and range (10 is linear cost). Pin it to a core with taskset.
#
#   bench/scaling.sh [ROUNDS]     # default 5 rounds of 5 runs of each size
#
# Environment: FSM2CPP=path uses an fsm2cpp already built (default: build-perf, built Release);
# CC picks the C compiler.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
if [ -z "${FSM2CPP:-}" ]; then
    cmake -S "$root" -B "$root/build-perf" -DCMAKE_BUILD_TYPE=Release -DFSM2CPP_TESTS=OFF \
        >/dev/null
    cmake --build "$root/build-perf" --target fsm2cpp -j4 >/dev/null
    FSM2CPP=$root/build-perf/bin/fsm2cpp
fi
FSM2CPP=$(cd "$(dirname "$FSM2CPP")" && pwd)/$(basename "$FSM2CPP")
work=$(mktemp -d "${TMPDIR:-/tmp}/fsm2cpp-scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT
for tool in fsmgen measure; do
    "${CC:-cc}" -O2 -std=c99 -o "$work/$tool" "$root/bench/$tool.c"
done
mkdir "$work/out"

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Shapes as in bench/run.sh: name, events and actions at 100k, at 1M, generator options.
shapes="table 1000 5000 1000 5000 --
uniform 1000 1000 10000 10000 --uniform
deep 1000 1000 10000 10000 --uniform --chain 50"
echo "$shapes" | while read -r shape events actions largeEvents largeActions options; do
    [ "$options" = "--" ] && options=""
    "$work/fsmgen" --states 10000 --transitions-per-state 10 --events "$events" \
        --actions "$actions" --super-every 10 --sub-states 2 $options >"$work/small.fsm"
    "$work/fsmgen" --states 100000 --transitions-per-state 10 --events "$largeEvents" \
        --actions "$largeActions" --super-every 10 --sub-states 2 $options >"$work/large.fsm"
    : >"$work/rounds"
    round=0
    while [ "$round" -lt "$rounds" ]; do
        small=$("$work/measure" 5 "$work/out" "$work/small.fsm" -r bench.cpp -r bench.h -- \
            "$FSM2CPP" | cut -d' ' -f1)
        large=$("$work/measure" 5 "$work/out" "$work/large.fsm" -r bench.cpp -r bench.h -- \
            "$FSM2CPP" | cut -d' ' -f1)
        echo "$small $large" >>"$work/rounds"
        round=$((round + 1))
    done
    awk '{ print $2 / $1 }' "$work/rounds" | sort -n | awk -v shape="$shape" '
        { ratio[NR] = $1 }
        END {
            printf "%s: time at 1M over time at 100k, median %.2f (%.2f-%.2f) over %d rounds\n",
                shape, ratio[int((NR + 1) / 2)], ratio[1], ratio[NR], NR
        }'
done
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
