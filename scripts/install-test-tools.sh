#!/bin/sh
# Installs, with apt-get, the tools some tests need beyond a fresh machine: Graphviz to check
# the drawn machines, groff to check the man pages, dpkg to unpack the Debian package.
set -eu

missing=""
need() { command -v "$1" >/dev/null 2>&1 || missing="$missing $2"; }
need dot graphviz
need groff groff-base
need dpkg-deb dpkg
# The language server's JSON library, Neovim for its editor test, npm to package the VS Code
# extension (its node packages, at pinned versions, go into the build tree; see
# editors/vscode/package.sh).
[ -f /usr/include/nlohmann/json.hpp ] || missing="$missing nlohmann-json3-dev"
need nvim neovim
need npm npm

[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "installing:$missing"
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
