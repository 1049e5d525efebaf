#!/bin/bash
# The bash completions in completions/, driven as bash drives them: each file sourced after the
# bash-completion package, the words of a command line in COMP_WORDS, the file's function
# called, and COMPREPLY compared with what the line should offer, in a folder of fixtures. Then
# every option that a program's --help lists must be offered, and the warning codes offered for
# fsmcheck --disable must be fsmcheck(1)'s. Last, where tmux is installed, a real interactive
# bash loads the completions itself from where the package installs them and completes lines
# typed with Tab.
# Usage: completion_test.sh SOURCE_DIRECTORY WORK_DIRECTORY PROGRAM...
set -u

source_directory=$1
work=$2
shift 2

bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -f "$bash_completion" ]; then
    if [ -n "${CI:-}" ]; then
        echo "bash-completion is not installed (scripts/install-test-tools.sh installs it)"
        exit 1
    fi
    echo "SKIPPED: bash-completion is not installed"
    exit 0
fi

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work/bin" "$work/fixtures/sub" "$work/home"
for program in "$@"; do
    ln -s "$program" "$work/bin/${program##*/}"
done
PATH=$work/bin:$PATH

fixtures=$work/fixtures
cp "$source_directory/examples/door/door.fsm" "$fixtures/door.fsm"
cp "$source_directory/examples/door/door.fsm" "$fixtures/my door.fsm"
cp "$source_directory/examples/door/door.fsm" "$fixtures/-odd.fsm"
: >"$fixtures/notes.txt"
: >"$fixtures/trace.jsonl"
printf 'FSMName Broken\n{ A { go } }\n' >"$fixtures/broken.fsm"
# Lost is unreachable: its event ping is in no sequence of --cover, yet an event of the machine.
cat >"$fixtures/lost.fsm" <<'EOF'
FSMName Lost
Context C
Initial A
Header c.h
{
  A { go B { } }
  B { back A { } }
  Lost { ping A { } }
}
EOF
# Twenty-five events, more than fsmsim names in a message: --cover takes each.
{
    printf 'FSMName Many\nContext C\nInitial S\nHeader c.h\n{\n  S {\n'
    for i in $(seq 10 34); do printf '    e%s S { }\n' "$i"; done
    printf '  }\n}\n'
} >"$fixtures/many.fsm"
many_events=$(for i in $(seq 10 34); do printf 'e%s|' "$i"; done)
many_events=${many_events%|}
# Twenty-five events of a state that cannot be reached: in no sequence of --cover, and more than
# fsmsim names in a message.
{
    printf 'FSMName Hidden\nContext C\nInitial A\nHeader c.h\n{\n  A { go A { } }\n  H {\n'
    for i in $(seq 10 34); do printf '    h%s H { }\n' "$i"; done
    printf '  }\n}\n'
} >"$fixtures/hidden.fsm"
hidden_events=go$(for i in $(seq 10 34); do printf '|h%s' "$i"; done)

