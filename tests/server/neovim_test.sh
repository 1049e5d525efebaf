#!/bin/sh
# Runs neovim_test.lua in a headless Neovim against the server, with the editor files of
# editors/vim and editors/nvim on the runtime path. Without Neovim the test is skipped
# (status 77), except in CI, where it fails.
#   neovim_test.sh SERVER WORK_DIRECTORY SOURCE_DIRECTORY
set -eu
if ! command -v nvim >/dev/null 2>&1; then
    echo "nvim is not installed (Debian package neovim; scripts/install-test-tools.sh installs it)"
    if [ -n "${CI:-}" ]; then exit 1; fi
    exit 77
fi
rm -rf "$2"
mkdir -p "$2"
export WORK_DIRECTORY="$2"
# A home of its own, so that no user configuration, plugin or shada file takes part.
export HOME="$2" XDG_CONFIG_HOME="$2/config" XDG_DATA_HOME="$2/data" XDG_STATE_HOME="$2/state"
editors=$3/editors
exec timeout 60 nvim --headless --clean -n \
    --cmd "set runtimepath^=$editors/vim,$editors/nvim" --cmd "let g:fsm_language_server = '$1'" \
    -c "luafile $3/tests/server/neovim_test.lua"
