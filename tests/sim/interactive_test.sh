#!/bin/sh
# fsmsim at a terminal, as a person uses it: tmux runs it in a pane of 160 by 60 characters, the
# test types into the pane and compares the screen, line by line, after each step. With line
# editing built in, the arrow keys recall earlier lines and Tab completes an event.
#
#   tests/sim/interactive_test.sh FSMSIM DATA_DIRECTORY LINE_EDITING(ON|OFF) WORK_DIRECTORY
#
# Skips, saying so, where tmux is not installed; fails instead under CI.
set -eu
fsmsim=$1
data=$2
editing=$3
work=$4

if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIPPED: tmux is not installed"
    [ -z "${CI:-}" ]
    exit
fi

rm -rf "$work"
mkdir -p "$work"
cp "$data/turnstile.fsm" "$work/"
socket=fsmsim-test-$$-0
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true' EXIT

cd "$work"
# Runs a command line of fsmsim's arguments in a pane of a tmux server of its own.
sessions=0
start() {
    tmux_ kill-server 2>/dev/null || true
    sessions=$((sessions + 1))
    socket=fsmsim-test-$$-$sessions
    expected=""
    tmux_ new-session -d -x 160 -y 60 -c "$work" \
        "TERM=xterm '$fsmsim' $1; echo \"ended with \$?\"; sleep 60"
}

failed=0
# The screen so far, then the new lines, the first of which replaces the last prompt: waits up
# to 10 s for the screen to show them all, then compares.
expect() {
    expected="$(printf '%s' "$expected" | sed '$d')
$1
"
    expected=${expected#
}
    tries=0
    while :; do
        screen=$(tmux_ capture-pane -p | sed -e 's/ *$//' -e '/^$/d')
        [ "$screen
" = "$expected" ] && return
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ]; then
            echo "the screen shows:"
            echo "$screen"
            echo "instead of:"
            printf '%s' "$expected"
            failed=1
            exit 1
        fi
        sleep 0.1
    done
}
type_() { tmux_ send-keys -l "$1"; }
key() { tmux_ send-keys "$@"; }

start "--no-warnings turnstile.fsm"

expect "Turnstile from turnstile.fsm. Type events, or :help.
start Locked
Locked (powerFail coin push)>"
type_ "coin"
key Enter
expect "Locked (powerFail coin push)> coin
coin: Locked -> Unlocked { unlatch countCoin }
Unlocked (powerFail coin push)>"
type_ "push kick"
key Enter
expect "Unlocked (powerFail coin push)> push kick
push: Unlocked -> Locked { lock }
fsmsim: 'kick' is not an event of Turnstile; its events are powerFail, coin, push, repair, visit
Locked (powerFail coin push)>"
type_ ":force Broken"
key Enter
expect "Locked (powerFail coin push)> :force Broken
force Broken
Broken (repair)>"
type_ ":events"
key Enter
expect "Broken (repair)> :events
  powerFail  (not handled: FSMError)
  coin       (not handled: FSMError)
  push       (not handled: FSMError)
  repair
  visit      (not handled: FSMError)
Broken (repair)>"
type_ ":states"
key Enter
expect "Broken (repair)> :states
  Locked
  Broken    (current)
  Unlocked
  Museum
Broken (repair)>"
type_ ":force Powered"
key Enter
expect "Broken (repair)> :force Powered
'Powered' is a super state; the machine is only ever in a concrete state
Broken (repair)>"
type_ ":force Brokn"
key Enter
expect "Broken (repair)> :force Brokn
'Brokn' is not a concrete state of Turnstile (did you mean 'Broken'?); its concrete states are Locked, Broken, Unlocked, Museum
Broken (repair)>"
type_ ":reset"
key Enter
expect "Broken (repair)> :reset
start Locked
Locked (powerFail coin push)>"

# Ctrl-C drops the line being typed and shows the prompt again.
type_ "coi"
key C-c
expect "Locked (powerFail coin push)> coi^C
Locked (powerFail coin push)>"
type_ "push"
key Enter
expect "Locked (powerFail coin push)> push
push: Locked -> Locked { }
Locked (powerFail coin push)>"

if [ "$editing" = ON ]; then
    # Up four times: ":force Powered" again; eight times: ":force Broken"; then Tab completes
    # "rep".
    key Up Up Up Up Enter
    expect "Locked (powerFail coin push)> :force Powered
'Powered' is a super state; the machine is only ever in a concrete state
Locked (powerFail coin push)>"
    key Up Up Up Up Up Up Up Up Enter
    expect "Locked (powerFail coin push)> :force Broken
force Broken
Broken (repair)>"
    type_ "rep"
    key Tab Enter
    expect "Broken (repair)> repair
repair: Broken -> Locked { }
Locked (powerFail coin push)>"
fi

type_ ":quit"
key Enter
expect "Locked (powerFail coin push)> :quit
ended with 0"

# The description typed at the terminal ends with Ctrl-D; then fsmsim asks for the events there,
# on standard error, while the trace goes to where standard output goes.
start "--no-warnings - >trace.txt"
type_ "FSMName Door Context C Header c.h"
key Enter
type_ "{ Shut { open Open {} } Open { close Shut {} } }"
key Enter
key C-d
expect "FSMName Door Context C Header c.h
{ Shut { open Open {} } Open { close Shut {} } }
Door from <stdin>. Type events, or :help.
Shut (open)>"
type_ "open close"
key Enter
expect "Shut (open)> open close
Shut (open)>"
# libedit echoes Ctrl-D; the terminal itself does not.
eof_echo=""
[ "$editing" = ON ] && eof_echo=" ^D"
key C-d
expect "Shut (open)>$eof_echo
ended with 0"
if [ "$(cat trace.txt)" != "start Shut
open: Shut -> Open { }
close: Open -> Shut { }" ]; then
    echo "the trace written to a file is:"
    cat trace.txt
    failed=1
fi

# A session recorded as JSON Lines, a state forced and the machine reset among its steps,
# replays as recorded.
start "--no-warnings --format=json turnstile.fsm >session.jsonl"
expect "Turnstile from turnstile.fsm. Type events, or :help.
Locked (powerFail coin push)>"
# Each line is typed once its prompt is shown: typed ahead, it can reach the terminal before the
# prompt is drawn on a busy machine, and the screen then shows both on one line.
type_ "coin"
key Enter
expect "Locked (powerFail coin push)> coin
Unlocked (powerFail coin push)>"
type_ ":force Museum"
key Enter
expect "Unlocked (powerFail coin push)> :force Museum
Museum (visit)>"
type_ "visit push"
key Enter
expect "Museum (visit)> visit push
Museum (visit)>"
type_ ":reset"
key Enter
expect "Museum (visit)> :reset
Locked (powerFail coin push)>"
type_ ":quit"
key Enter
expect "Locked (powerFail coin push)> :quit
ended with 0"
replayed=$("$fsmsim" --no-warnings --replay=session.jsonl turnstile.fsm 2>&1)
if [ "$replayed" != "session.jsonl: 3 steps as recorded" ]; then
    echo "the recorded session replays as: $replayed"
    cat session.jsonl
    failed=1
fi
echo "the interactive session went as expected (line editing $editing)"
exit $failed
