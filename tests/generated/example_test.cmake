# One example, end to end: the built fsm2cpp generates the example's machine in a fresh folder,
# the given C++ compiler builds it with the example's main.cpp, and the program's trace must be
# the example's expected.txt. Called with -DFSM2CPP, -DEXAMPLE_DIRECTORY, -DNAME (the example's
# folder name, which is also the base name of the generated files), -DCOMPILER and
# -DWORK_DIRECTORY.

cmake_minimum_required(VERSION 3.25)

function(fail what)
    message(FATAL_ERROR "${NAME} with ${COMPILER}: ${what}")
endfunction()

file(REMOVE_RECURSE "${WORK_DIRECTORY}")
file(MAKE_DIRECTORY "${WORK_DIRECTORY}")

execute_process(
    COMMAND "${FSM2CPP}"
    INPUT_FILE "${EXAMPLE_DIRECTORY}/${NAME}.fsm"
    WORKING_DIRECTORY "${WORK_DIRECTORY}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT status STREQUAL "0" OR NOT output STREQUAL "" OR NOT errors STREQUAL "")
    fail("fsm2cpp gave status ${status}, output '${output}', errors '${errors}'")
endif()
file(GLOB written RELATIVE "${WORK_DIRECTORY}" "${WORK_DIRECTORY}/*")
list(SORT written)
if(NOT written STREQUAL "${NAME}.cpp;${NAME}.h")
    fail("fsm2cpp wrote '${written}' instead of ${NAME}.cpp and ${NAME}.h")
endif()

set(compile "${COMPILER}" -std=c++17 -I "${EXAMPLE_DIRECTORY}" -I "${WORK_DIRECTORY}")

# Under -Wall -Wextra the generated code draws exactly one kind of warning, which users are told
# to turn off: the unused _versID.
execute_process(
    COMMAND ${compile} -Wall -Wextra -c "${NAME}.cpp" -o "${NAME}.o"
    WORKING_DIRECTORY "${WORK_DIRECTORY}"
    RESULT_VARIABLE status
    ERROR_VARIABLE warnings)
if(NOT status STREQUAL "0")
    fail("the generated ${NAME}.cpp does not compile:\n${warnings}")
endif()
string(REGEX MATCHALL "\\[-W[a-z-]+\\]" flags "${warnings}")
list(REMOVE_DUPLICATES flags)
list(SORT flags)
if(NOT flags STREQUAL "[-Wunused-variable]")
    fail("the generated ${NAME}.cpp draws the warnings '${flags}':\n${warnings}")
endif()

# With that one turned off, everything builds with warnings as errors.
execute_process(
    COMMAND ${compile} -Wall -Wextra -Werror -Wno-unused-variable
            "${EXAMPLE_DIRECTORY}/main.cpp" "${NAME}.cpp" -o "${NAME}"
    WORKING_DIRECTORY "${WORK_DIRECTORY}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT status STREQUAL "0")
    fail("the example does not build:\n${output}${errors}")
endif()

execute_process(
    COMMAND "${WORK_DIRECTORY}/${NAME}"
    WORKING_DIRECTORY "${WORK_DIRECTORY}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE trace
    ERROR_VARIABLE errors)
file(READ "${EXAMPLE_DIRECTORY}/expected.txt" expected)
if(NOT status STREQUAL "0" OR NOT errors STREQUAL "" OR NOT trace STREQUAL expected)
    file(WRITE "${WORK_DIRECTORY}/trace.txt" "${trace}")
    fail("status ${status}, errors '${errors}', and the trace\n${trace}\n"
         "instead of the expected\n${expected}")
endif()
