#!/bin/sh
# Times fsm-language-server beside fsm2cpp on the same descriptions: the diagnostics of the
# 100,000-transition description (from sending its text to receiving its diagnostics) against
# fsm2cpp's whole run on it, and every request on a 1,000-state description, the first after a
# change (which builds the index) and a later one. Builds both programs (Release) into
# build-perf. Prints medians with the fastest and slowest of RUNS runs (default 11), and the
# machine's load.
#   bench/server.sh [RUNS]
# Environment: BUILD=dir builds there instead (default build-perf).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-11}
build=${BUILD:-$root/build-perf}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFSM2CPP_TESTS=OFF >/dev/null
cmake --build "$build" --target fsm2cpp fsm-language-server -j4 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/fsm-server-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cc=${CC:-cc}
cxx=${CXX:-c++}
"$cc" -O2 -std=c99 -o "$work/fsmgen" "$root/bench/fsmgen.c"
"$cc" -O2 -std=c99 -o "$work/measure" "$root/bench/measure.c"
"$cxx" -O2 -std=c++17 -o "$work/server_timer" "$root/bench/server_timer.cpp"

# The 100k table size of bench/run.sh, and a 1,000-state machine of the same shape.
"$work/fsmgen" --states 10000 --transitions-per-state 10 --events 1000 --actions 5000 \
    --super-every 10 --sub-states 2 >"$work/large.fsm"
"$work/fsmgen" --states 1000 --transitions-per-state 10 --events 500 --actions 1000 \
    --super-every 10 --sub-states 2 >"$work/small.fsm"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
mkdir "$work/out"
# measure prints the median, two processor times, the peak memory, the fastest and the slowest.
figures=$("$work/measure" "$runs" "$work/out" "$work/large.fsm" -r bench.cpp -r bench.h -- \
    "$build/fsm2cpp")
echo "$figures" | awk -v runs="$runs" \
    '{ printf "fsm2cpp-large %s %.2f %.2f %.2f\n", runs, $1 * 1000, $4 * 1000, $5 * 1000 }'
"$work/server_timer" "$build/server/fsm-language-server" "$runs" "$work/large.fsm" \
    "$work/small.fsm"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
