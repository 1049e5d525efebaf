# Quiet rebuilds with fsm2cpp_generate, under one generator: installs the build into a fresh
# prefix and builds examples/cmake_project from a copy in a folder with a space in its name, then
# edits door.fsm in ways that change nothing it generates (touched, a comment added) and ways
# that do (the version, which is in door.cpp alone; a transition, which is in door.h too), deletes
# a generated file, and checks after each build which machines were generated and which objects
# were compiled: only those whose generated input changed, and nothing on the build after.
# Called with -DBUILD_DIRECTORY, -DEXAMPLES_DIRECTORY, -DWORK_DIRECTORY, -DGENERATOR and
# -DCOMPILER.

cmake_minimum_required(VERSION 3.25)

set(prefix "${WORK_DIRECTORY}/prefix")
set(sources "${WORK_DIRECTORY}/with space/examples")
set(build "${WORK_DIRECTORY}/with space/build")
set(door "${sources}/door/door.fsm")
file(REMOVE_RECURSE "${WORK_DIRECTORY}")
file(MAKE_DIRECTORY "${WORK_DIRECTORY}")
file(COPY "${EXAMPLES_DIRECTORY}/" DESTINATION "${sources}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

# Builds, then compares the machines generated and the objects compiled, each as a sorted list
# of names (door, door.cpp.o, main.cpp.o of door), with the expected ones.
function(build_expecting when expected_generated expected_compiled)
    run("${CMAKE_COMMAND}" --build "${build}" --parallel 4)
    string(REGEX MATCHALL "generating [a-z]+\\.h and [a-z]+\\.cpp" lines "${output}")
    list(TRANSFORM lines REPLACE "generating ([a-z]+)\\..*" "\\1")
    list(SORT lines)
    string(REGEX MATCHALL "Building CXX object CMakeFiles/[a-z]+\\.dir/[^\n]*\\.o" objects
           "${output}")
    list(TRANSFORM objects REPLACE ".*CMakeFiles/([a-z]+)\\.dir/.*/([^/]+\\.o)$" "\\2 of \\1")
    list(SORT objects)
    if(NOT lines STREQUAL "${expected_generated}" OR NOT objects STREQUAL "${expected_compiled}")
        message(FATAL_ERROR "${GENERATOR}, ${when}: generated '${lines}' and compiled "
                            "'${objects}' instead of '${expected_generated}' and "
                            "'${expected_compiled}'\n${output}")
    endif()
endfunction()

# Make and Ninja compare modification times; a second passes so that an edit is seen as newer.
function(wait_for_a_newer_time)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
endfunction()

function(edit_door from to)
    file(READ "${door}" text)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "door.fsm lacks '${from}'")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    wait_for_a_newer_time()
    file(WRITE "${door}" "${text}")
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD_DIRECTORY}" --prefix "${prefix}")
run("${CMAKE_COMMAND}" -S "${sources}/cmake_project" -B "${build}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${COMPILER}")
build_expecting("the first build" "door;lamp;player"
    "door.cpp.o of door;lamp.cpp.o of lamp;main.cpp.o of door;main.cpp.o of lamp;main.cpp.o of player;player.cpp.o of player")
build_expecting("a build with nothing changed" "" "")

wait_for_a_newer_time()
file(TOUCH "${door}")
build_expecting("a build after door.fsm was touched" "door" "")
build_expecting("the build after that" "" "")

edit_door("FSMName Door" "// A comment of its own.\nFSMName Door")
build_expecting("a build after a comment was added to door.fsm" "door" "")
build_expecting("the build after that" "" "")

edit_door("Version 1.0" "Version 1.1")
build_expecting("a build after the version changed" "door" "door.cpp.o of door")
build_expecting("the build after that" "" "")

edit_door("  Opened {\n" "  Opened {\n    knock Opened { }\n")
build_expecting("a build after a transition was added" "door" "door.cpp.o of door;main.cpp.o of door")
build_expecting("the build after that" "" "")

file(GLOB_RECURSE generated_header "${build}/*/door.h")
file(REMOVE "${generated_header}")
build_expecting("a build after door.h was deleted" "door" "door.cpp.o of door;main.cpp.o of door")
build_expecting("the build after that" "" "")

# Back to the example as it is: the program built from it prints the expected trace.
wait_for_a_newer_time()
file(COPY_FILE "${EXAMPLES_DIRECTORY}/door/door.fsm" "${door}")
build_expecting("a build of the example restored" "door" "door.cpp.o of door;main.cpp.o of door")
run("${build}/door")
file(READ "${EXAMPLES_DIRECTORY}/door/expected.txt" expected)
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${GENERATOR}: door printed\n${output}\ninstead of\n${expected}")
endif()
