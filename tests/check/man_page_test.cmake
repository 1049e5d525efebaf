# fsmcheck(1) against the program: its example shows exactly what fsmcheck writes for the
# description beside it. Called with -DPAGE, -DFSMCHECK and -DWORK_DIRECTORY.

cmake_minimum_required(VERSION 3.25)

file(READ "${PAGE}" page)

# The two blocks of EXAMPLES: a description, and fsmcheck's output for it as door.fsm.
string(FIND "${page}" "\n.SH EXAMPLES\n" at)
string(SUBSTRING "${page}" ${at} -1 examples)
set(count 0)
while(examples MATCHES "\n\\.EX\n")
    string(FIND "${examples}" "\n.EX\n" start)
    string(FIND "${examples}" "\n.EE\n" end)
    math(EXPR start "${start} + 5")
    math(EXPR length "${end} + 1 - ${start}")
    string(SUBSTRING "${examples}" ${start} ${length} block)
    string(REPLACE "\\-" "-" block "${block}")
    set(block_${count} "${block}") # a block holds semicolons, so no list
    math(EXPR count "${count} + 1")
    math(EXPR end "${end} + 4")
    string(SUBSTRING "${examples}" ${end} -1 examples)
endwhile()
if(NOT count EQUAL 2)
    message(FATAL_ERROR "fsmcheck.1 shows ${count} examples instead of 2")
endif()
set(description "${block_0}")
set(expected "${block_1}")
file(REMOVE_RECURSE "${WORK_DIRECTORY}")
file(MAKE_DIRECTORY "${WORK_DIRECTORY}")
file(WRITE "${WORK_DIRECTORY}/door.fsm" "${description}")
execute_process(COMMAND "${FSMCHECK}" door.fsm WORKING_DIRECTORY "${WORK_DIRECTORY}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status STREQUAL "1" OR NOT output STREQUAL expected OR NOT errors STREQUAL "")
    message(FATAL_ERROR "fsmcheck on the page's example gave status ${status}:\n${output}${errors}"
                        "\ninstead of\n${expected}")
endif()
