#!/bin/sh
# Builds the VS Code extension into OUT and packages it as OUT/fsm2cpp-fsm.vsix: copies the
# extension's files and the project's LICENSE there, installs the node packages pinned in package-lock.json with npm ci
# (each checked against its recorded hash; no install scripts run), bundles src/extension.js
# with the language client into dist/extension.js, and packages it with vsce.
#   editors/vscode/package.sh OUT
set -eu
[ $# -eq 1 ] || {
    echo "usage: editors/vscode/package.sh OUT" >&2
    exit 2
}
source=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
work=$out/extension

rm -rf "$work" "$out/fsm2cpp-fsm.vsix"
mkdir -p "$work"
cp -R "$source/src" "$work/"
cp "$source/package.json" "$source/package-lock.json" "$source/.vscodeignore" \
    "$source/README.md" "$source/fsm.tmLanguage.json" "$source/language-configuration.json" \
    "$work/"
cp "$source/../../LICENSE" "$work/LICENSE"
cd "$work"
npm ci --ignore-scripts --no-audit --no-fund --cache "$out/npm-cache" >/dev/null
npm run --silent bundle
npx --no-install vsce package --no-dependencies --allow-missing-repository \
    --out "$out/fsm2cpp-fsm.vsix"
