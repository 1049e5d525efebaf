#!/bin/sh
# Installs, with apt-get, the tools some tests need beyond a fresh machine: Graphviz to check
# the drawn machines, groff to check the man pages, dpkg to unpack the Debian package and lintian
# to check it, and Chromium with node to render the Mermaid diagrams; then fetches the pinned
# Mermaid with npm. Everything missing, the build's libraries included, is installed in one
# apt-get run, and apt-get is not called at all when nothing is missing.
#
#   scripts/install-test-tools.sh [--fuzz]    --fuzz: AFL++ too, for fuzz/run.sh
set -eu

missing=""
need() { command -v "$1" >/dev/null 2>&1 || missing="$missing $2"; }
need dot graphviz
need groff groff-base
need dpkg-deb dpkg
need lintian lintian
# fsm2dot's Mermaid diagrams are rendered in headless Chromium, with a font for their labels;
# node runs that test, and npm fetches the pinned Mermaid below.
need chromium chromium
need node nodejs
need npm npm
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || missing="$missing fonts-dejavu-core"
# Neovim for the language server's editor test, npm to package the VS Code extension (its node
# packages, at pinned versions, go into the build tree; see editors/vscode/package.sh). The
# libraries the build itself needs come from scripts/install-build-deps.sh, run below.
need nvim neovim
# The playground's engine is compiled to WebAssembly by Debian's emscripten, whose optimizer
# runs on node with acorn.
need emcc emscripten
[ -f /usr/share/nodejs/acorn/package.json ] || missing="$missing node-acorn"
need npm npm
# Meson and Ninja build the Meson example; bash-completion checks the shell completions, and
# tmux types them in a real bash.
need meson meson
need ninja ninja-build
[ -f /usr/share/bash-completion/bash_completion ] || missing="$missing bash-completion"
need tmux tmux
# patch applies fsmfmt's unified diffs in its test.
need patch patch
# PlantUML renders fsm2dot's PlantUML diagrams (with Graphviz, above).
need plantuml plantuml
# pre-commit runs the hooks of .pre-commit-hooks.yaml in their test.
need pre-commit pre-commit
# Debian's Bazel, with the platforms and rules_java it needs offline, builds fsm_cc_library's
# examples in its test.
need bazel bazel-bootstrap
[ -f /usr/share/bazel/tools/platforms/WORKSPACE ] || missing="$missing bazel-platforms"
[ -f /usr/share/bazel/rules/java/WORKSPACE ] || missing="$missing bazel-rules-java"
# A cross compiler to 64-bit ARM and qemu's user mode, to build the door for another machine
# with the native fsm2cpp and run it.
need aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
need qemu-aarch64 qemu-user

# AFL++ for the fuzzing that CI runs after the tests.
if [ "${1:-}" = "--fuzz" ]; then
    command -v afl-fuzz >/dev/null 2>&1 && command -v afl-clang-fast++ >/dev/null 2>&1 ||
        missing="$missing afl++"
fi
missing="$missing $("$(dirname "$0")/install-build-deps.sh" --missing)"
missing=$(echo $missing)
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    echo "installing:$missing"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# Mermaid 12.4.1 for the browser test of fsm2dot's diagrams: its one bundled file, from the
# package whose digest the npm registry publishes, into a folder that git ignores.
mermaid=build-test-tools/mermaid-12.4.1
mermaid_sha512=f2e08b0927a8c3e37a0ab373001e7895b3458a90b50ce3d765e39379295fbc968d528860d00f5e79b989371b38224fcec840ea985dad86fc82ce4c2498d9d3b6
cd "$(dirname "$0")/.."
if [ ! -f "$mermaid/mermaid.min.js" ]; then
    download=$(mktemp -d)
    (cd "$download" && npm pack --silent mermaid@12.4.1 >/dev/null)
    if [ "$(sha512sum "$download/mermaid-12.4.1.tgz" | cut -d' ' -f1)" != "$mermaid_sha512" ]; then
        echo "mermaid-12.4.1.tgz: not the published package" >&2
        rm -rf "$download"
        exit 1
    fi
    tar -xzf "$download/mermaid-12.4.1.tgz" -C "$download" package/dist/mermaid.min.js
    mkdir -p "$mermaid"
    mv "$download/package/dist/mermaid.min.js" "$mermaid/mermaid.min.js"
    rm -rf "$download"
fi

# The SARIF 2.1.0 schema and ajv for the test of fsmcheck --format=sarif, at the versions that
# tests/check/sarif/package-lock.json pins, into a folder that git ignores.
sarif=build-test-tools/sarif
if [ ! -f "$sarif/node_modules/ajv/package.json" ]; then
    mkdir -p "$sarif"
    cp tests/check/sarif/package.json tests/check/sarif/package-lock.json "$sarif/"
    (cd "$sarif" && npm ci --ignore-scripts --no-audit --no-fund --silent)
fi
