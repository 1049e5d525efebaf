#!/bin/sh
# Times fsmsim --paths and --emit-test=gtest beside fsm2cpp on machines of 10,000, 100,000 and
# 1,000,000 transitions from bench/fsmgen.c (10 transitions a state on 1,000 events, super
# states every tenth state with two sub states each), so that the ratio to fsm2cpp and the growth
# over ten times the size show. Prints a Markdown table of medians with the fastest and the
# slowest run and the peak memory; the outputs go to /dev/null. fsmsim --list-events stands for
# fsmsim's reading and checking of the description alone, which both modes pay before their own
# work.
#
#   bench/paths.sh            # builds fsm2cpp and fsmsim (Release) into build-perf-paths
#   bench/paths.sh --quick    # three runs each, for a first look
#
# Environment: FSMSIM=path and FSM2CPP=path use programs already built; BENCH_DIR=dir keeps the
# inputs there (default: a temporary directory, removed at the end); CC picks the C compiler.
#
# One run each, pinned to one core (taskset -c 6 sh bench/paths.sh) on a shared 15-core machine,
# load average 8 to 11, Release builds; medians (fastest-slowest), peak memory:
#
#   transitions       fsm2cpp             --list-events       --paths                   --emit-test=gtest
#   100,000 before    39.0 ms (37.1-39.4) -                   0.14 s (0.14-0.15), 85 MB  0.18 s (0.18-0.18), 133 MB
#   100,000 now       40.7 ms (37.7-41.5) 63.1 ms, 50 MB      75.1 ms (74.9-75.9), 55 MB 74.6 ms (74.3-74.9), 55 MB
#   1,000,000 before  0.40 s (0.39-0.41)  -                   2.55 s (2.54-2.62), 906 MB 3.10 s (3.08-3.63), 1055 MB
#   1,000,000 now     0.41 s (0.39-0.41)  0.81 s, 450 MB      1.12 s (1.11-1.12), 501 MB 1.01 s (0.98-1.02), 478 MB
#
# Over fsm2cpp at 100,000 transitions: --paths 3.7 -> 1.8, --emit-test 4.6 -> 1.8. From 100,000
# to 1,000,000: --paths 17.6 -> 14.8, --emit-test 17.2 -> 13.6 (--list-events 12.8, fsm2cpp
# 10.0, the output 11.3). Callgrind counts the paths' own instructions growing 10.2 times and the
# test's 10.5: the rest is the cache. Before, every pair's whole simulated step was kept and the
# test was built as one string; now a pair is its event, transition and next state, and both
# outputs are written as they are made.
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

printf '| transitions | fsm2cpp | fsmsim --list-events | fsmsim --paths | fsmsim --emit-test=gtest | runs |\n'
printf '|---:|---:|---:|---:|---:|---:|\n'
for case in "1000 10,000 11" "10000 100,000 7" "100000 1,000,000 3"; do
    set -- $case
    count=$(runs "$3")
    compiled=$(row "fsm2cpp-$1" "$count" "$work/m$1.fsm" "$FSM2CPP")
    front=$(row "front-$1" "$count" /dev/null "$FSMSIM" --no-warnings --list-events "$work/m$1.fsm")
    paths=$(row "paths-$1" "$count" /dev/null "$FSMSIM" --no-warnings --paths "$work/m$1.fsm")
    tests=$(row "test-$1" "$count" /dev/null "$FSMSIM" --no-warnings --emit-test=gtest \
        "$work/m$1.fsm")
    printf '| %s | %s | %s | %s | %s | %s |\n' "$2" "$compiled" "$front" "$paths" "$tests" "$count"
done

awk '{ t[$1] = $2 } END {
    printf "\nat 100,000 transitions, over fsm2cpp: --paths %.1f, --emit-test %.1f (5 at most)\n",
        t["paths-10000"] / t["fsm2cpp-10000"], t["test-10000"] / t["fsm2cpp-10000"]
    printf "1,000,000 over 100,000 transitions: --paths %.1f, --emit-test %.1f (10 for linear cost); fsm2cpp %.1f, --list-events %.1f\n",
        t["paths-100000"] / t["paths-10000"], t["test-100000"] / t["test-10000"],
        t["fsm2cpp-100000"] / t["fsm2cpp-10000"], t["front-100000"] / t["front-10000"]
}' "$work/times"
