# fsm2cpp_add_trace_test in a project of its own: a trace that fsmsim recorded passes as a CTest
# test, and the same trace with one step changed fails, showing that step. Called with -DFSMSIM,
# -DMODULE (cmake/Fsm2cppTraceTest.cmake), -DDESCRIPTION, -DCTEST and -DWORK_DIRECTORY.

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIRECTORY}")
file(MAKE_DIRECTORY "${WORK_DIRECTORY}/source")
set(source "${WORK_DIRECTORY}/source")
file(COPY "${DESCRIPTION}" DESTINATION "${source}")
cmake_path(GET DESCRIPTION FILENAME description)

execute_process(COMMAND "${FSMSIM}" --format=json --no-warnings "${description}" coin push coin
                WORKING_DIRECTORY "${source}" OUTPUT_FILE "${source}/recorded.trace"
                RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "fsmsim could not record the trace (status ${status})")
endif()
file(READ "${source}/recorded.trace" trace)
string(REPLACE "\"actions\":[\"lock\"]" "\"actions\":[\"lock\",\"beep\"]" changed "${trace}")
if(changed STREQUAL trace)
    message(FATAL_ERROR "the recorded trace has no step to change:\n${trace}")
endif()
file(WRITE "${source}/changed.trace" "${changed}")

file(WRITE "${source}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(traces NONE)
enable_testing()
add_executable(fsm2cpp::fsmsim IMPORTED)
set_target_properties(fsm2cpp::fsmsim PROPERTIES IMPORTED_LOCATION \"${FSMSIM}\")
include(\"${MODULE}\")
fsm2cpp_add_trace_test(as_recorded ${description} recorded.trace)
fsm2cpp_add_trace_test(changed ${description} changed.trace)
")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${WORK_DIRECTORY}/build"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "configuring the project failed:\n${output}")
endif()

execute_process(COMMAND "${CTEST}" -R "^as_recorded$" -V
                WORKING_DIRECTORY "${WORK_DIRECTORY}/build"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status STREQUAL "0" OR NOT output MATCHES "recorded.trace: 3 steps as recorded")
    message(FATAL_ERROR "the recorded trace did not pass:\n${output}")
endif()

execute_process(COMMAND "${CTEST}" -R "^changed$" --output-on-failure
                WORKING_DIRECTORY "${WORK_DIRECTORY}/build"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(FIND "${output}" "changed.trace:3: the machine differs from the trace" shown)
if(status STREQUAL "0" OR shown EQUAL -1)
    message(FATAL_ERROR "the changed trace did not fail as it should:\n${output}")
endif()
