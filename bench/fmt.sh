#!/bin/sh
# Times fsmfmt beside fsm2cpp, both as whole processes on the same input: descriptions of two
# shapes at 100k and 1M transitions, as fsmgen lays them out (aligned columns, so that fsmfmt
# rewrites every line), and each once formatted (so that fsmfmt finds nothing to change). Prints
# a Markdown table of the median wall times with the spread of the runs and of the median
# processor times (user and system), fsmfmt's over fsm2cpp's (the target: at most 2), and
# fsmfmt's processor time at 1M over its time at 100k (linear cost: 10, the target: at most
# 10.5). The ratios take the processor times, which other work on the machine disturbs less.
#
#   bench/fmt.sh            # builds fsm2cpp and fsmfmt (Release) into build-perf, then measures
#   bench/fmt.sh --quick    # three runs per size, for a first look
#
# Environment: FSM2CPP=path and FSMFMT=path use programs already built; BENCH_DIR=dir keeps the
# inputs there (default: a temporary directory, removed at the end); CC picks the C compiler.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
quick=no
case "${1:-}" in
--quick) quick=yes ;;
"") ;;
*)
    echo "usage: bench/fmt.sh [--quick]" >&2
    exit 2
    ;;
esac

if [ -z "${FSM2CPP:-}" ] || [ -z "${FSMFMT:-}" ]; then
    cmake -S "$root" -B "$root/build-perf" -DCMAKE_BUILD_TYPE=Release -DFSM2CPP_TESTS=OFF \
        >/dev/null
    cmake --build "$root/build-perf" --target fsm2cpp fsmfmt -j4 >/dev/null
    FSM2CPP=${FSM2CPP:-$root/build-perf/bin/fsm2cpp}
    FSMFMT=${FSMFMT:-$root/build-perf/bin/fsmfmt}
fi
FSM2CPP=$(cd "$(dirname "$FSM2CPP")" && pwd)/$(basename "$FSM2CPP")
FSMFMT=$(cd "$(dirname "$FSMFMT")" && pwd)/$(basename "$FSMFMT")

if [ -n "${BENCH_DIR:-}" ]; then
    mkdir -p "$BENCH_DIR"
    work=$(cd "$BENCH_DIR" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/fsmfmt-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

cc=${CC:-cc}
for tool in fsmgen measure; do
    "$cc" -O2 -std=c99 -o "$work/$tool" "$root/bench/$tool.c"
done
mkdir -p "$work/out"

# Sizes: name, shape, states, transitions per state, events, actions, super-state spacing, runs.
sizes="100k table 10000 10 1000 5000 10 41
1M table 100000 10 1000 5000 10 11
100k uniform 10000 10 1000 1000 10 41
1M uniform 100000 10 10000 10000 10 11"

printf '| size | shape | layout | input | fsm2cpp wall (min-max) | fsm2cpp CPU | fsmfmt wall (min-max) | fsmfmt CPU | fsmfmt / fsm2cpp (CPU) |\n'
printf '|---|---|---|---:|---:|---:|---:|---:|---:|\n'

: >"$work/times"
echo "$sizes" | while read -r name shape states per events actions every runs; do
    [ "$quick" = yes ] && runs=3
    uniform=""
    [ "$shape" = uniform ] && uniform=--uniform
    generated=$work/$name-$shape-generated.fsm
    formatted=$work/$name-$shape-formatted.fsm
    "$work/fsmgen" --states "$states" --transitions-per-state "$per" --events "$events" \
        --actions "$actions" --super-every "$every" --sub-states 2 $uniform >"$generated"
    "$FSMFMT" "$generated" >"$formatted"
    for layout in generated formatted; do
        input=$work/$name-$shape-$layout.fsm
        set -- $("$work/measure" "$runs" "$work/out" "$input" -r bench.cpp -r bench.h -- \
            "$FSM2CPP")
        compiler=$1
        compilerCpu=$2
        compilerFastest=$4
        compilerSlowest=$5
        set -- $("$work/measure" "$runs" "$work/out" "$input" -- "$FSMFMT")
        formatter=$1
        formatterCpu=$2
        echo "$name $shape $layout $compilerCpu $formatterCpu" >>"$work/times"
        awk -v name="$name" -v shape="$shape" -v layout="$layout" -v input="$(wc -c <"$input")" \
            -v compiler="$compiler" -v cf="$compilerFastest" -v cs="$compilerSlowest" \
            -v cc="$compilerCpu" -v formatter="$formatter" -v ff="$4" -v fs="$5" \
            -v fc="$formatterCpu" 'function s(t) {
                return t >= 0.1 ? sprintf("%.2f s", t) : sprintf("%.1f ms", t * 1e3)
            }
            BEGIN {
                printf "| %s | %s | %s | %.1f MB | %s (%s-%s) | %s | %s (%s-%s) | %s | %.2f |\n",
                    name, shape, layout, input / 1e6, s(compiler), s(cf), s(cs), s(cc),
                    s(formatter), s(ff), s(fs), s(fc), fc / cc
            }'
    done
done

awk '$1 == "100k" { c100k[$2 " " $3] = $4; f100k[$2 " " $3] = $5 }
    $1 == "1M" { c1m[$2 " " $3] = $4; f1m[$2 " " $3] = $5 }
    END {
        printf "\n"
        for (key in f1m)
            if (f100k[key] > 0)
                printf "Processor time at 1M transitions over 100k, %s: fsmfmt %.2f, fsm2cpp %.2f (10 for linear cost)\n", key, f1m[key] / f100k[key], c1m[key] / c100k[key]
    }' "$work/times"
