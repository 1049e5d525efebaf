#!/bin/sh
# Builds and packages the VS Code extension with the pinned node packages, unpacks the .vsix and
# checks it; then runs the packaged extension against the server in node, with a stand-in for
# VS Code's API (vscode_host.js). Without npm the test is skipped (status 77), except in CI,
# where it fails.
#   vscode_package_test.sh SOURCE_DIRECTORY WORK_DIRECTORY SERVER
set -eu
if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
    echo "node and npm are not installed (scripts/install-test-tools.sh installs them)"
    if [ -n "${CI:-}" ]; then exit 1; fi
    exit 77
fi
source=$1
work=$2
"$source/editors/vscode/package.sh" "$work"
rm -rf "$work/unpacked"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/fsm2cpp-fsm.vsix")
node "$source/tests/server/vscode_package_check.js" "$work/unpacked"
node "$source/tests/server/vscode_extension_test.js" "$work/unpacked" "$3"
