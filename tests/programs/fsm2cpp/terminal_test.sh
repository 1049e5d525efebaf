#!/bin/sh
# fsm2cpp at a terminal, as a new user first runs it: tmux runs `fsm2cpp --help` in a pane, which
# must say at once what it waits for; the description typed there and Ctrl-D then write the
# files, with nothing more on the screen.
#
#   tests/terminal_test.sh FSM2CPP WORK_DIRECTORY
#
# Skips, saying so, where tmux is not installed; fails instead under CI.
set -eu
fsm2cpp=$1
work=$2

if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIPPED: tmux is not installed"
    [ -z "${CI:-}" ]
    exit
fi

rm -rf "$work"
mkdir -p "$work"
socket=fsm2cpp-terminal-$$
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true' EXIT

tmux_ new-session -d -x 200 -y 20 -c "$work" \
    "TERM=xterm '$fsm2cpp' --help; echo \"ended with \$?\"; sleep 60"

# Waits up to 20 s for the screen, blanks at line ends and empty lines left out, to be $1.
expect() {
    tries=0
    while :; do
        screen=$(tmux_ capture-pane -p | sed -e 's/ *$//' -e '/^$/d')
        [ "$screen" = "$1" ] && return
        tries=$((tries + 1))
        if [ "$tries" -ge 200 ]; then
            printf 'the screen shows:\n%s\ninstead of:\n%s\n' "$screen" "$1"
            exit 1
        fi
        sleep 0.1
    done
}

notice="fsm2cpp: reading a description from the terminal until Ctrl-D; run it as 'fsm2cpp < door.fsm' (arguments are ignored; see man fsm2cpp)"
expect "$notice"
tmux_ send-keys -l "FSMName Lamp"
tmux_ send-keys Enter
tmux_ send-keys -l "{ Off { toggle On { } } On { toggle Off { } } }"
tmux_ send-keys Enter C-d
expect "$notice
FSMName Lamp
{ Off { toggle On { } } On { toggle Off { } } }
ended with 0"
[ -s "$work/lamp.h" ] && [ -s "$work/lamp.cpp" ] || { echo "lamp.h and lamp.cpp were not written"; exit 1; }
echo "the notice, then the files"
