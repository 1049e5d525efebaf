#!/bin/sh
# Times fsmsim --paths and --emit-test=gtest beside fsm2cpp on machines of 10,000, 100,000 and
# 1,000,000 transitions from bench/fsmgen.c (10 transitions a state on 1,000 events, super
# states every tenth state with two sub states each), so that the ratio to fsm2cpp and the growth
# over ten times the size show. Prints a Markdown table of medians with the fastest and the
# slowest run and the peak memory; the outputs go to /dev/null.
#
#   bench/paths.sh            # builds fsm2cpp and fsmsim (Release) into build-perf-paths
#   bench/paths.sh --quick    # three runs each, for a first look
#
# Environment: FSMSIM=path and FSM2CPP=path use programs already built; BENCH_DIR=dir keeps the
# inputs there (default: a temporary directory, removed at the end); CC picks the C compiler.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
quick=no
case "${1:-}" in
--quick) quick=yes ;;
"") ;;
*)
    echo "usage: bench/paths.sh [--quick]" >&2
    exit 2
    ;;
esac

if [ -z "${FSMSIM:-}" ] || [ -z "${FSM2CPP:-}" ]; then
    cmake -S "$root" -B "$root/build-perf-paths" -DCMAKE_BUILD_TYPE=Release -DFSM2CPP_TESTS=OFF \
        >/dev/null
    cmake --build "$root/build-perf-paths" --target fsm2cpp fsmsim -j4 >/dev/null
    FSMSIM=${FSMSIM:-$root/build-perf-paths/bin/fsmsim}
    FSM2CPP=${FSM2CPP:-$root/build-perf-paths/bin/fsm2cpp}
fi
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
FSMSIM=$(absolute "$FSMSIM")
FSM2CPP=$(absolute "$FSM2CPP")

if [ -n "${BENCH_DIR:-}" ]; then
    mkdir -p "$BENCH_DIR"
    work=$(cd "$BENCH_DIR" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/fsmsim-paths-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
cc=${CC:-cc}
for tool in fsmgen measure; do
    "$cc" -O2 -std=c99 -o "$work/$tool" "$root/bench/$tool.c"
done
mkdir -p "$work/out"

runs() { if [ "$quick" = yes ]; then echo 3; else echo "$1"; fi; }

for size in 1000 10000 100000; do
    "$work/fsmgen" --states "$size" --transitions-per-state 10 --events 1000 --actions 5000 \
        --super-every 10 --sub-states 2 >"$work/m$size.fsm"
done

seconds() { awk -v s="$1" 'BEGIN { printf(s >= 0.1 ? "%.2f s" : "%.1f ms", s >= 0.1 ? s : s * 1e3) }'; }
row() { # label, runs, input, program and arguments...
    label=$1 count=$2 input=$3
    shift 3
    set -- $("$work/measure" "$count" "$work/out" "$input" -- "$@")
    echo "$label $1 $4 $5 $3" >>"$work/times"
    printf '%s (%s-%s, %s MB)' "$(seconds "$1")" "$(seconds "$4")" "$(seconds "$5")" \
        "$(awk -v k="$3" 'BEGIN { printf "%.0f", k / 1024 }')"
}
: >"$work/times"

printf '| transitions | fsm2cpp | fsmsim --paths | fsmsim --emit-test=gtest | runs |\n'
printf '|---:|---:|---:|---:|---:|\n'
for case in "1000 10,000 11" "10000 100,000 7" "100000 1,000,000 3"; do
    set -- $case
    count=$(runs "$3")
    compiled=$(row "fsm2cpp-$1" "$count" "$work/m$1.fsm" "$FSM2CPP")
    paths=$(row "paths-$1" "$count" /dev/null "$FSMSIM" --no-warnings --paths "$work/m$1.fsm")
    tests=$(row "test-$1" "$count" /dev/null "$FSMSIM" --no-warnings --emit-test=gtest \
        "$work/m$1.fsm")
    printf '| %s | %s | %s | %s | %s |\n' "$2" "$compiled" "$paths" "$tests" "$count"
done

awk '{ t[$1] = $2 } END {
    printf "\nat 100,000 transitions, over fsm2cpp: --paths %.1f, --emit-test %.1f (5 at most)\n",
        t["paths-10000"] / t["fsm2cpp-10000"], t["test-10000"] / t["fsm2cpp-10000"]
    printf "1,000,000 over 100,000 transitions: --paths %.1f, --emit-test %.1f (10 for linear cost)\n",
        t["paths-100000"] / t["paths-10000"], t["test-100000"] / t["test-10000"]
}' "$work/times"
