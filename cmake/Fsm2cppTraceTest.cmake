# fsm2cpp_add_trace_test(<name> <description> <trace>)
#
# Adds the CTest test <name>, which runs fsmsim --replay on <description> with the JSON Lines
# trace <trace>: it passes while the machine does, step by step, what the trace records, and
# fails showing the first step that differs, as expected and actual. A trace is recorded with
#
#   fsmsim --format=json door.fsm open close lock > door.trace
#
# and kept beside the description, so that a change of the description that changes the
# machine's behaviour fails the test until the trace is recorded again. Relative paths are
# taken from the current source directory. A description that fsmsim does not run fails the
# test with fsmcheck's messages.

include_guard(GLOBAL)

function(fsm2cpp_add_trace_test name description trace)
    if(ARGN)
        message(FATAL_ERROR "fsm2cpp_add_trace_test: unexpected arguments: ${ARGN}")
    endif()
    if(NOT TARGET fsm2cpp::fsmsim)
        message(FATAL_ERROR "fsm2cpp_add_trace_test: no fsm2cpp::fsmsim; use find_package(fsm2cpp)")
    endif()
    cmake_path(ABSOLUTE_PATH description BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    cmake_path(ABSOLUTE_PATH trace BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    add_test(NAME "${name}" COMMAND fsm2cpp::fsmsim "--replay=${trace}" -- "${description}")
endfunction()
