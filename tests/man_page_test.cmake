# The man pages fsm2cpp(1), fsm2dot(1) and fsmcheck(1): groff renders each with every warning on
# and must warn of nothing, each names the release, and the examples they show work as they say
# (fsmcheck's, by its own test in tests/check). Called with
# -DMAN_DIRECTORY, -DFSM2CPP, -DFSM2DOT, -DCOMPILER, -DVERSION and -DWORK_DIRECTORY.

cmake_minimum_required(VERSION 3.25)

find_program(GROFF groff)
if(NOT GROFF)
    message("SKIPPED: groff is not installed (Debian package groff-base; "
            "scripts/install-test-tools.sh installs it)")
    return()
endif()

file(REMOVE_RECURSE "${WORK_DIRECTORY}")
file(MAKE_DIRECTORY "${WORK_DIRECTORY}")

foreach(page IN ITEMS fsm2cpp fsm2dot fsm-language-server)
    set(source "${MAN_DIRECTORY}/${page}.1")
    execute_process(COMMAND "${GROFF}" -man -ww -z -Tutf8 "${source}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
    if(NOT status STREQUAL "0" OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "groff on ${page}.1 gave status ${status}:\n${warnings}")
    endif()
    string(TOUPPER "${page}" title)
    file(STRINGS "${source}" heading REGEX "^\\.TH ")
    if(NOT heading MATCHES "^\\.TH ${title} 1 [0-9]+-[0-9]+-[0-9]+ \"fsm2cpp ${VERSION}\" ")
        message(FATAL_ERROR "${page}.1 does not name release ${VERSION}: ${heading}")
    endif()
endforeach()

# The text of each example block (.EX to .EE) of a page's EXAMPLES section, as a reader sees it:
# the page's escapes for "-", "\" and a leading "." undone. Any other escape stops the test, so
# that a block can be copied from the page as it is rendered.
function(example_blocks page result)
    file(READ "${MAN_DIRECTORY}/${page}.1" text)
    string(FIND "${text}" "\n.SH EXAMPLES\n" section)
    if(section EQUAL -1)
        message(FATAL_ERROR "${page}.1 has no EXAMPLES section")
    endif()
    math(EXPR section "${section} + 1")
    string(SUBSTRING "${text}" ${section} -1 text)
    string(FIND "${text}" "\n.SH " next_section)
    if(NOT next_section EQUAL -1)
        string(SUBSTRING "${text}" 0 ${next_section} text)
    endif()
    string(APPEND text "\n")
    set(blocks "")
    set(index 0)
    while(text MATCHES "\n\\.EX\n")
        string(FIND "${text}" "\n.EX\n" start)
        string(FIND "${text}" "\n.EE\n" end)
        math(EXPR start "${start} + 5")
        math(EXPR length "${end} + 1 - ${start}")
        string(SUBSTRING "${text}" ${start} ${length} block)
        math(EXPR end "${end} + 4")
        string(SUBSTRING "${text}" ${end} -1 text)
        string(REPLACE "\\-" "-" block "${block}")
        string(REPLACE "\\&" "" block "${block}")
        string(REPLACE "\\e" "<backslash>" block "${block}")
        if(block MATCHES "\\\\")
            message(FATAL_ERROR "an escape this test does not undo in ${page}.1:\n${block}")
        endif()
        string(REPLACE "<backslash>" "\\" block "${block}")
        set(example_${index} "${block}" PARENT_SCOPE)
        math(EXPR index "${index} + 1")
    endwhile()
    set(${result} ${index} PARENT_SCOPE)
endfunction()

# fsm2cpp(1): a description, its context class, a program and the commands that build it. The
# commands run as shown, fsm2cpp found on the PATH, the compiler standing for c++ with warnings as
# errors but for the two that the page says the generated files draw.
example_blocks(fsm2cpp count)
if(NOT count EQUAL 4)
    message(FATAL_ERROR "fsm2cpp.1 shows ${count} examples instead of 4")
endif()
set(directory "${WORK_DIRECTORY}/fsm2cpp")
file(MAKE_DIRECTORY "${directory}")
file(WRITE "${directory}/turnstile.fsm" "${example_0}")
file(WRITE "${directory}/gate.h" "${example_1}")
file(WRITE "${directory}/main.cpp" "${example_2}")
set(commands "${example_3}")
set(flags "-Wall -Wextra -Werror -Wno-unused-variable")
string(REGEX REPLACE "(^|\n)c\\+\\+ " "\\1\"${COMPILER}\" ${flags} " commands "${commands}")
cmake_path(GET FSM2CPP PARENT_PATH fsm2cpp_directory)
set(ENV{PATH} "${fsm2cpp_directory}:$ENV{PATH}")
execute_process(COMMAND sh -e -c "${commands}" WORKING_DIRECTORY "${directory}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status STREQUAL "0" OR NOT output STREQUAL "")
    message(FATAL_ERROR "the commands of fsm2cpp.1 gave status ${status}:\n${commands}\n${output}")
endif()
execute_process(COMMAND "${directory}/turnstile" RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status STREQUAL "0" OR NOT output STREQUAL "unlatch\nlatch\n")
    message(FATAL_ERROR "the turnstile of fsm2cpp.1 gave status ${status} and printed\n${output}")
endif()

# fsm2dot(1): a command, and a lamp whose graph has the arrows that the page names.
example_blocks(fsm2dot count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "fsm2dot.1 shows ${count} examples instead of 2")
endif()
file(WRITE "${WORK_DIRECTORY}/lamp.fsm" "${example_1}")
execute_process(COMMAND "${FSM2DOT}" INPUT_FILE "${WORK_DIRECTORY}/lamp.fsm"
                RESULT_VARIABLE status OUTPUT_VARIABLE graph ERROR_VARIABLE errors)
if(NOT status STREQUAL "0" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "fsm2dot on the lamp of fsm2dot.1 gave status ${status}:\n${errors}")
endif()
foreach(line IN ITEMS "_start -> Off" "label=\"toggle / turnOn\"" "label=\"toggle / turnOff\"")
    string(FIND "${graph}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the lamp's graph lacks '${line}':\n${graph}")
    endif()
endforeach()
