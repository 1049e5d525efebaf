# The Debian package: cpack builds it from the build tree, its control fields and contents are
# checked, dpkg-deb unpacks it into a temporary root, and the unpacked programs and CMake package
# must work from there as the build tree's do. Needs no root. Called with -DBUILD_DIRECTORY,
# -DCONFIGURATION, -DCPACK, -DSOURCE_DIRECTORY, -DFSM2CPP, -DFSM2DOT, -DVERSION and
# -DWORK_DIRECTORY.

cmake_minimum_required(VERSION 3.25)

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
    message("SKIPPED: dpkg-deb is not installed (Debian package dpkg; "
            "scripts/install-test-tools.sh installs it)")
    return()
endif()

file(REMOVE_RECURSE "${WORK_DIRECTORY}")
file(MAKE_DIRECTORY "${WORK_DIRECTORY}")

# Runs a command that must succeed; leaves its standard output in `output`.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}${err}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_match what text pattern)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "${what} does not match '${pattern}':\n${text}")
    endif()
endfunction()

run("${CPACK}" -G DEB -C "${CONFIGURATION}" --config "${BUILD_DIRECTORY}/CPackConfig.cmake"
    -B "${WORK_DIRECTORY}/out")
file(GLOB packages "${WORK_DIRECTORY}/out/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages instead of one: ${packages}")
endif()
set(package "${packages}")

# The control fields; Depends is checked once the programs are unpacked.
run("${DPKG_DEB}" --field "${package}")
set(control "\n${output}") # every field after a line feed
expect_match("Package" "${control}" "\nPackage: fsm2cpp\n")
expect_match("Version" "${control}" "\nVersion: ${VERSION}\n")
expect_match("Section" "${control}" "\nSection: devel\n")
expect_match("Maintainer" "${control}" "\nMaintainer: [^<\n]+ <[^>\n]+@[^>\n]+>\n")
find_program(DPKG dpkg)
if(DPKG)
    run("${DPKG}" --print-architecture)
    string(STRIP "${output}" architecture)
    expect_match("Architecture" "${control}" "\nArchitecture: ${architecture}\n")
    cmake_path(GET package FILENAME file_name)
    expect_match("the file name" "${file_name}" "^fsm2cpp_${VERSION}_${architecture}\\.deb$")
endif()
# A summary line of under 80 characters, then an extended description, every line indented.
expect_match("Description" "${control}" "\nDescription: [^\n]+\n( [^\n]+\n)+")
string(REGEX MATCH "\nDescription: [^\n]*" summary "${control}")
string(LENGTH "${summary}" length)
if(length GREATER 93) # "\nDescription: " and 79 characters
    message(FATAL_ERROR "the summary is too long for a Description line:${summary}")
endif()

# The contents: everything under /usr, owned by root, the programs executable for all and the
# rest readable by all.
run("${DPKG_DEB}" --contents "${package}")
string(REGEX REPLACE "\n$" "" listing "${output}")
string(REPLACE "\n" ";" entries "${listing}")
foreach(entry IN LISTS entries)
    expect_match("an entry" "${entry}"
                 "^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--) root/root +[0-9]+ [-0-9]+ [:0-9]+ \\./usr/")
