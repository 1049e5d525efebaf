#!/bin/sh
# The pre-commit hooks of .pre-commit-hooks.yaml as a project uses them: a scratch repository
# whose .pre-commit-config.yaml names a repository holding the hooks file (a copy of this
# tree's, committed, so that uncommitted edits are tested) by its path and commit, the hook
# installed by `pre-commit install`, and `git commit` run on staged descriptions, with the built
# fsmfmt and fsmcheck on PATH. A well-formed description commits; a badly laid out one stops
# the commit with fsmfmt's diff; one with an error stops it with fsmcheck's diagnostic; the fix
# hook rewrites the file, stops the commit, and the rewritten file then commits; a file that is
# not staged is not looked at.
# Usage: pre_commit_test.sh SOURCE_DIRECTORY BINARY_DIRECTORY WORK_DIRECTORY
set -eu

source_directory=$1
binaries=$2
work=$3

if ! command -v pre-commit >/dev/null 2>&1; then
    if [ -n "${CI:-}" ]; then
        echo "pre-commit is not installed (scripts/install-test-tools.sh installs it)"
        exit 1
    fi
    echo "SKIPPED: pre-commit is not installed (scripts/install-test-tools.sh installs it)"
    exit 0
fi

fail() {
    echo "FAILED: $*"
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
# pre-commit keeps its clones under PRE_COMMIT_HOME; git needs an author and no global hooks.
export PRE_COMMIT_HOME="$work/cache"
export GIT_CONFIG_GLOBAL="$work/gitconfig"
export GIT_CONFIG_NOSYSTEM=1
git config --global user.name "Test" && git config --global user.email "test@example.org"
git config --global init.defaultBranch main
PATH=$binaries:$PATH
export PATH

hooks=$work/hooks
mkdir -p "$hooks"
cp "$source_directory/.pre-commit-hooks.yaml" "$hooks/"
git -C "$hooks" init -q
git -C "$hooks" add .pre-commit-hooks.yaml
git -C "$hooks" commit -q -m hooks
rev=$(git -C "$hooks" rev-parse HEAD)

project=$work/project
# A project's repository with the named hooks installed.
make_project() {
    rm -rf "$project"
    mkdir -p "$project"
    git -C "$project" init -q
    {
        echo "repos:"
        echo "  - repo: $hooks"
        echo "    rev: $rev"
        echo "    hooks:"
        for hook in "$@"; do echo "      - id: $hook"; done
    } >"$project/.pre-commit-config.yaml"
    git -C "$project" add .pre-commit-config.yaml
    (cd "$project" && pre-commit install >/dev/null) || fail "pre-commit install failed"
}

# Stages the files named, commits, and keeps the output; returns git commit's status.
commit() {
    (cd "$project" && git add "$@" && git commit -q -m change) >"$work/output" 2>&1
}

expect_in_output() {
    grep -qF -- "$1" "$work/output" || fail "$2: the output lacks '$1':
$(cat "$work/output")"
}

door=$source_directory/examples/door/door.fsm
# A lamp with no mistake, laid out otherwise than fsmfmt lays it out.
badly_laid_out='FSMName Lamp\nContext LampBase\nHeader lamp_base.h\n{\nOff {toggle On {}}\n  On *\n}\n'

# A description in fsmfmt's layout, with no mistake, commits.
make_project fsmfmt fsmcheck
cp "$door" "$project/door.fsm"
commit door.fsm || fail "a well-formed description did not commit:
$(cat "$work/output")"
expect_in_output "fsmfmt (check)" "the good commit"
expect_in_output "fsmcheck" "the good commit"

# A valid description laid out otherwise stops the commit with the diff; fsmcheck passes it.
printf "$badly_laid_out" >"$project/lamp.fsm"
if commit lamp.fsm; then fail "a badly laid out description committed"; fi
expect_in_output "+  Off {" "the badly laid out commit"
expect_in_output "+    toggle On { }" "the badly laid out commit"
grep -q "^fsmcheck\.*Passed" "$work/output" || fail "fsmcheck did not pass lamp.fsm:
$(cat "$work/output")"
if [ -n "$(git -C "$project" log --format=%h -- lamp.fsm)" ]; then
    fail "lamp.fsm was committed"
fi

# An error stops the commit with fsmcheck's diagnostic in GCC's form; a badly laid out file that
# is not staged is not looked at.
printf "$badly_laid_out" >"$project/unstaged.fsm"
printf 'FSMName Bad\nContext B\nHeader b.h\n{\n  A {\n    e Nowhere { }\n  }\n}\n' >"$project/bad.fsm"
(cd "$project" && git rm -q --cached lamp.fsm && rm lamp.fsm)
if commit bad.fsm; then fail "a description with an error committed"; fi
expect_in_output "bad.fsm:6:7: error:" "the commit of an error"
if grep -q "unstaged.fsm" "$work/output"; then
    fail "a file that was not staged was checked: $(cat "$work/output")"
fi
(cd "$project" && git rm -q --cached bad.fsm && rm bad.fsm unstaged.fsm)

# The fix hook rewrites the file in fsmfmt's layout and stops the commit, as formatters do;
# the rewritten file then commits.
make_project fsmfmt-fix fsmcheck
printf "$badly_laid_out" >"$project/lamp.fsm"
if commit lamp.fsm; then fail "the fix hook let a badly laid out description commit"; fi
expect_in_output "files were modified by this hook" "the fix hook's commit"
fsmfmt "$project/lamp.fsm" >"$work/formatted" 2>&1 || fail "fsmfmt failed on the rewritten file"
cmp -s "$work/formatted" "$project/lamp.fsm" || fail "the fix hook left lamp.fsm unformatted:
$(cat "$project/lamp.fsm")"
grep -q "^    toggle On { }$" "$project/lamp.fsm" || fail "lamp.fsm lost its transition:
$(cat "$project/lamp.fsm")"
commit lamp.fsm || fail "the rewritten description did not commit:
$(cat "$work/output")"

echo "pre-commit: the hooks passed a good description, stopped a badly laid out one and one with an error, and fixed one"
