#!/bin/sh
# Times fsm2cpp as a whole process on descriptions of three shapes and several sizes, beside
# three floors: C programs that read the same input and write two files of the same sizes, one
# with read and write in blocks of 64 KiB and nothing else (bench/floor.c), one through buffered
# stdio (floor --stdio, the floor of the tables up to 1.2.0), and one that also finds and hashes
# every word and composes the files from them (bench/scan_floor.c). Prints a Markdown table of
# medians with the spread of fsm2cpp's runs, the load before and after, and, where valgrind is
# installed, the instructions of one run at 100k transitions, which callgrind counts exactly
# whatever else the machine does.
#
# Shapes: "table" as a table generator writes a machine (each state's events a run of
# consecutive ones, targets and actions drawn at random); "uniform" as machine-made descriptions
# are (every event, target and action drawn at random from all of them); "deep" the uniform
# one with every super state derived from the one before in chains of 50.
#
#   bench/run.sh            # builds fsm2cpp (Release) into build-perf, then measures
#   bench/run.sh --quick    # three runs per size, for a first look
#
# Environment: FSM2CPP=path uses an fsm2cpp already built; BASELINE=path times another fsm2cpp
# too (an earlier release, say), right after fsm2cpp on each size, with the ratio of the two
# medians; BENCH_DIR=dir keeps the inputs and outputs there (default: a temporary directory,
# removed at the end); CC picks the C compiler.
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
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
FSM2CPP=$(absolute "$FSM2CPP")
baseline=""
[ -n "${BASELINE:-}" ] && baseline=$(absolute "$BASELINE")

if [ -n "${BENCH_DIR:-}" ]; then
    mkdir -p "$BENCH_DIR"
    work=$(cd "$BENCH_DIR" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/fsm2cpp-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

cc=${CC:-cc}
for tool in fsmgen floor scan_floor measure; do
    "$cc" -O2 -std=c99 -o "$work/$tool" "$root/bench/$tool.c"
done

# Sizes: name, shape, states, transitions per state, events, actions, super-state spacing, runs.
# Every size has super states with sub states. In the table shape events and actions grow with
# the machine up to the vocabulary a table of states and events typically has; in the uniform
# and deep ones there are a tenth as many events, and as many actions, as states.
sizes="ten table 10 3 6 8 4 201
10k table 1000 10 500 1000 10 41
100k table 10000 10 1000 5000 10 15
1M table 100000 10 1000 5000 10 7
100k uniform 10000 10 1000 1000 10 15
1M uniform 100000 10 10000 10000 10 7
100k deep 10000 10 1000 1000 10 15
1M deep 100000 10 10000 10000 10 7"

echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc --all) cores, $(nproc) of them for this run"
echo
baselineColumns=""
[ -n "$baseline" ] && baselineColumns=" baseline (min-max) | fsm2cpp / baseline |"
printf '| size | shape | transitions | input | output | floor | stdio floor | scan floor | fsm2cpp (min-max) | / floor | / stdio floor | / scan floor |%s input throughput | peak memory | memory / input byte |\n' "$baselineColumns"
printf '|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|%s---:|---:|---:|\n' "$([ -n "$baseline" ] && echo '---:|---:|')"

