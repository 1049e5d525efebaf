#!/bin/sh
# The library's objects (front end, C++ writer, DOT writer, fsmcheck's checks, the language
# server's features) keep no mutable data of their own, never end the process, and refer to
# nothing that the programs' entries define.
#
#   tests/library_symbols_test.sh DRIVER_ARCHIVE LIBRARY_ARCHIVE...
set -eu
driver=$1
shift
failed=0

# Mutable data lies in .data and .bss (and their thread-local kin); what the compiler makes for
# exception handling, the references to the personality routine and to the types a handler
# catches (DW.ref.*), does not count. .data.rel.ro is written only by the loader.
mutable=$(for archive in "$@"; do objdump -t "$archive"; done |
    awk '/^In archive|\.o:/ { object = $1 }
         $0 ~ /[ \t]\.(data|bss|tdata|tbss)([. \t]|$)/ && $0 !~ /\.data\.rel\.ro/ &&
         $0 !~ /DW\.ref\./ && $0 !~ / d  / { print object, $NF }')
if [ -n "$mutable" ]; then
    echo "mutable data in the library:"
    echo "$mutable"
    failed=1
fi

undefined=$(nm -u "$@" | awk '{ print $NF }' | sort -u)
ending=$(echo "$undefined" | grep -E '^(exit|_exit|_Exit|quick_exit|abort)(@.*)?$' || true)
if [ -n "$ending" ]; then
    echo "the library calls what ends the process:"
    echo "$ending"
    failed=1
fi

defined_by_driver=$(nm --defined-only -g "$driver" | awk 'NF == 3 { print $3 }' | sort -u)
from_driver=$(printf '%s\n%s\n' "$undefined" "$defined_by_driver" | sort | uniq -d)
if [ -n "$from_driver" ]; then
    echo "the library refers to what the programs' entries define:"
    echo "$from_driver"
    failed=1
fi

[ "$failed" -eq 0 ] && echo "no mutable data, no exit or abort, nothing from programs/common in $*"
exit "$failed"