endforeach()
foreach(path IN ITEMS "-rwxr-xr-x [^\n]* ./usr/bin/fsm2cpp"
                      "-rwxr-xr-x [^\n]* ./usr/bin/fsm2dot"
                      "-rwxr-xr-x [^\n]* ./usr/bin/fsmcheck"
                      "-rwxr-xr-x [^\n]* ./usr/bin/fsm-language-server"
                      "-rw-r--r-- [^\n]* ./usr/share/man/man1/fsm2cpp\\.1\\.gz"
                      "-rw-r--r-- [^\n]* ./usr/share/man/man1/fsm2dot\\.1\\.gz"
                      "-rw-r--r-- [^\n]* ./usr/share/man/man1/fsmcheck\\.1\\.gz"
                      "-rw-r--r-- [^\n]* ./usr/share/man/man1/fsm-language-server\\.1\\.gz"
                      "-rw-r--r-- [^\n]* ./usr/share/doc/fsm2cpp/copyright"
                      "-rw-r--r-- [^\n]* ./usr/share/doc/fsm2cpp/changelog\\.gz"
                      "-rw-r--r-- [^\n]* ./usr/share/fsm2cpp/editors/vim/compiler/fsmcheck\\.vim"
                      "-rw-r--r-- [^\n]* ./usr/lib/cmake/fsm2cpp/fsm2cppConfig\\.cmake"
                      "-rw-r--r-- [^\n]* ./usr/share/fsm2cpp/editors/vim/syntax/fsm\\.vim")
    expect_match("the contents" "${listing}" "(^|\n)${path}(\n|$)")
endforeach()

set(root "${WORK_DIRECTORY}/root")
run("${DPKG_DEB}" -x "${package}" "${root}")

