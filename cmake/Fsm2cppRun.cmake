# The build step of fsm2cpp_generate: runs fsm2cpp on one description and puts the two files it
# writes into the output folder. Called with -DFSM2CPP, -DDESCRIPTION, -DMACHINE,
# -DOUTPUT_DIRECTORY and -DBASE_NAME.
#
# fsm2cpp writes into its working directory, so it runs in a scratch folder of its own: only when
# it succeeds and has written the two expected files do they replace the previous ones. On any
# failure the previous files are removed as well, so that no output of an earlier description is
# left to compile.

cmake_minimum_required(VERSION 3.25)

set(header "${OUTPUT_DIRECTORY}/${BASE_NAME}.h")
set(source "${OUTPUT_DIRECTORY}/${BASE_NAME}.cpp")
set(scratch "${OUTPUT_DIRECTORY}/${BASE_NAME}.fsm2cpp-run")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

execute_process(
    COMMAND "${FSM2CPP}"
    INPUT_FILE "${DESCRIPTION}"
    WORKING_DIRECTORY "${scratch}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE diagnostics
    ERROR_VARIABLE errors)

# fsm2cpp's diagnostics and echoed characters, each line after the description's name.
string(APPEND diagnostics "${errors}")
string(REGEX REPLACE "\n$" "" diagnostics "${diagnostics}")
if(NOT diagnostics STREQUAL "")
    string(REPLACE "\n" "\n${DESCRIPTION}: " diagnostics "${diagnostics}")
    message(NOTICE "${DESCRIPTION}: ${diagnostics}")
endif()

if(NOT status STREQUAL "0")
    file(REMOVE_RECURSE "${scratch}")
    file(REMOVE "${header}" "${source}")
    message(FATAL_ERROR "fsm2cpp failed on ${DESCRIPTION}")
endif()
if(NOT EXISTS "${scratch}/${BASE_NAME}.h" OR NOT EXISTS "${scratch}/${BASE_NAME}.cpp")
    file(GLOB written RELATIVE "${scratch}" "${scratch}/*")
    list(JOIN written " and " written)
    file(REMOVE_RECURSE "${scratch}")
    file(REMOVE "${header}" "${source}")
    # NOTICE prints the text as it is; the error's own text would be wrapped.
    message(NOTICE "${DESCRIPTION}: not the machine ${MACHINE}: fsm2cpp wrote ${written} instead "
                   "of ${BASE_NAME}.cpp and ${BASE_NAME}.h. Give fsm2cpp_generate the "
                   "description's FSMName as MACHINE.")
    message(FATAL_ERROR "fsm2cpp_generate: wrong MACHINE for ${DESCRIPTION}")
endif()

file(RENAME "${scratch}/${BASE_NAME}.h" "${header}")
file(RENAME "${scratch}/${BASE_NAME}.cpp" "${source}")
file(REMOVE_RECURSE "${scratch}")
