# The installed package in use. Installs the build into a fresh prefix, then builds
# examples/cmake_project, which finds fsm2cpp with find_package and generates each example with
# fsm2cpp_generate, with warnings as errors, and runs every example against its expected trace.
# Then checks when the build runs fsm2cpp again, that a failure in generating fails the build
# every time until it is mended, and that fsmcheck runs first and stops the build on an error. Called with -DBUILD_DIRECTORY, -DEXAMPLES_DIRECTORY,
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
foreach(program IN ITEMS fsm2cpp fsmcheck)
    if(NOT EXISTS "${prefix}/bin/${program}")
        message(FATAL_ERROR "no bin/${program} in the installed prefix")
    endif()
endforeach()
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

# A token after the closing brace: fsmcheck runs first and stops the build, before fsm2cpp, with
# its diagnostic in GCC's form, and stops it again when it is run again.
file(READ "${sources}/lamp/lamp.fsm" lamp)
wait_for_a_newer_time()
file(WRITE "${sources}/lamp/lamp.fsm" "${lamp}extra\n")
foreach(attempt IN ITEMS first second)
    run(1 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
    expect_output_contains("${sources}/lamp/lamp.fsm:11:1: error: expected the end of the input "
                           "after the closing '}', found 'extra' [syntax-error]")
    expect_output_contains("fsmcheck found errors; fsm2cpp did not run")
endforeach()

# A mistake that fsm2cpp lets through and the C++ compiler would meet in the generated files:
# fsmcheck names it in the description, and no generated file is left to compile.
string(REPLACE "On toggle Off" "On delete Off" keyword "${lamp}")
file(WRITE "${sources}/lamp/lamp.fsm" "${keyword}")
run(1 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_output_contains("${sources}/lamp/lamp.fsm:9:6: error: 'delete' is a C++ keyword")
file(GLOB_RECURSE lamp_sources "${build}/*/lamp.cpp")
if(lamp_sources)
    message(FATAL_ERROR "fsmcheck failed, yet a generated lamp.cpp is left: ${lamp_sources}")
endif()

# A warning shows and the build goes on.
string(REPLACE "turnOn" "turnOn ;" stray "${lamp}")
file(WRITE "${sources}/lamp/lamp.fsm" "${stray}")
run(0 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_output_contains("${sources}/lamp/lamp.fsm:8:24: warning: ';' is not part of the language")
expect_generated("a build of a description with a warning" lamp)

# CHECK_OPTIONS reach fsmcheck, several at once; NO_CHECK skips it, and the compiler meets the
# mistake instead.
file(READ "${sources}/cmake_project/CMakeLists.txt" project)
function(generate_lamp_with arguments)
    string(REPLACE "MACHINE Lamp)" "MACHINE Lamp ${arguments})" edited "${project}")
    file(WRITE "${sources}/cmake_project/CMakeLists.txt" "${edited}")
    run(0 "${CMAKE_COMMAND}" "${build}")
endfunction()
generate_lamp_with("CHECK_OPTIONS --werror")
run(1 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_output_contains("${sources}/lamp/lamp.fsm:8:24: error: ';' is not part of the language")
generate_lamp_with("CHECK_OPTIONS --werror --disable=stray-characters")
run(0 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
generate_lamp_with("NO_CHECK")
file(WRITE "${sources}/lamp/lamp.fsm" "${keyword}")
run(1 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
if(output MATCHES "fsmcheck found errors|\\[cxx-keyword\\]" OR
   NOT output MATCHES "lamp\\.(h|cpp):[0-9]+:[0-9]+: error")
    message(FATAL_ERROR "with NO_CHECK the compiler, not fsmcheck, should fail:\n${output}")
endif()
file(WRITE "${sources}/cmake_project/CMakeLists.txt" "${project}")
run(0 "${CMAKE_COMMAND}" "${build}")

# A description whose machine is not the one that fsm2cpp_generate was told.
string(REPLACE "FSMName Lamp" "FSMName Light" light "${lamp}")
file(WRITE "${sources}/lamp/lamp.fsm" "${light}")
run(1 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_output_contains("lamp.fsm: not the machine Lamp: fsm2cpp wrote light.cpp and light.h instead")

file(WRITE "${sources}/lamp/lamp.fsm" "${lamp}")
run(0 "${CMAKE_COMMAND}" --build "${build}" --parallel 4)
expect_generated("a build after lamp.fsm was mended" lamp)