# shellcheck disable=SC1090
source "$bash_completion"
for file in "$source_directory"/completions/*; do
    # shellcheck disable=SC1090
    source "$file"
done

# Splits a line into COMP_WORDS as bash does: at blanks outside quotes and not escaped, and
# around the word
# breaks '=' and ':'; a line ending in a blank gets an empty last word.
split_line() {
    local line=$1 word="" quote="" character i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        character=${line:i:1}
        if [[ $quote ]]; then
            word+=$character
            [[ $character == "$quote" ]] && quote=""
        elif [[ $character == \\ ]]; then
            word+=${line:i:2}
            ((i++))
        elif [[ $character == [\'\"] ]]; then
            word+=$character
            quote=$character
        elif [[ $character == ' ' ]]; then
            [[ $word ]] && COMP_WORDS+=("$word")
            word=""
        elif [[ $character == [=:] ]]; then
            [[ $word ]] && COMP_WORDS+=("$word")
            COMP_WORDS+=("$character")
            word=""
        else
            word+=$character
        fi
    done
    if [[ $word || $line == *' ' || $line == *[=:] ]]; then
        COMP_WORDS+=("$word")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
}

# What completing at the end of the line offers, sorted, separated by '|'.
complete_line() {
    local function
    split_line "$1"
    function=$(complete -p "${COMP_WORDS[0]}" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" \
        "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|' -
}

cd "$fixtures" || exit 1
descriptions='-odd.fsm|broken.fsm|door.fsm|hidden.fsm|lost.fsm|many.fsm|my door.fsm|sub'
door_events='close|knock|lock|open|unlock'
cp door.fsm "$work/home/door.fsm"
HOME=$work/home

# Each case: the line typed, a tab, what completing at its end offers.
while IFS=$'\t' read -r line expected; do
    [[ -z $line || $line == \#* ]] && continue
    offered=$(complete_line "$line")
    [[ $offered == "$expected" ]] || fail "'$line' offers '$offered', not '$expected'"
done <<EOF
# fsm2cpp takes no arguments; a redirection takes a file.
fsm2cpp 	
fsm2cpp -	
fsm2cpp < do	door.fsm
fsmcheck -	--|--color|--color=|--disable=|--explain=|--format=|--help|--version|--werror
fsmcheck --col	--color|--color=
fsmcheck --color=a	always|auto
fsmcheck --format=	json|sarif|text
fsmcheck --disable=un	unclosed-comment|unknown-directive|unreachable-state
fsmcheck --disable=unreachable-state,un	unreachable-state,unclosed-comment|unreachable-state,unknown-directive
fsmcheck --disable=action-calls-event,action-	action-calls-event,action-calls-member
fsmcheck --explain=unreachable	unreachable-state
fsmcheck --explain un	unclosed-comment|undeclared-state|undefined-super-state|unknown-directive|unreachable-state
fsmcheck --werror 	$descriptions
fsmcheck door.fsm d	door.fsm
fsmcheck -- -	-odd.fsm
fsm2dot -	--|--format=|--help|--highlight=|--version
fsm2dot --highlight Off 	$descriptions
fsm2dot --format 	dot|mermaid|plantuml
fsm2dot --format=m	mermaid
fsm2dot --format=p	plantuml
fsm2dot --format dot 	$descriptions
fsm2dot door.fsm 	
fsm-language-server -	--clientProcessId=|--help|--stdio|--version
fsm-language-server 	
fsm-language-server --clientProcessId=	
fsmfmt -	--|--check|--diff|--help|--in-place|--version|-i
fsmfmt -i -	--|--help|--version
fsmfmt --in-place -	--|--help|--version
fsmfmt --diff -	--|--check|--help|--version
fsmfmt --check --diff -	--|--help|--version
fsmfmt --check door.fsm 	$descriptions
fsmfmt -- -	-odd.fsm
fsmsim -	--|--cover|--emit-test=|--format=|--help|--list-events|--no-warnings|--paths|--paths=|--replay=|--stub-context=|--table|--version
fsmsim --cover -	--|--cover|--format=|--help|--no-warnings|--version
fsmsim --replay=trace.jsonl -	--|--format=|--help|--no-warnings|--replay=|--version
fsmsim --format=j	json
fsmsim --format 	json|text
fsmsim --format json 	$descriptions
fsmsim --format json door.fsm o	open
fsmsim --replay 	-odd.fsm|broken.fsm|door.fsm|hidden.fsm|lost.fsm|many.fsm|my door.fsm|notes.txt|sub|trace.jsonl
fsmsim --replay trace.jsonl -	--|--format=|--help|--no-warnings|--replay=|--version
fsmsim --replay trace.jsonl door.fsm 	
fsmsim --replay=tr	trace.jsonl
fsmsim 	$descriptions
fsmsim door.fsm 	$door_events
fsmsim door.fsm o	open
fsmsim --format=json door.fsm open l	lock
fsmsim door.fsm --no-warnings open close 	$door_events
fsmsim 'my door.fsm' 	$door_events
fsmsim "my door.fsm" k	knock
fsmsim my\ door.fsm u	unlock
fsmsim ~/door.fsm 	$door_events
fsmsim lost.fsm 	back|go|ping
fsmsim many.fsm 	$many_events
fsmsim hidden.fsm 	$hidden_events
fsmsim --list-events -	--|--format=|--help|--list-events|--no-warnings|--version
fsmsim --list-events 	$descriptions
fsmsim --list-events door.fsm 	
fsmsim broken.fsm 	
fsmsim nothing.fsm 	
fsmsim - 	
fsmsim --cover door.fsm 	
fsmsim --paths=	all
fsmsim --emit-test=	gtest|plain
fsmsim --emit-test=gtest -	--|--format=|--help|--no-warnings|--paths|--paths=|--stub-context=|--version
fsmsim --replay=trace.jsonl door.fsm 	
fsmsim -- -odd.fsm 	$door_events
fsmsim "\$(touch pwned)" 	
fsmsim \$(touch\${IFS}pwned) 	
fsmsim \`touch\${IFS}pwned\` 	
EOF
[ ! -e pwned ] || fail "completing ran a command that a word holds"

# Every option that a program's --help lists is offered after "-".
for program in "$@"; do
    name=${program##*/}
    [[ $name == fsm2cpp ]] && continue
    offered="|$(complete_line "$name -")|"
    for option in $("$program" --help | sed -n 's/^  \(-[^ ].*\)/\1/p' |
        sed 's/  .*//; s/=[^ ]*/=/g; s/,//g'); do
        [[ $offered == *"|$option|"* ]] || fail "$name --help lists $option; completion lacks it"
    done
