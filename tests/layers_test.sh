#!/bin/sh
# Every folder of the project's code is a layer that may include only itself and the layers below
# it, in the order below; driver/ (the programs) and playground/ (the page's WebAssembly entry)
# may include them all. A file that includes a folder above its own fails the test, and so does
# an include of a folder that is no layer, so that a new folder is placed in the order before it
# is used. Since every include points down or within a layer, the folders' include graph has no
# cycle.
#
#   tests/layers_test.sh SOURCE_DIRECTORY
set -eu
cd "$1"
layers="source language model analysis codegen dotgen check sim format server driver playground"

rank() {
    i=0
    for layer in $layers; do
        [ "$layer" = "$1" ] && { echo "$i"; return; }
        i=$((i + 1))
    done
    echo none
}

failed=0
for folder in $layers; do
    [ -d "$folder" ] || continue
    own=$(rank "$folder")
    for file in $(find "$folder" -name '*.h' -o -name '*.cpp' | sort); do
        for included in $(sed -n 's|^[ \t]*#[ \t]*include[ \t]*"\([^/"]*\)/.*|\1|p' "$file" | sort -u); do
            other=$(rank "$included")
            if [ "$other" = none ]; then
                echo "$file includes $included/, which is not a layer"
                failed=1
            elif [ "$other" -gt "$own" ]; then
                echo "$file ($folder) includes $included/, a layer above it"
                failed=1
            fi
        done
    done
done
[ "$failed" -eq 0 ] && echo "every include stays at or below its layer: $layers"
exit "$failed"