: >"$work/times"
: >"$work/instructions"
echo "$sizes" | while read -r name shape states per events actions every runs; do
    [ "$quick" = yes ] && runs=3
    input=$work/$name-$shape.fsm
    shapeOptions=""
    [ "$shape" = uniform ] && shapeOptions=--uniform
    [ "$shape" = deep ] && shapeOptions="--uniform --chain 50"
    "$work/fsmgen" --states "$states" --transitions-per-state "$per" --events "$events" \
        --actions "$actions" --super-every "$every" --sub-states 2 $shapeOptions >"$input"
    for program in fsm2cpp floor; do
        rm -rf "${work:?}/$program-out"
        mkdir "$work/$program-out"
    done

    # One checked run first: the description must be accepted without a word.
    (cd "$work/fsm2cpp-out" && "$FSM2CPP" <"$input" >../stdout 2>../stderr) || {
        echo "fsm2cpp rejected the $name $shape description:" >&2
        cat "$work/stdout" "$work/stderr" >&2
        exit 1
    }
    if [ -s "$work/stdout" ] || [ -s "$work/stderr" ]; then
        echo "fsm2cpp wrote diagnostics for the $name $shape description" >&2
        exit 1
    fi
    implementation=$(wc -c <"$work/fsm2cpp-out/bench.cpp")
    header=$(wc -c <"$work/fsm2cpp-out/bench.h")
    inputBytes=$(wc -c <"$input")

    measureIn() {
        directory=$1
        shift
        "$work/measure" "$runs" "$directory" "$input" -r bench.cpp -r bench.h -- "$@"
    }
    floorTime=$(measureIn "$work/floor-out" "$work/floor" bench.cpp "$implementation" bench.h \
        "$header" | cut -d' ' -f1)
    stdioFloorTime=$(measureIn "$work/floor-out" "$work/floor" --stdio bench.cpp \
        "$implementation" bench.h "$header" | cut -d' ' -f1)
    scanFloorTime=$(measureIn "$work/floor-out" "$work/scan_floor" bench.cpp "$implementation" \
        bench.h "$header" | cut -d' ' -f1)
    set -- $(measureIn "$work/fsm2cpp-out" "$FSM2CPP")
    time=$1
    peak=$3
    fastest=$4
    slowest=$5
    baselineFigures="0 0 0 0 0"
    [ -n "$baseline" ] && baselineFigures=$(measureIn "$work/fsm2cpp-out" "$baseline")
    echo "$name $shape $floorTime $time" >>"$work/times"
    if [ "$name" = 100k ] && command -v valgrind >/dev/null; then
        for program in "$FSM2CPP" $baseline; do
            count=$(cd "$work/fsm2cpp-out" && valgrind --tool=callgrind \
                --callgrind-out-file=/dev/null "$program" <"$input" 2>&1 |
                sed -n 's/.*Collected : //p')
            echo "$shape $program $count" >>"$work/instructions"
        done
    fi

    awk -v name="$name" -v shape="$shape" -v transitions=$((states * per)) -v input="$inputBytes" \
        -v output=$((implementation + header)) -v floor="$floorTime" \
        -v stdioFloor="$stdioFloorTime" -v scanFloor="$scanFloorTime" -v time="$time" -v fastest="$fastest" \
        -v slowest="$slowest" -v peak="$peak" -v baseline="$baselineFigures" 'function size(b) {
            if (b >= 1e6) return sprintf("%.1f MB", b / 1e6)
            if (b >= 1e3) return sprintf("%.1f kB", b / 1e3)
            return b " B"
        }
        function seconds(s) { return s >= 0.1 ? sprintf("%.2f s", s) : sprintf("%.2f ms", s * 1e3) }
        BEGIN {
            split(baseline, b, " ")
            compared = ""
            if (b[1] > 0)
                compared = sprintf(" %s (%s-%s) | %.2f |", seconds(b[1]), seconds(b[4]),
                                   seconds(b[5]), time / b[1])
            printf "| %s | %s | %d | %s | %s | %s | %s | %s | %s (%s-%s) | %.2f | %.2f | %.2f |%s %.0f MB/s | %.1f MB | %.1f |\n",
                name, shape, transitions, size(input), size(output), seconds(floor),
                seconds(stdioFloor), seconds(scanFloor), seconds(time), seconds(fastest),
                seconds(slowest), time / floor, time / stdioFloor, time / scanFloor, compared, input / time / 1e6,
                peak * 1024 / 1e6, peak * 1024 / input
        }'
done

echo
awk '$1 == "100k" { t100k[$2] = $4 } $1 == "1M" { t1m[$2] = $4 }
    END {
        for (shape in t1m)
            if (t100k[shape] > 0)
                printf "Time at 1M transitions over the time at 100k, %s shape: %.2f (10 for linear cost)\n", shape, t1m[shape] / t100k[shape]
    }' "$work/times"
if [ -s "$work/instructions" ]; then
    echo
    awk '{ printf "Instructions at 100k transitions, %s shape, %s: %.1f million\n", $1, $2, $3 / 1e6 }' \
        "$work/instructions"
fi
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
