# The installed package in use. Installs the build into a fresh prefix, then builds
# examples/cmake_project, which finds fsm2cpp with find_package and generates each example with
# fsm2cpp_generate, with warnings as errors, and runs every example against its expected trace.
# Then checks when the build runs fsm2cpp again, and that a failure in generating fails the build
# every time until it is mended. Called with -DBUILD_DIRECTORY, -DEXAMPLES_DIRECTORY,
# -DEXAMPLE_NAMES (comma-separated), -DWORK_DIRECTORY, -DGENERATOR and -DCOMPILER.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" example_names "${EXAMPLE_NAMES}")
set(prefix "${WORK_DIRECTORY}/prefix")
set(sources "${WORK_DIRECTORY}/examples") # a copy, so that the test can edit descriptions
set(build "${WORK_DIRECTORY}/build")
file(REMOVE_RECURSE "${WORK_DIRECTORY}")
file(MAKE_DIRECTORY "${WORK_DIRECTORY}")
file(COPY "${EXAMPLES_DIRECTORY}/" DESTINATION "${sources}")

# Runs a command; stops the test unless its status is the expected one. Leaves its output,
# standard output and error together, in `output`.
function(run expected_status)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if((expected_status STREQUAL "0") AND NOT (status STREQUAL "0"))
        message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
    elseif(NOT (expected_status STREQUAL "0") AND (status STREQUAL "0"))
        message(FATAL_ERROR "succeeded, but should have failed: ${ARGN}\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_generated when) # the names of the examples that the last build generated
    set(generated "")
    foreach(example IN LISTS example_names)
        if(output MATCHES "generating ${example}\\.h and ${example}\\.cpp from ${example}\\.fsm")
            list(APPEND generated ${example})
        endif()
    endforeach()
    if(NOT generated STREQUAL "${ARGN}")
        message(FATAL_ERROR "${when}: the build generated '${generated}' instead of '${ARGN}'\n"
                            "${output}")
    endif()
endfunction()

function(expect_output_contains text)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the output lacks '${text}':\n${output}")
    endif()
endfunction()

# Make and Ninja compare modification times; a second passes so that an edit is seen as newer.
function(wait_for_a_newer_time)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
endfunction()

# Install, and find the program and the package where a project looks for them.
run(0 "${CMAKE_COMMAND}" --install "${BUILD_DIRECTORY}" --prefix "${prefix}")
if(NOT EXISTS "${prefix}/bin/fsm2cpp")
    message(FATAL_ERROR "no bin/fsm2cpp in the installed prefix")
endif()
file(GLOB_RECURSE config "${prefix}/*/fsm2cppConfig.cmake")
if(NOT config MATCHES "/cmake/fsm2cpp/fsm2cppConfig.cmake$")
    message(FATAL_ERROR "no cmake/fsm2cpp/fsm2cppConfig.cmake in the prefix: '${config}'")
endif()

run(0 "${CMAKE_COMMAND}" -S "${sources}/cmake_project" -B "${build}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${COMPILER}"
    "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror")
file(STRINGS "${build}/CMakeCache.txt" found REGEX "^fsm2cpp_DIR:")
cmake_path(GET config PARENT_PATH config_directory)
if(NOT found STREQUAL "fsm2cpp_DIR:PATH=${config_directory}")
    message(FATAL_ERROR "the project found another fsm2cpp: ${found}")
endif()

run(0 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_generated("the first build" ${example_names})
foreach(example IN LISTS example_names)
    run(0 "${build}/${example}")
    file(READ "${sources}/${example}/expected.txt" expected)
    if(NOT output STREQUAL expected)
        message(FATAL_ERROR "${example} printed\n${output}\ninstead of\n${expected}")
    endif()
endforeach()

run(0 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_generated("a build with nothing changed")

wait_for_a_newer_time()
file(READ "${sources}/door/door.fsm" door)
string(REPLACE "Version 1.0" "Version 1.1" door "${door}")
file(WRITE "${sources}/door/door.fsm" "${door}")
run(0 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_generated("a build after door.fsm changed" door)
file(GLOB_RECURSE door_source "${build}/*/door.cpp")
file(STRINGS "${door_source}" version REGEX "_versID")
if(NOT version MATCHES "Version 1.1")
    message(FATAL_ERROR "door.cpp was not generated from the new door.fsm: ${version}")
endif()

wait_for_a_newer_time()
file(TOUCH "${prefix}/bin/fsm2cpp")
run(0 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_generated("a build after fsm2cpp changed" ${example_names})

# A token after the closing brace: fsm2cpp writes both files, then reports a syntax error and
# fails. The build fails with that diagnostic, and fails again when it is run again.
file(READ "${sources}/lamp/lamp.fsm" lamp)
wait_for_a_newer_time()
file(WRITE "${sources}/lamp/lamp.fsm" "${lamp}extra\n")
foreach(attempt IN ITEMS first second)
    run(1 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
    expect_output_contains("lamp.fsm: Line 11:syntax error")
endforeach()

# A description whose machine is not the one that fsm2cpp_generate was told.
string(REPLACE "FSMName Lamp" "FSMName Light" light "${lamp}")
file(WRITE "${sources}/lamp/lamp.fsm" "${light}")
run(1 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_output_contains("lamp.fsm: not the machine Lamp: fsm2cpp wrote light.cpp and light.h instead")

file(WRITE "${sources}/lamp/lamp.fsm" "${lamp}")
run(0 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_generated("a build after lamp.fsm was mended" lamp)
