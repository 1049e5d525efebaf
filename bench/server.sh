#!/bin/sh
# Times fsm-language-server beside fsm2cpp on the same descriptions: the diagnostics of the
# 100,000-transition description after a whole new text and after a one-character edit (the
# time to the diagnostics and the server's processor time per change) against fsm2cpp's whole
# run on it, and every request on a 1,000-state description. Builds both programs (Release)
# into build-perf. Prints medians (processor times: means) with the fastest and slowest of RUNS
# runs (default 11), and the machine's load.
#
# With BASELINE set to another fsm-language-server, times it too, alternating with this one
# ROUNDS times (default 3), and ends with each measure's median over the rounds for both and
# their ratio (this one's over the other's).
#   bench/server.sh [RUNS]
# Environment: BUILD=dir builds there instead (default build-perf); BASELINE, ROUNDS.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-11}
build=${BUILD:-$root/build-perf}
rounds=${ROUNDS:-3}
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
    "$build/bin/fsm2cpp")
echo "$figures" | awk -v runs="$runs" \
    '{ printf "fsm2cpp-large %s %.2f %.2f %.2f\n", runs, $1 * 1000, $4 * 1000, $5 * 1000 }'
server="$build/bin/fsm-language-server"
if [ -z "${BASELINE:-}" ]; then
    "$work/server_timer" "$server" "$runs" "$work/large.fsm" "$work/small.fsm"
else
    round=1
    while [ "$round" -le "$rounds" ]; do
        for which in baseline current; do
            program=$server
            [ "$which" = baseline ] && program=$BASELINE
            echo "# round $round, $which: $program"
            "$work/server_timer" "$program" "$runs" "$work/large.fsm" "$work/small.fsm" |
                tee "$work/$which.$round"
        done
        round=$((round + 1))
    done
    echo "# medians over $rounds rounds: measure, baseline, current, current/baseline"
    cat "$work"/baseline.* | grep -v '^#' | sed 's/^/baseline /' >"$work/all"
    cat "$work"/current.* | grep -v '^#' | sed 's/^/current /' >>"$work/all"
    awk '
        { value[$1, $2, ++count[$1, $2]] = $4; names[$2] = 1; if (!($2 in order)) order[$2] = NR }
        function median(which, name,   n, i, j, t, v) {
            n = count[which, name]
            for (i = 1; i <= n; i++) v[i] = value[which, name, i]
            for (i = 1; i <= n; i++)
                for (j = i + 1; j <= n; j++)
                    if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        END {
            for (name in names) {
                if (!count["baseline", name] || !count["current", name]) continue
                b = median("baseline", name); c = median("current", name)
                printf "%d %s %.2f %.2f %.2f\n", order[name], name, b, c, (b > 0 ? c / b : 0)
            }
        }' "$work/all" | sort -n | cut -d' ' -f2-
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
