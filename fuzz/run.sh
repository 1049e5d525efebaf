#!/bin/sh
# Fuzzes every program that reads outside input with AFL++, SECONDS (default 60) each, one
# after another: fsm2cpp, fsm2dot, fsmcheck, fsmsim and fsmfmt on mutated descriptions,
# fsm-language-server on mutated streams of protocol messages, fsmsim also on mutated events and
# traces for a fixed machine, and the formatter's oracle (fsmfmt_fuzz), which aborts when
# formatting an input breaks one of fsmfmt's guarantees. Builds the real programs instrumented into build-fuzz/,
# feeds each its input on standard input from a temporary directory (fsm2cpp writes its files
# into the current directory), and exits 1 when any input crashed or hung a program. Those
# inputs are kept in fuzz/findings/TIME/.
#
#   fuzz/run.sh [SECONDS [PROGRAM...]]
#
# PROGRAM: fsm2cpp, fsm2dot, fsm2dot-mermaid (fsm2dot --format=mermaid), fsmcheck,
# fsm-language-server, fsmsim (--cover on the description), fsmsim-run (a fixed list of events
# on the description), fsmsim-events (events for fuzz/fsmsim_machine.fsm), fsmsim-replay (a
# trace for it), fsmsim-paths (--paths=all on the description), fsmsim-test (--emit-test with the
# stand-in context, written into the run's directory), fsmsim-table (--table --format=json),
# fsmfmt, fsmfmt-oracle; all of them by default.
#
# The first fuzzer runs a build with AddressSanitizer and UndefinedBehaviorSanitizer, which turn
# any memory error or undefined behaviour into a crash; the others, when there are more, run a
# plain instrumented build, three times as fast, and share what they find with it.
#
# FUZZ_JOBS: parallel fuzzers (default: 1 on two cores or fewer, else half the cores, at most 4).
# FUZZ_TIMEOUT_MS: the time after which one run counts as a hang (default 5000; a run takes
# milliseconds, so a loaded machine stays far below it).
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
programs=${*:-fsm2cpp fsm2dot fsm2dot-mermaid fsmcheck fsm-language-server fsmsim fsmsim-run \
    fsmsim-events fsmsim-replay fsmsim-paths fsmsim-test fsmsim-table fsmfmt fsmfmt-oracle}
cd "$(dirname "$0")/.."
root=$(pwd)

cores=$(nproc)
if [ "$cores" -le 2 ]; then default_jobs=1; else default_jobs=$((cores / 2)); fi
[ "$default_jobs" -gt 4 ] && default_jobs=4
jobs=${FUZZ_JOBS:-$default_jobs}
timeout_ms=${FUZZ_TIMEOUT_MS:-5000}

# AFL++ itself, and the JSON library that the language server is built with.
missing=""
command -v afl-fuzz >/dev/null 2>&1 && command -v afl-clang-fast++ >/dev/null 2>&1 ||
    missing="$missing afl++"
[ -f /usr/include/nlohmann/json.hpp ] || missing="$missing nlohmann-json3-dev"
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    echo "installing$missing"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# build-fuzz/sanitized and build-fuzz/plain; a directory that another compiler configured is
# started afresh, since CMake cannot switch it over.
build() {
    directory=$root/build-fuzz/$1
    shift
    if [ -f "$directory/CMakeCache.txt" ] &&
        ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*afl-clang-fast++' "$directory/CMakeCache.txt"; then
        rm -rf "$directory"
    fi
    env "$@" AFL_QUIET=1 CC=afl-clang-fast CXX=afl-clang-fast++ \
        cmake -S "$root" -B "$directory" -DCMAKE_BUILD_TYPE=Release -DFSM2CPP_TESTS=OFF >/dev/null
    targets=$(for program in $programs; do target_of "$program"; done | sort -u)
    # shellcheck disable=SC2086
    env "$@" AFL_QUIET=1 cmake --build "$directory" --target $targets \
        -j "$((cores < 4 ? cores : 4))" >/dev/null
}

# The target that builds a program, where the build puts it, what it reads, and its arguments.
target_of() {
    case $1 in
    fsm2dot-mermaid) echo fsm2dot ;;
    fsmsim-*) echo fsmsim ;;
    fsmfmt-oracle) echo fsmfmt_fuzz ;;
    *) echo "$1" ;;
    esac
}
binary_of() {
    case $1 in
    fsm2dot | fsm2dot-mermaid) echo bin/fsm2dot ;;
    fsmsim | fsmsim-*) echo bin/fsmsim ;;
    fsmfmt-oracle) echo fuzz/fsmfmt_fuzz ;;
    *) echo "bin/$1" ;;
    esac
}
arguments_of() {
    case $1 in
    fsm2dot-mermaid) echo --format=mermaid ;;
    fsmcheck) echo - ;;
    fsmsim) echo --cover - ;;
    fsmsim-run) echo --format=json - open close lock unlock coin push arm test ;;
    fsmsim-events) echo --format=json "$root/fuzz/fsmsim_machine.fsm" ;;
    fsmsim-replay) echo --replay=- "$root/fuzz/fsmsim_machine.fsm" ;;
    fsmsim-paths) echo --paths=all - ;;
    fsmsim-test) echo --emit-test=gtest --paths=all --stub-context=stub - ;;
    fsmsim-table) echo --table --format=json - ;;
    *) echo "" ;;
    esac
}
seeds_of() {
    case $1 in
    fsm-language-server) echo "$root/fuzz/seeds-protocol" ;;
    fsmsim-events) echo "$root/fuzz/fsmsim_events" ;;
    fsmsim-replay) echo "$root/fuzz/fsmsim_traces" ;;
    *) echo "$work/seeds" ;;
    esac
}
dictionary_of() {
    case $1 in
    fsm-language-server) echo "$root/fuzz/protocol.dict" ;;
    fsmsim-events | fsmsim-replay) echo "$root/fuzz/fsmsim.dict" ;;
    *) echo "$root/fuzz/fsm2cpp.dict" ;;
    esac
}
build sanitized AFL_USE_ASAN=1 AFL_USE_UBSAN=1
[ "$jobs" -gt 1 ] && build plain

