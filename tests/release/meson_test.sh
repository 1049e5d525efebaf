#!/bin/sh
# The Meson example in use: builds examples/meson_project, from a copy, with Meson and Ninja and
# the built fsm2cpp and fsmcheck named in a native file, with warnings as errors, and runs every
# example against its expected trace. Then checks which machines each build generates and which
# objects it compiles: nothing when a description is touched, only what changed when it changes,
# and a deleted generated file made again; and that fsmcheck stops the build on an error and
# leaves no generated file, until the description is mended.
# Usage: meson_test.sh FSM2CPP FSMCHECK EXAMPLES_DIRECTORY WORK_DIRECTORY
set -eu

fsm2cpp=$1
fsmcheck=$2
examples=$3
work=$4

for tool in meson ninja; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        if [ -n "${CI:-}" ]; then
            echo "$tool is not installed (scripts/install-test-tools.sh installs it)"
            exit 1
        fi
        echo "SKIPPED: $tool is not installed"
        exit 0
    fi
done

rm -rf "$work"
mkdir -p "$work"
cp -R "$examples" "$work/examples"
sources=$work/examples
build=$work/build
printf "[binaries]\nfsm2cpp = '%s'\nfsmcheck = '%s'\n" "$fsm2cpp" "$fsmcheck" >"$work/native.ini"

fail() {
    echo "FAILED: $*"
    exit 1
}

# Builds, then compares the machines generated and the objects compiled (each as "door.cpp.o of
# libdoor_machine.a", "main.cpp.o of door"), sorted and one a line, with the expected ones.
build_expecting() {
    when=$1
    expected_generated=$2
    expected_compiled=$3
    ninja -C "$build" >"$work/output" 2>&1 || fail "$when: the build failed:
$(cat "$work/output")"
    generated=$(sed -n 's/.*Generating \([a-z_]*\)_machine with a custom command.*/\1/p' \
        "$work/output" | sort)
    compiled=$(sed -n 's/.*Compiling C++ object \([^/]*\)\.p\/.*_\([^_/]*\.o\)$/\2 of \1/p' \
        "$work/output" | sort)
    if [ "$generated" != "$expected_generated" ] || [ "$compiled" != "$expected_compiled" ]; then
        fail "$when: generated '$generated' and compiled '$compiled' instead of
'$expected_generated' and '$expected_compiled':
$(cat "$work/output")"
    fi
}

run_examples() {
    for example in door player lamp; do
        "$build/$example" >"$work/trace" || fail "$example exited with $?"
        cmp -s "$work/trace" "$sources/$example/expected.txt" ||
            fail "$example printed $(cat "$work/trace")"
    done
}

# Make and Ninja compare modification times; a second passes so that an edit is seen as newer.
wait_for_a_newer_time() { sleep 1.1; }

meson setup "$build" "$sources/meson_project" --native-file "$work/native.ini" --werror \
    >"$work/output" 2>&1 || fail "meson setup failed: $(cat "$work/output")"
build_expecting "the first build" "door
lamp
player" "door.cpp.o of libdoor_machine.a
lamp.cpp.o of liblamp_machine.a
main.cpp.o of door
main.cpp.o of lamp
main.cpp.o of player
player.cpp.o of libplayer_machine.a"
run_examples
build_expecting "a build with nothing changed" "" ""

door=$sources/door/door.fsm
cp "$door" "$work/door.fsm"
wait_for_a_newer_time
touch "$door"
build_expecting "a build after door.fsm was touched" "door" ""
build_expecting "the build after that" "" ""

wait_for_a_newer_time
sed 's/Version 1.0/Version 1.1/' "$work/door.fsm" >"$door"
build_expecting "a build after the version changed" "door" "door.cpp.o of libdoor_machine.a"
build_expecting "the build after that" "" ""

rm "$build/door.h"
build_expecting "a build after door.h was deleted" "door" "door.cpp.o of libdoor_machine.a
main.cpp.o of door"

# A token after the closing brace: fsmcheck stops the build before fsm2cpp, with its diagnostic
# in GCC's form, removes the generated files, and stops it again when it is run again.
lamp=$sources/lamp/lamp.fsm
cp "$lamp" "$work/lamp.fsm"
wait_for_a_newer_time
extra_line=$(($(wc -l <"$lamp") + 1))
printf 'extra\n' >>"$lamp"
for attempt in first second; do
    if ninja -C "$build" >"$work/output" 2>&1; then
        fail "the $attempt build of a description with an error succeeded"
    fi
    for text in "$lamp:$extra_line:1: error: expected the end of the input after the closing '}', found 'extra' [syntax-error]" \
        "fsmcheck found errors; fsm2cpp did not run"; do
        grep -qF "$text" "$work/output" || fail "the output lacks '$text': $(cat "$work/output")"
    done
    if [ -e "$build/lamp.h" ] || [ -e "$build/lamp.cpp" ]; then
        fail "fsmcheck failed, yet generated lamp files are left"
    fi
done

wait_for_a_newer_time
cp "$work/lamp.fsm" "$lamp"
cp "$work/door.fsm" "$door"
build_expecting "a build of the examples mended" "door
lamp" "door.cpp.o of libdoor_machine.a
lamp.cpp.o of liblamp_machine.a
main.cpp.o of lamp"
run_examples
echo "meson example: built, run, and rebuilt quietly"
