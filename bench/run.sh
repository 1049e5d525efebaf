#!/bin/sh
# Times fsm2cpp as a whole process on descriptions of two shapes and several sizes, beside the
# floor: a C program that reads the same input and writes two files of the same sizes through
# stdio, and nothing else. Prints a Markdown table of medians with the spread of fsm2cpp's runs.
#
# Shapes: "table" as a table generator writes a machine (each state's events a run of
# consecutive ones, targets and actions drawn at random); "uniform" as machine-made descriptions
# are (every event, target and action drawn at random from all of them).
#
#   bench/run.sh            # builds fsm2cpp (Release) into build-perf, then measures
#   bench/run.sh --quick    # three runs per size, for a first look
#
# Environment: FSM2CPP=path uses an fsm2cpp already built; BENCH_DIR=dir keeps the inputs and
# outputs there (default: a temporary directory, removed at the end); CC picks the C compiler.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
quick=no
case "${1:-}" in
--quick) quick=yes ;;
"") ;;
*)
    echo "usage: bench/run.sh [--quick]" >&2
    exit 2
    ;;
esac

if [ -z "${FSM2CPP:-}" ]; then
    cmake -S "$root" -B "$root/build-perf" -DCMAKE_BUILD_TYPE=Release -DFSM2CPP_TESTS=OFF \
        >/dev/null
    cmake --build "$root/build-perf" --target fsm2cpp -j4 >/dev/null
    FSM2CPP=$root/build-perf/bin/fsm2cpp
fi
FSM2CPP=$(cd "$(dirname "$FSM2CPP")" && pwd)/$(basename "$FSM2CPP")

if [ -n "${BENCH_DIR:-}" ]; then
    mkdir -p "$BENCH_DIR"
    work=$(cd "$BENCH_DIR" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/fsm2cpp-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

cc=${CC:-cc}
for tool in fsmgen floor measure; do
    "$cc" -O2 -std=c99 -o "$work/$tool" "$root/bench/$tool.c"
done

# Sizes: name, shape, states, transitions per state, events, actions, super-state spacing, runs.
# Every size has super states with sub states. In the table shape events and actions grow with
# the machine up to the vocabulary a table of states and events typically has; in the uniform
# one there are a tenth as many events, and as many actions, as states.
sizes="ten table 10 3 6 8 4 201
10k table 1000 10 500 1000 10 41
100k table 10000 10 1000 5000 10 15
1M table 100000 10 1000 5000 10 7
100k uniform 10000 10 1000 1000 10 15
1M uniform 100000 10 10000 10000 10 7"

printf '| size | shape | transitions | input | output | floor | fsm2cpp (min-max) | fsm2cpp / floor | input throughput | peak memory | memory / input byte |\n'
printf '|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n'

: >"$work/times"
echo "$sizes" | while read -r name shape states per events actions every runs; do
    [ "$quick" = yes ] && runs=3
    input=$work/$name-$shape.fsm
    uniform=""
    [ "$shape" = uniform ] && uniform=--uniform
    "$work/fsmgen" --states "$states" --transitions-per-state "$per" --events "$events" \
        --actions "$actions" --super-every "$every" --sub-states 2 $uniform >"$input"
    for program in fsm2cpp floor; do
        rm -rf "${work:?}/$program-out"
        mkdir "$work/$program-out"
    done

    # One checked run first: the description must be accepted without a word.
    (cd "$work/fsm2cpp-out" && "$FSM2CPP" <"$input" >../stdout 2>../stderr) || {
        echo "fsm2cpp rejected the $name description:" >&2
        cat "$work/stdout" "$work/stderr" >&2
        exit 1
    }
    if [ -s "$work/stdout" ] || [ -s "$work/stderr" ]; then
        echo "fsm2cpp wrote diagnostics for the $name description" >&2
        exit 1
    fi
    implementation=$(wc -c <"$work/fsm2cpp-out/bench.cpp")
    header=$(wc -c <"$work/fsm2cpp-out/bench.h")
    inputBytes=$(wc -c <"$input")

    set -- $("$work/measure" "$runs" "$work/floor-out" "$input" -r bench.cpp -r bench.h -- \
        "$work/floor" bench.cpp "$implementation" bench.h "$header")
    floorTime=$1
    set -- $("$work/measure" "$runs" "$work/fsm2cpp-out" "$input" -r bench.cpp -r bench.h -- \
        "$FSM2CPP")
    time=$1
    peak=$3
    fastest=$4
    slowest=$5
    echo "$name $shape $floorTime $time" >>"$work/times"

    awk -v name="$name" -v shape="$shape" -v transitions=$((states * per)) -v input="$inputBytes" \
        -v output=$((implementation + header)) -v floor="$floorTime" -v time="$time" \
        -v fastest="$fastest" -v slowest="$slowest" -v peak="$peak" 'function size(b) {
            if (b >= 1e6) return sprintf("%.1f MB", b / 1e6)
            if (b >= 1e3) return sprintf("%.1f kB", b / 1e3)
            return b " B"
        }
        function seconds(s) { return s >= 0.1 ? sprintf("%.2f s", s) : sprintf("%.2f ms", s * 1e3) }
        BEGIN {
            printf "| %s | %s | %d | %s | %s | %s | %s (%s-%s) | %.2f | %.0f MB/s | %.1f MB | %.1f |\n",
                name, shape, transitions, size(input), size(output), seconds(floor), seconds(time),
                seconds(fastest), seconds(slowest), time / floor, input / time / 1e6,
                peak * 1024 / 1e6, peak * 1024 / input
        }'
done

awk '$1 == "100k" { t100k[$2] = $4 } $1 == "1M" { t1m[$2] = $4 }
    END {
        printf "\n"
        for (shape in t1m)
            if (t100k[shape] > 0)
                printf "Time at 1M transitions over the time at 100k, %s shape: %.2f (10 for linear cost)\n", shape, t1m[shape] / t100k[shape]
    }' "$work/times"
