# Writes the package's copyright file in Debian's machine-readable format from LICENSE: the
# licence's text (from "Permission" through its disclaimer) as the Expat licence, and the
# paragraph on generated files after it as the comment. Called with -DLICENSE and -DOUTPUT.
cmake_minimum_required(VERSION 3.25)

file(READ "${LICENSE}" licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(FIND "${licence}" "\n\nThe files that fsm2cpp generates" end)
if(start LESS 0 OR end LESS start)
    message(FATAL_ERROR "${LICENSE} is not the MIT licence followed by the paragraph on generated files")
endif()
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${licence}" ${start} ${length} terms)
math(EXPR comment_start "${end} + 2")
string(SUBSTRING "${licence}" ${comment_start} -1 comment)
string(STRIP "${comment}" comment)

# A continuation line begins with a blank; an empty one is a lone ".".
function(continuation text result)
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()
continuation("${terms}" terms)
continuation("${comment}" comment)

file(WRITE "${OUTPUT}"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: fsm2cpp
Comment: ${comment}

Files: *
Copyright: 2026 the fsm2cpp developers
License: Expat

License: Expat
 ${terms}
")
