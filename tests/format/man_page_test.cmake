# fsmfmt(1) against the program: groff renders it with every warning on and warns of nothing,
# it names the release, and its example's second block is what fsmfmt makes of its first.
# Called with -DPAGE (the configured page), -DFSMFMT, -DVERSION and -DWORK_DIRECTORY.

cmake_minimum_required(VERSION 3.25)

find_program(GROFF groff)
if(GROFF)
    execute_process(COMMAND "${GROFF}" -man -ww -z -Tutf8 "${PAGE}"
                    RESULT_VARIABLE status ERROR_VARIABLE warnings)
    if(NOT status STREQUAL "0" OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "groff on fsmfmt.1 gave status ${status}:\n${warnings}")
    endif()
endif()

file(READ "${PAGE}" page)
if(NOT page MATCHES "\n\\.TH FSMFMT 1 [0-9]+-[0-9]+-[0-9]+ \"fsm2cpp ${VERSION}\" ")
    message(FATAL_ERROR "fsmfmt.1 does not name release ${VERSION}")
endif()

# The first two blocks of EXAMPLES: a description, and fsmfmt's output for it.
string(FIND "${page}" "\n.SH EXAMPLES\n" at)
string(SUBSTRING "${page}" ${at} -1 examples)
foreach(index IN ITEMS 0 1)
    string(FIND "${examples}" "\n.EX\n" start)
    string(FIND "${examples}" "\n.EE\n" end)
    math(EXPR start "${start} + 5")
    math(EXPR length "${end} + 1 - ${start}")
    string(SUBSTRING "${examples}" ${start} ${length} block)
    string(REPLACE "\\-" "-" block "${block}")
    set(block_${index} "${block}")
    math(EXPR end "${end} + 4")
    string(SUBSTRING "${examples}" ${end} -1 examples)
endforeach()
file(REMOVE_RECURSE "${WORK_DIRECTORY}")
file(MAKE_DIRECTORY "${WORK_DIRECTORY}")
file(WRITE "${WORK_DIRECTORY}/door.fsm" "${block_0}")
execute_process(COMMAND "${FSMFMT}" door.fsm WORKING_DIRECTORY "${WORK_DIRECTORY}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status STREQUAL "0" OR NOT output STREQUAL block_1 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "fsmfmt on the page's example gave status ${status}:\n${output}${errors}"
                        "\ninstead of\n${block_1}")
endif()
