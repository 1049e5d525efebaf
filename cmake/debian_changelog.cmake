# Writes the Debian changelog of the package from CHANGELOG.md: one entry per "## VERSION
# (YYYY-MM-DD)" section, newest first, each "- " item a "  * " line, signed by the maintainer
# with the section's date. Called with -DCHANGELOG, -DMAINTAINER and -DOUTPUT.
cmake_minimum_required(VERSION 3.25)

# CMake's lists are separated by ";", so the text's own semicolons hide behind a mark.
file(READ "${CHANGELOG}" content)
string(REPLACE ";" "<semicolon>" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(text "")
set(entry_open FALSE)
set(signature "")

# Appends the item's words to the text as a "  * " line, wrapped at 79 columns.
macro(flush_item)
    if(NOT item STREQUAL "")
        string(REPLACE " " ";" words "${item}")
        set(line "  *")
        foreach(word IN LISTS words)
            string(LENGTH "${line} ${word}" length)
            if(length GREATER 79)
                string(APPEND text "${line}\n")
                set(line "   ")
            endif()
            string(APPEND line " ${word}")
        endforeach()
        string(APPEND text "${line}\n")
        set(item "")
    endif()
endmacro()

# Closes the entry that is open, if any, with its signature line.
macro(close_entry)
    if(entry_open)
        flush_item()
        string(APPEND text "\n${signature}\n\n")
    endif()
endmacro()

set(item "")
set(section 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
        if(entry_open)
            close_entry()
        endif()
        set(version "${CMAKE_MATCH_1}")
        set(year "${CMAKE_MATCH_2}")
        set(month "${CMAKE_MATCH_3}")
        set(day "${CMAKE_MATCH_4}")
        # RFC 5322 date at noon UTC, the weekday following from the date. Debian wants each
        # entry newer than the one below it, so the sections below the first are stamped a
        # minute earlier each: versions of one day keep their order.
        execute_process(COMMAND date -u -R -d "${year}-${month}-${day} 12:00:00 ${section} minutes ago"
                        OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE)
        math(EXPR section "${section} + 1")
        string(APPEND text "fsm2cpp (${version}) unstable; urgency=medium\n\n")
        set(signature " -- ${MAINTAINER}  ${stamp}")
        set(entry_open TRUE)
        set(item "")
    elseif(entry_open AND line MATCHES "^- (.*)$")
        flush_item()
        set(item "${CMAKE_MATCH_1}")
    elseif(entry_open AND line MATCHES "^  +(.*)$" AND NOT item STREQUAL "")
        string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
endforeach()
close_entry()
string(REGEX REPLACE "\n+$" "\n" text "${text}")
string(REPLACE "<semicolon>" ";" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
