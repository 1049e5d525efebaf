#!/bin/sh
# Times fsmsim as a whole process: traces of 1,000,000 events on machines of 10,000 transitions,
# as text and as JSON Lines, and --cover on machines of 10,000, 100,000 and 1,000,000
# transitions beside fsm2cpp on the same descriptions. The machines come from bench/fsmgen.c:
# "all handled" has ten events that every state handles, so every step takes a transition;
# "table" has 500 events of which each state handles ten, so most steps are FSMError. Prints a
# Markdown table of medians with the fastest and the slowest run; standard output goes to
# /dev/null.
#
#   bench/sim.sh            # builds fsm2cpp and fsmsim (Release) into build-perf-sim, then measures
#   bench/sim.sh --quick    # three runs each, for a first look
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
    echo "usage: bench/sim.sh [--quick]" >&2
    exit 2
    ;;
esac

if [ -z "${FSMSIM:-}" ] || [ -z "${FSM2CPP:-}" ]; then
    cmake -S "$root" -B "$root/build-perf-sim" -DCMAKE_BUILD_TYPE=Release -DFSM2CPP_TESTS=OFF \
        >/dev/null
    cmake --build "$root/build-perf-sim" --target fsm2cpp fsmsim -j4 >/dev/null
    FSMSIM=${FSMSIM:-$root/build-perf-sim/bin/fsmsim}
    FSM2CPP=${FSM2CPP:-$root/build-perf-sim/bin/fsm2cpp}
fi
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
FSMSIM=$(absolute "$FSMSIM")
FSM2CPP=$(absolute "$FSM2CPP")

if [ -n "${BENCH_DIR:-}" ]; then
    mkdir -p "$BENCH_DIR"
    work=$(cd "$BENCH_DIR" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/fsmsim-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
cc=${CC:-cc}
for tool in fsmgen measure; do
    "$cc" -O2 -std=c99 -o "$work/$tool" "$root/bench/$tool.c"
done
mkdir -p "$work/out"

runs() { if [ "$quick" = yes ]; then echo 3; else echo "$1"; fi; }

# name, states, transitions per state, events, actions: fsmgen's table shape, super states every
# tenth state with two sub states each.
machine() {
    "$work/fsmgen" --states "$2" --transitions-per-state "$3" --events "$4" --actions "$5" \
        --super-every 10 --sub-states 2 >"$work/$1.fsm"
}
machine handled10k 1000 10 10 1000
machine table10k 1000 10 500 1000
machine table100k 10000 10 1000 5000
machine table1M 100000 10 1000 5000

# 1,000,000 events drawn at random from a machine's first N events, named as fsmgen names them.
events() {
    awk -v count="$1" 'BEGIN {
        split("coin push tick open close fault reset timeout", word, " ")
        srand(1)
        for (i = 0; i < 1000000; i++) { k = int(rand() * count); print word[k % 8 + 1] k }
    }' >"$work/events-$1.txt"
}
events 10
events 500

seconds() { awk -v s="$1" 'BEGIN { printf(s >= 0.1 ? "%.2f s" : "%.1f ms", s >= 0.1 ? s : s * 1e3) }'; }
row() { # label, runs, input, directory, program and arguments...
    label=$1 count=$2 input=$3 directory=$4
    shift 4
    set -- $("$work/measure" "$count" "$directory" "$input" -r bench.cpp -r bench.h -- "$@")
    echo "$label $1 $4 $5 $3" >>"$work/times"
    printf '%s (%s-%s, %s MB)' "$(seconds "$1")" "$(seconds "$4")" "$(seconds "$5")" \
        "$(awk -v k="$3" 'BEGIN { printf "%.0f", k / 1024 }')"
}
: >"$work/times"

printf '| trace | machine | fsmsim, median (fastest-slowest, peak memory) | runs |\n|---|---|---:|---:|\n'
for case in "handled10k 10" "table10k 500"; do
    set -- $case
    for format in text json; do
        count=$(runs 11)
        printf '| 1,000,000 events, %s | %s | %s | %s |\n' "$format" "$1" \
            "$(row "trace-$1-$format" "$count" "$work/events-$2.txt" "$work/out" \
                "$FSMSIM" --no-warnings "--format=$format" "$work/$1.fsm")" "$count"
    done
done

printf '\n| --cover | transitions | fsmsim, median (fastest-slowest, peak memory) | fsm2cpp, median | fsmsim / fsm2cpp | runs |\n|---|---:|---:|---:|---:|---:|\n'
for case in "table10k 10000 11" "table100k 100000 7" "table1M 1000000 3"; do
    set -- $case
    count=$(runs "$3")
    simulated=$(row "cover-$1" "$count" /dev/null "$work/out" "$FSMSIM" --cover --no-warnings \
        "$work/$1.fsm")
    compiled=$(row "fsm2cpp-$1" "$count" "$work/$1.fsm" "$work/out" "$FSM2CPP")
    ratio=$(awk -v name="$1" '$1 == "cover-" name { s = $2 } $1 == "fsm2cpp-" name { c = $2 }
        END { printf "%.1f", s / c }' "$work/times")
    printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$2" "$simulated" "$compiled" "$ratio" "$count"
done

awk '$1 == "cover-table100k" { a = $2 } $1 == "cover-table1M" { b = $2 }
    END { printf "\n--cover at 1M transitions over 100k: %.1f (10 for linear cost)\n", b / a }' \
    "$work/times"
