#!/bin/sh
# Installs, with apt-get, the libraries the build needs beyond a fresh machine: the JSON library
# of fsmcheck's JSON output, the language server and fsmsim, and libedit for fsmsim's line
# editing. The compiler itself needs nothing beyond the C++ standard library.
#
#   scripts/install-build-deps.sh             installs what is missing
#   scripts/install-build-deps.sh --missing   only names the missing packages, for
#                                             scripts/install-test-tools.sh to install them
#                                             with its own in one apt-get run
set -eu

missing=""
[ -f /usr/include/nlohmann/json.hpp ] || missing="$missing nlohmann-json3-dev"
[ -f /usr/include/editline/readline.h ] || missing="$missing libedit-dev"

if [ "${1:-}" = "--missing" ]; then
    echo "$missing"
    exit 0
fi
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    echo "installing:$missing"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