done

# The codes offered for --disable are the warnings that fsmcheck --explain lists, fsmcheck(1)'s
# among them.
warnings=$(fsmcheck --explain | awk '$2 == "warning" { print $1 }' | LC_ALL=C sort | paste -sd'|' -)
offered=$(complete_line "fsmcheck --disable=")
[[ -n $warnings && $offered == "$warnings" ]] ||
    fail "--disable offers '$offered'; fsmcheck --explain lists the warnings '$warnings'"
for warning in $(sed -n '/^\.SH WARNINGS/,/^\.SH [^W]/p' "$source_directory/man/fsmcheck.1" |
    sed -n '/^\.TP/{n;s/^\.B //p;}' | sed 's/\\-/-/g'); do
    [[ "|$offered|" == *"|$warning|"* ]] || fail "--disable does not offer $warning of fsmcheck(1)"
done

# A real bash at a terminal: bash-completion finds each program's file by its name where the
# package installs it, share/bash-completion/completions under a folder of XDG_DATA_DIRS.
interactive_check() {
    local socket=fsm2cpp-completion-$$ screen i
    local installed=$work/share/bash-completion/completions
    mkdir -p "$installed"
    cp "$source_directory"/completions/* "$installed/"
    tmux -L "$socket" -f /dev/null new-session -d -x 160 -y 40 \
        env -i HOME="$work/home" PATH="$PATH" TERM=xterm XDG_DATA_DIRS="$work/share" \
        bash --norc --noprofile
    tmux -L "$socket" send-keys "source $bash_completion; cd '$fixtures'; PS1='$ '; clear" Enter
    # Keys typed before the prompt would be echoed in the way of the line.
    for ((i = 0; i < 40; i++)); do
        [[ $(tmux -L "$socket" capture-pane -p | grep -v '^$') == '$' ]] && break
        sleep 0.25
    done
    # Each line is typed, then Tab and a '#' (which shows whether Tab added a space), and must
    # become the completed line; Ctrl-C drops it.
    local typed completed
    while IFS=$'\t' read -r typed completed; do
        tmux -L "$socket" send-keys -l "$typed"
        tmux -L "$socket" send-keys Tab
        tmux -L "$socket" send-keys -l "#"
        for ((i = 0; i < 40; i++)); do
            screen=$(tmux -L "$socket" capture-pane -p | grep -v '^$' | tail -1)
            [[ $screen == "\$ $completed#" ]] && break
            sleep 0.25
        done
        [[ $screen == "\$ $completed#" ]] ||
            fail "at a terminal, '$typed' and Tab gave '$screen', not '\$ $completed#'"
        tmux -L "$socket" send-keys C-c
        # The terminal drops what was typed before the interrupt was taken: wait for the new
        # prompt before the next line.
        for ((i = 0; i < 40; i++)); do
            [[ $(tmux -L "$socket" capture-pane -p | grep -v '^$' | tail -1) == '$' ]] && break
            sleep 0.25
        done
    done <<LINES
fsmsim door.fsm o	fsmsim door.fsm open 
fsmsim my	fsmsim my\\ door.fsm 
fsmcheck --disable=unr	fsmcheck --disable=unreachable-state 
fsmcheck --dis	fsmcheck --disable=
fsmfmt --check --d	fsmfmt --check --diff 
fsm2cpp < do	fsm2cpp < door.fsm 
LINES
    tmux -L "$socket" kill-server
}
if command -v tmux >/dev/null 2>&1; then
    interactive_check
else
    echo "tmux is not installed: no interactive check"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "completions: every case offered what it should"