# Depends names exactly the packages that own the shared libraries the unpacked programs load
# themselves; a library that one of those loads is that library's package's to depend on.
# On a merged /usr the dpkg database may record a library under /lib or under /usr/lib.
find_program(LDD ldd)
find_program(DPKG_QUERY dpkg-query)
find_program(OBJDUMP objdump)
if(LDD AND DPKG_QUERY AND OBJDUMP)
    set(needed "")
    foreach(program IN ITEMS fsm2cpp fsm2dot fsmcheck fsmsim)
        run("${OBJDUMP}" -p "${root}/usr/bin/${program}")
        string(REGEX MATCHALL "NEEDED +[^ \n]+" direct "${output}")
        list(TRANSFORM direct REPLACE "^NEEDED +" "")
        run("${LDD}" "${root}/usr/bin/${program}")
        string(REGEX MATCHALL "=> /[^ \n]+" libraries "${output}")
        foreach(library IN LISTS libraries)
            string(REGEX REPLACE "^=> " "" library "${library}")
            cmake_path(GET library FILENAME soname)
            if(NOT soname IN_LIST direct)
                continue()
            endif()
            if(library MATCHES "^/usr(/.*)$")
                set(paths "${library}" "${CMAKE_MATCH_1}")
            else()
                set(paths "${library}" "/usr${library}")
            endif()
            set(owner "")
            foreach(path IN LISTS paths)
                execute_process(COMMAND "${DPKG_QUERY}" --search "${path}"
                                RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_QUIET)
                if(status STREQUAL "0" AND found MATCHES "^([^:, ]+)")
                    set(owner "${CMAKE_MATCH_1}")
                    break()
                endif()
            endforeach()
            if(owner STREQUAL "")
                message(FATAL_ERROR "no installed package holds ${library}, which ${program} loads")
            endif()
            list(APPEND needed "${owner}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES needed)
    list(SORT needed)
    string(REGEX MATCH "\nDepends: ([^\n]*)" depends "${control}")
    string(REGEX REPLACE " *\\([^)]*\\)" "" listed "${CMAKE_MATCH_1}")
    string(REPLACE ", " ";" listed "${listed}")
    list(SORT listed)
    if(NOT listed STREQUAL needed)
        message(FATAL_ERROR "Depends names '${listed}', the programs need '${needed}'${depends}")
    endif()
else()
    message(STATUS "ldd, dpkg-query or objdump is missing: Depends is not checked")
endif()

find_program(GZIP gzip)
if(GZIP)
    foreach(page IN ITEMS fsm2cpp fsm2dot fsmcheck fsm-language-server)
        run("${GZIP}" -d -c "${root}/usr/share/man/man1/${page}.1.gz")
        file(READ "${BUILD_DIRECTORY}/man/${page}.1" configured)
        if(NOT output STREQUAL configured)
            message(FATAL_ERROR "the packaged ${page}.1.gz is not the page the build made")
        endif()
    endforeach()
    # The changelog is Debian's form of CHANGELOG.md, newest version first: the package's.
    run("${GZIP}" -d -c "${root}/usr/share/doc/fsm2cpp/changelog.gz")
    expect_match("the changelog" "${output}" "^fsm2cpp \\(${VERSION}\\) unstable; urgency=medium\n")
endif()

# lintian, where it is installed, reports neither an error nor a warning.
find_program(LINTIAN lintian)
if(LINTIAN)
    execute_process(COMMAND "${LINTIAN}" --allow-root "${package}"
                    OUTPUT_VARIABLE report ERROR_VARIABLE ignored)
    string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" problems "${report}")
    if(problems)
        message(FATAL_ERROR "lintian on the package:\n${report}")
    endif()
    message(STATUS "lintian: ${report}")
else()
    message(STATUS "lintian is not installed: the package is not checked by it")
endif()

# The unpacked programs on an example give what the build tree's give.
set(description "${SOURCE_DIRECTORY}/examples/door/door.fsm")
foreach(from IN ITEMS unpacked built)
    if(from STREQUAL "unpacked")
        set(fsm2cpp "${root}/usr/bin/fsm2cpp")
        set(fsm2dot "${root}/usr/bin/fsm2dot")
    else()
        set(fsm2cpp "${FSM2CPP}")
        set(fsm2dot "${FSM2DOT}")
    endif()
    set(directory "${WORK_DIRECTORY}/${from}")
    file(MAKE_DIRECTORY "${directory}")
    execute_process(COMMAND "${fsm2cpp}" INPUT_FILE "${description}"
                    WORKING_DIRECTORY "${directory}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status STREQUAL "0" OR NOT out STREQUAL "" OR NOT err STREQUAL "")
        message(FATAL_ERROR "the ${from} fsm2cpp gave status ${status}: ${out}${err}")
    endif()
    file(GLOB written RELATIVE "${directory}" "${directory}/*")
    list(SORT written)
    if(NOT written STREQUAL "door.cpp;door.h")
        message(FATAL_ERROR "the ${from} fsm2cpp wrote '${written}'")
    endif()
    file(READ "${directory}/door.h" ${from}_header)
    file(READ "${directory}/door.cpp" ${from}_implementation)
    execute_process(COMMAND "${fsm2dot}" INPUT_FILE "${description}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE ${from}_graph ERROR_VARIABLE err)
    if(NOT status STREQUAL "0" OR NOT err STREQUAL "")
        message(FATAL_ERROR "the ${from} fsm2dot gave status ${status}: ${err}")
    endif()
endforeach()
foreach(result IN ITEMS header implementation graph)
    if(NOT unpacked_${result} STREQUAL built_${result} OR built_${result} STREQUAL "")
        message(FATAL_ERROR "the unpacked programs' ${result} differs from the build tree's")
    endif()
endforeach()

# A project finds the unpacked CMake package, and through it the unpacked fsm2cpp.
set(probe "${WORK_DIRECTORY}/probe")
file(WRITE "${probe}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
find_package(fsm2cpp 1.0 REQUIRED)
if(NOT COMMAND fsm2cpp_generate)
    message(FATAL_ERROR "the package gives no fsm2cpp_generate")
endif()
file(GENERATE OUTPUT found.txt CONTENT "${fsm2cpp_DIR}\n$<TARGET_FILE:fsm2cpp::fsm2cpp>\n")
]=])
run("${CMAKE_COMMAND}" -S "${probe}" -B "${probe}/build" "-DCMAKE_PREFIX_PATH=${root}/usr")
file(READ "${probe}/build/found.txt" found)
if(NOT found STREQUAL "${root}/usr/lib/cmake/fsm2cpp\n${root}/usr/bin/fsm2cpp\n")
    message(FATAL_ERROR "the project found another fsm2cpp:\n${found}")
endif()
