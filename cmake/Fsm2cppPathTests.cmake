# fsm2cpp_add_path_tests(<name> <description> MACHINE <Name>
#                        (LIBRARY <target> | STUB_CONTEXT) [ALL_PATHS] [CHECKS <header>])
#
# Adds the GoogleTest program <name>, whose tests fsmsim --emit-test=gtest writes from
# <description> at build time: one test per path that fsmsim --paths finds, which together take
# every transition that can be taken; each test makes its own machine, sends the path's events
# and checks the state after every step. The test file is written again whenever the
# description or fsmsim changes, but replaced only when its content changed. Its tests are
# registered with CTest by gtest_discover_tests, one CTest test each.
#
# LIBRARY <target>: the program links the target that holds the machine, its generated code
# (fsm2cpp_generate) and the real context class, and takes the target's include folders.
# STUB_CONTEXT: the program builds the machine itself, with the stand-in context that fsmsim
# --stub-context writes into the build tree, and the tests check the actions of every step and
# every FSMError as well: the scaffold to start from before the real context exists.
# ALL_PATHS adds a test for every event a reachable state does not handle (fsmsim --paths=all).
# CHECKS <header>: a header of yours, included by the test file, that declares
#   bool checkStep(Door& machine, const char* event, const char* state);
# which runs after every step; false fails the test.
#
# MACHINE names the machine as FSMName does, so that the build knows the generated header's
# name. Relative paths are taken from the current source directory.

include_guard(GLOBAL)

if(CMAKE_SCRIPT_MODE_FILE)
    # The build step: the test file from fsmsim, replacing the old one only when it differs.
    set(arguments --no-warnings "--emit-test=gtest")
    if(STUB_DIRECTORY)
        list(APPEND arguments "--stub-context=${STUB_DIRECTORY}")
    endif()
    if(ALL_PATHS)
        list(APPEND arguments "--paths=all")
    endif()
    execute_process(COMMAND "${FSMSIM}" ${arguments} -- "${DESCRIPTION}"
                    OUTPUT_VARIABLE text ERROR_VARIABLE messages RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        file(REMOVE "${OUTPUT}" "${STAMP}")
        message(FATAL_ERROR "fsmsim could not write the path tests of ${DESCRIPTION}:\n"
                            "${messages}")
    endif()
    set(old "")
    if(EXISTS "${OUTPUT}")
        file(READ "${OUTPUT}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${OUTPUT}" "${text}")
    endif()
    file(TOUCH "${STAMP}")
    return()
endif()

set(_fsm2cpp_path_tests_script "${CMAKE_CURRENT_LIST_FILE}")

# The host programs, as fsm2cpp_generate finds them.
include("${CMAKE_CURRENT_LIST_DIR}/Fsm2cppGenerate.cmake")

function(fsm2cpp_add_path_tests name description)
    cmake_parse_arguments(PARSE_ARGV 2 arg "STUB_CONTEXT;ALL_PATHS" "MACHINE;LIBRARY;CHECKS" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "fsm2cpp_add_path_tests: unexpected arguments: "
                            "${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_MACHINE MATCHES "^[A-Za-z][A-Za-z0-9._]*$")
        message(FATAL_ERROR "fsm2cpp_add_path_tests: MACHINE <name> is required: the name "
                            "that ${description} gives with FSMName")
    endif()
    if(arg_STUB_CONTEXT AND arg_LIBRARY)
        message(FATAL_ERROR "fsm2cpp_add_path_tests: LIBRARY or STUB_CONTEXT, not both")
    endif()
    if(NOT arg_STUB_CONTEXT AND NOT TARGET "${arg_LIBRARY}")
        message(FATAL_ERROR "fsm2cpp_add_path_tests: LIBRARY <target> names no target, and "
                            "there is no STUB_CONTEXT")
    endif()
    if(NOT TARGET fsm2cpp::fsmsim AND NOT FSM2CPP_HOST_FSMSIM)
        message(FATAL_ERROR "fsm2cpp_add_path_tests: no fsm2cpp::fsmsim; use find_package(fsm2cpp)")
    endif()
    # A cross build runs the build machine's fsmsim, as fsm2cpp_generate runs its fsm2cpp.
    _fsm2cpp_program(fsmsim fsmsim)
    if(NOT TARGET GTest::gtest_main)
        find_package(GTest REQUIRED)
    endif()
    include(GoogleTest)

    cmake_path(ABSOLUTE_PATH description BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    cmake_path(GET description FILENAME description_name)
    set(output_directory "${CMAKE_CURRENT_BINARY_DIR}/fsm2cpp/${name}")
    set(output "${output_directory}/${name}.cpp")
    set(stamp "${output_directory}/${name}.stamp")
    set(stub_directory "")
    if(arg_STUB_CONTEXT)
        set(stub_directory "${output_directory}/stub")
    endif()
    add_custom_command(
        OUTPUT "${stamp}"
        BYPRODUCTS "${output}"
        COMMAND "${CMAKE_COMMAND}"
                "-DFSMSIM=${fsmsim}"
                "-DDESCRIPTION=${description}"
                "-DOUTPUT=${output}"
                "-DSTAMP=${stamp}"
                "-DSTUB_DIRECTORY=${stub_directory}"
                "-DALL_PATHS=${arg_ALL_PATHS}"
                -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        DEPENDS "${description}" "${fsmsim}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        COMMENT "fsmsim: writing the path tests of ${description_name}"
        VERBATIM)

    add_executable("${name}" "${stamp}" "${output}")
    target_link_libraries("${name}" PRIVATE GTest::gtest_main)
    if(arg_STUB_CONTEXT)
        target_include_directories("${name}" PRIVATE "${stub_directory}")
        fsm2cpp_generate("${name}" "${description}" MACHINE "${arg_MACHINE}" NO_CHECK)
    else()
        target_link_libraries("${name}" PRIVATE "${arg_LIBRARY}")
        target_include_directories("${name}" PRIVATE
                                   "$<TARGET_PROPERTY:${arg_LIBRARY},INCLUDE_DIRECTORIES>")
    endif()
    if(arg_CHECKS)
        cmake_path(ABSOLUTE_PATH arg_CHECKS BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        target_compile_definitions("${name}" PRIVATE "FSM2CPP_PATH_CHECKS=\"${arg_CHECKS}\"")
    endif()
    gtest_discover_tests("${name}" TEST_PREFIX "${name}.")
endfunction()
