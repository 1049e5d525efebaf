# The build step of fsm2cpp_generate: runs fsmcheck, when given, and fsm2cpp on one description
# and puts the two files that fsm2cpp writes into the output folder, then touches the stamp.
# Called with -DFSM2CPP, -DDESCRIPTION, -DMACHINE, -DOUTPUT_DIRECTORY, -DBASE_NAME, -DSTAMP and
# -DWRITE_DEPFILE (ON when the generator needs the dependency file <stamp>.d), and -DFSMCHECK
# with -DCHECK_OPTIONS unless the check is skipped.
#
# fsm2cpp writes into its working directory, so it runs in a scratch folder of its own: only when
# it succeeds and has written the two expected files do they replace the previous ones, and each
# only when its content differs, so that an unchanged file keeps its time and nothing that
# includes it is compiled again. On any failure the previous files and the stamp are removed as
# well, so that no output of an earlier description is left to compile and the next build runs
# again.

cmake_minimum_required(VERSION 3.25)

set(header "${OUTPUT_DIRECTORY}/${BASE_NAME}.h")
set(source "${OUTPUT_DIRECTORY}/${BASE_NAME}.cpp")
set(scratch "${OUTPUT_DIRECTORY}/${BASE_NAME}.fsm2cpp-run")
file(REMOVE_RECURSE "${scratch}")

# fsmcheck writes its diagnostics straight to the build's output, in GCC's form. An error stops
# the build here, before fsm2cpp runs, and leaves no generated file of an earlier description.
if(DEFINED FSMCHECK)
    execute_process(COMMAND "${FSMCHECK}" ${CHECK_OPTIONS} -- "${DESCRIPTION}"
                    RESULT_VARIABLE check_status)
    if(check_status STREQUAL "1")
        file(REMOVE "${header}" "${source}" "${STAMP}")
        message(FATAL_ERROR "fsmcheck found errors; fsm2cpp did not run")
    elseif(NOT check_status STREQUAL "0")
        file(REMOVE "${header}" "${source}" "${STAMP}")
        message(FATAL_ERROR "fsmcheck could not check the description (status ${check_status})")
    endif()
endif()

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
    file(REMOVE "${header}" "${source}" "${STAMP}")
    message(FATAL_ERROR "fsm2cpp failed on ${DESCRIPTION}")
endif()
if(NOT EXISTS "${scratch}/${BASE_NAME}.h" OR NOT EXISTS "${scratch}/${BASE_NAME}.cpp")
    file(GLOB written RELATIVE "${scratch}" "${scratch}/*")
    list(JOIN written " and " written)
    file(REMOVE_RECURSE "${scratch}")
    file(REMOVE "${header}" "${source}" "${STAMP}")
    # NOTICE prints the text as it is; the error's own text would be wrapped.
    message(NOTICE "${DESCRIPTION}: not the machine ${MACHINE}: fsm2cpp wrote ${written} instead "
                   "of ${BASE_NAME}.cpp and ${BASE_NAME}.h. Give fsm2cpp_generate the "
                   "description's FSMName as MACHINE.")
    message(FATAL_ERROR "fsm2cpp_generate: wrong MACHINE for ${DESCRIPTION}")
endif()

foreach(written IN ITEMS "${BASE_NAME}.h" "${BASE_NAME}.cpp")
    file(COPY_FILE "${scratch}/${written}" "${OUTPUT_DIRECTORY}/${written}" ONLY_IF_DIFFERENT)
endforeach()
# The stamp depends on the two files, so that Make runs this again when one is deleted. The
# file's text never changes, and it is written only when missing: CMake 3.25's Makefiles add a
# dependency file's entries again whenever it is newer than their record, which would grow by two
# lines on every run.
if(WRITE_DEPFILE AND NOT EXISTS "${STAMP}.d")
    set(escaped "")
    foreach(path IN ITEMS "${STAMP}" "${header}" "${source}")
        string(REPLACE " " "\\ " path "${path}")
        string(REPLACE "#" "\\#" path "${path}")
        string(REPLACE "$" "$$" path "${path}")
        list(APPEND escaped "${path}")
    endforeach()
    list(POP_FRONT escaped target)
    list(JOIN escaped " " prerequisites)
    file(WRITE "${scratch}/depfile" "${target}: ${prerequisites}\n")
    file(RENAME "${scratch}/depfile" "${STAMP}.d")
endif()
file(REMOVE_RECURSE "${scratch}")
file(TOUCH "${STAMP}")
