# fsm2cpp_add_path_tests in a project of its own: examples/path_tests built with the programs of
# this build tree, its tests passing under CTest; a second build after the description is
# touched writes no test file again.
# Called with -DFSM2CPP, -DFSMCHECK, -DFSMSIM, -DMODULES (cmake/), -DEXAMPLE, -DCTEST and
# -DWORK_DIRECTORY.

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIRECTORY}")
set(source "${WORK_DIRECTORY}/source")
file(MAKE_DIRECTORY "${source}")
file(COPY "${EXAMPLE}/" DESTINATION "${source}/example")
file(WRITE "${source}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(paths CXX)
enable_testing()
foreach(program fsm2cpp fsmcheck fsmsim)
    add_executable(fsm2cpp::\${program} IMPORTED)
endforeach()
set_target_properties(fsm2cpp::fsm2cpp PROPERTIES IMPORTED_LOCATION \"${FSM2CPP}\")
set_target_properties(fsm2cpp::fsmcheck PROPERTIES IMPORTED_LOCATION \"${FSMCHECK}\")
set_target_properties(fsm2cpp::fsmsim PROPERTIES IMPORTED_LOCATION \"${FSMSIM}\")
include(\"${MODULES}/Fsm2cppGenerate.cmake\")
include(\"${MODULES}/Fsm2cppPathTests.cmake\")
add_subdirectory(example)
")

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    set(status "${status}" PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
    if(NOT what STREQUAL "may fail" AND NOT status STREQUAL "0")
        message(FATAL_ERROR "${what} failed:\n${output}")
    endif()
endfunction()

set(build "${WORK_DIRECTORY}/build")
run("configuring" "${CMAKE_COMMAND}" -S "${source}" -B "${build}")
run("building" "${CMAKE_COMMAND}" --build "${build}")
run("the tests" "${CTEST}" --test-dir "${build}" --output-on-failure)
if(NOT output MATCHES "100% tests passed, 0 tests failed out of 9" OR
   NOT output MATCHES "turnstile_paths.TurnstilePaths.Path2" OR
   NOT output MATCHES "turnstile_scaffold.TurnstilePaths.Path7")
    message(FATAL_ERROR "not the path tests expected:\n${output}")
endif()

# Nothing changed: the test file keeps its time, so nothing is compiled again.
set(test_file "${build}/example/fsm2cpp/turnstile_paths/turnstile_paths.cpp")
file(TIMESTAMP "${test_file}" before "%s%f")
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
file(TOUCH "${source}/example/turnstile.fsm")
run("building again" "${CMAKE_COMMAND}" --build "${build}")
file(TIMESTAMP "${test_file}" after "%s%f")
if(NOT before STREQUAL after)
    message(FATAL_ERROR "the unchanged test file was written again")
endif()
