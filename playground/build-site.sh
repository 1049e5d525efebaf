#!/bin/sh
# Builds the playground's static site into OUT: the engine compiled to WebAssembly by emcmake in
# WORK, the page's node packages installed there from package-lock.json with npm ci (each checked
# against its recorded hash; no install scripts run), the page bundled by esbuild with the
# bundled packages' licences beside it, and the pinned Mermaid that scripts/install-test-tools.sh
# fetched.
#
#   playground/build-site.sh OUT WORK
set -eu
[ $# -eq 2 ] || {
    echo "usage: playground/build-site.sh OUT WORK" >&2
    exit 2
}
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1" "$2"
out=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
mermaid=$source/build-test-tools/mermaid-12.4.1/mermaid.min.js
[ -f "$mermaid" ] || {
    echo "playground: $mermaid is missing (scripts/install-test-tools.sh fetches it)" >&2
    exit 1
}

# Says what comes next, with how long the build has taken so far.
started=$(date +%s)
say() {
    echo "playground: [$(($(date +%s) - started)) s] $1"
}

# Runs a step with its output in a log, shown only when the step fails.
quietly() {
    log=$work/$1.log
    shift
    "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        echo "playground: that step failed; its output is above and in $log" >&2
        exit 1
    }
}

# Debian's emscripten runs its optimizer on node, with the packages of /usr/share/nodejs.
NODE_PATH=/usr/share/nodejs
export NODE_PATH
say "configuring the engine's WebAssembly build (emcmake, in $work/engine)"
quietly configure emcmake cmake -S "$source" -B "$work/engine" -DFSM2CPP_PLAYGROUND=ON \
    -DFSM2CPP_WERROR=ON -DCMAKE_BUILD_TYPE=Release
say "compiling the engine to WebAssembly, the longest step (its log: $work/build.log)"
# Each library as it is done; the compiler's own output goes to the log, shown on a failure.
{
    status=0
    cmake --build "$work/engine" --target fsm2cpp_engine -j "$(nproc)" 2>&1 || status=$?
    echo "$status" >"$work/build.status"
} | tee "$work/build.log" | while IFS= read -r line; do
    case $line in
    *"Built target "*) say "  built ${line##*Built target }" ;;
    esac
done
[ "$(cat "$work/build.status")" = 0 ] || {
    cat "$work/build.log" >&2
    echo "playground: that step failed; its output is above and in $work/build.log" >&2
    exit 1
}

# The packages again only when the lockfile has changed.
packages=$work/packages
if ! cmp -s "$source/playground/package-lock.json" "$packages/package-lock.json" ||
    [ ! -d "$packages/node_modules" ]; then
    say "installing the page's node packages from package-lock.json (npm ci)"
    rm -rf "$packages"
    mkdir -p "$packages"
    cp "$source/playground/package.json" "$source/playground/package-lock.json" "$packages/"
    quietly packages sh -c "cd '$packages' && npm ci --ignore-scripts --no-audit --no-fund --cache '$work/npm-cache'"
fi

say "bundling the page (esbuild) and copying the site into $out"
rm -rf "$out"
mkdir -p "$out"
node "$source/playground/build.mjs" "$packages/node_modules" \
    "$work/engine/playground/fsm2cpp_engine.js" "$out/playground.js"
cp "$source/playground/index.html" "$source/LICENSE" "$out/"
cp "$work/engine/playground/fsm2cpp_engine.wasm" "$out/fsm2cpp-engine.wasm"
# The same module as a script, for a copy of the page opened from disk.
{
    printf 'self.fsm2cppEngineWasm = "'
    base64 -w0 "$out/fsm2cpp-engine.wasm"
    printf '";\n'
} >"$out/fsm2cpp-engine.wasm.js"
cp "$mermaid" "$out/mermaid.min.js"
say "done"