work=$(mktemp -d "${TMPDIR:-/tmp}/fsm2cpp-fuzz-XXXXXX")
cleaner=""
fuzzers=""
finish() {
    for pid in $fuzzers $cleaner; do kill "$pid" 2>/dev/null || true; done
    # The fuzzers themselves, started by the programs' subshells: each names this run's folder.
    pkill -f -- "$work/findings" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

"$root/fuzz/make-corpus.sh" "$work/seeds"
mkdir "$work/run" "$work/findings"

# Every accepted input leaves two files named after its machine: clear them out as they come.
(while sleep 5; do find "$work/run" -mindepth 2 -delete 2>/dev/null || true; done) &
cleaner=$!

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1 AFL_NO_UI=1
export AFL_FAST_CAL=1
# One program's fuzzers, each in a folder of the program's own, since the programs write files
# named after the machine; the program's executions are printed when they end.
fuzz_one() {
    program=$1
    mkdir -p "$work/findings/$program" "$work/run/$program"
    pids=""
    job=1
    while [ "$job" -le "$jobs" ]; do
        if [ "$job" -eq 1 ]; then
            role="-M sanitized" binary=$root/build-fuzz/sanitized/$(binary_of "$program")
        else
            role="-S plain$job" binary=$root/build-fuzz/plain/$(binary_of "$program")
        fi
        # shellcheck disable=SC2086
        (cd "$work/run/$program" && exec afl-fuzz $role -i "$(seeds_of "$program")" \
            -o "$work/findings/$program" -x "$(dictionary_of "$program")" -t "$timeout_ms" \
            -m none -V "$seconds" -- "$binary" $(arguments_of "$program")) \
            >"$work/fuzzer-$program-$job.log" 2>&1 &
        pids="$pids $!"
        job=$((job + 1))
    done
    status=0
    for pid in $pids; do
        wait "$pid" || status=$?
    done
    if [ "$status" -ne 0 ]; then
        echo "afl-fuzz failed on $program (status $status):" >&2
        tail -n 20 "$work"/fuzzer-"$program"-*.log >&2
        return 1
    fi
    executions=0
    for stats in "$work/findings/$program"/*/fuzzer_stats; do
        done_here=$(sed -n 's/^execs_done *: *//p' "$stats")
        executions=$((executions + done_here))
    done
    echo "$program: $executions executions"
}

# As many programs at once as the cores hold their fuzzers: on two cores, two programs with one
# fuzzer each, where one program at a time left a core idle.
at_once=$((cores / jobs))
[ "$at_once" -lt 1 ] && at_once=1
echo "fuzzing each program for $seconds s with $jobs fuzzer(s), $at_once program(s) at a time, hang limit $timeout_ms ms"
running=0
failed=0
for program in $programs; do
    fuzz_one "$program" &
    fuzzers="$fuzzers $!"
    running=$((running + 1))
    if [ "$running" -ge "$at_once" ]; then
        for pid in $fuzzers; do wait "$pid" || failed=1; done
        fuzzers=""
        running=0
    fi
done
for pid in $fuzzers; do wait "$pid" || failed=1; done
fuzzers=""
[ "$failed" -eq 0 ] || exit 1

found=$(find "$work"/findings/*/*/crashes "$work"/findings/*/*/hangs -type f -name 'id:*' | wc -l)
echo "$found crashing or hanging input(s)"
if [ "$found" -gt 0 ]; then
    kept=$root/fuzz/findings/$(date +%Y%m%d-%H%M%S)
    mkdir -p "$kept"
    for kind in crashes hangs; do
        for file in "$work"/findings/*/*/"$kind"/id:*; do
            [ -f "$file" ] || continue
            fuzzer=$(basename "$(dirname "$(dirname "$file")")")
            program=$(basename "$(dirname "$(dirname "$(dirname "$file")")")")
            cp "$file" "$kept/$program-$kind-$fuzzer-$(basename "$file" | cut -d, -f1 | tr : _)"
        done
    done
    echo "kept in $kept:" >&2
    ls "$kept" >&2
    exit 1
fi
