# fsm2cpp_generate(<target> <description> MACHINE <name> [NO_CHECK] [CHECK_OPTIONS <option>...])
#
# Runs fsmcheck and then fsm2cpp on <description> at build time and adds the two files that it writes to <target>:
# the implementation file as a source, and the folder of both, in the build tree, to the target's
# include path, so that the target's sources can include the header. fsm2cpp runs again whenever
# the description or fsm2cpp itself changes, but a generated file is replaced only when its
# content changed: a description touched, or edited in its comments alone, recompiles nothing.
#
# fsm2cpp names the files after the machine, the name given with FSMName in the description, with
# its first letter lowered when it is a capital: a machine Door gives door.h and door.cpp. MACHINE
# gives that name, so that the build knows the files before they exist; if the description names
# another machine, generating fails and says which files fsm2cpp wrote instead.
#
# fsmcheck runs first: its diagnostics show in the build's output in GCC's form
# (door.fsm:12:5: error: ...), which IDEs make clickable; an error stops the build before fsm2cpp
# runs, a warning does not. CHECK_OPTIONS passes options to fsmcheck (--werror, --disable=CODE);
# NO_CHECK skips it.
#
# The programs are fsm2cpp::fsm2cpp and fsm2cpp::fsmcheck: imported by find_package(fsm2cpp), or
# built alongside when a project adds fsm2cpp with FetchContent or add_subdirectory. The cache
# variables FSM2CPP_HOST_FSM2CPP and FSM2CPP_HOST_FSMCHECK, when set, name the programs to run
# instead. A cross build (CMAKE_CROSSCOMPILING) runs the build machine's programs: imported ones
# or those the variables name, never ones built for the target.
#
# Call it in the directory that creates <target>. The headers that the description names with
# Header (the context class among them) must be on the target's include path.

include_guard(GLOBAL)

# The program that the build runs for fsm2cpp::<name>: FSM2CPP_HOST_<NAME> when set, else the
# target's file. A cross build never runs a program that it built itself, which runs on the
# target only: an imported one (the package of the build machine's fsm2cpp) or the variable.
function(_fsm2cpp_program name result)
    string(TOUPPER "${name}" variable)
    if(FSM2CPP_HOST_${variable})
        set(${result} "${FSM2CPP_HOST_${variable}}" PARENT_SCOPE)
        return()
    endif()
    get_target_property(imported fsm2cpp::${name} IMPORTED)
    if(CMAKE_CROSSCOMPILING AND NOT imported)
        message(FATAL_ERROR "fsm2cpp: cross-compiling, ${name} built here runs on the target, not "
                            "on this machine: set FSM2CPP_HOST_${variable} to the build "
                            "machine's ${name}")
    endif()
    set(${result} "$<TARGET_FILE:fsm2cpp::${name}>" PARENT_SCOPE)
endfunction()

function(fsm2cpp_generate target description)
    cmake_parse_arguments(PARSE_ARGV 2 arg "NO_CHECK" "MACHINE" "CHECK_OPTIONS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "fsm2cpp_generate: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if("${arg_MACHINE}" STREQUAL "")
        message(FATAL_ERROR "fsm2cpp_generate: MACHINE <name> is required: the name that "
                            "${description} gives with FSMName")
    endif()
    if(NOT arg_MACHINE MATCHES "^[A-Za-z][A-Za-z0-9._]*$")
        message(FATAL_ERROR "fsm2cpp_generate: '${arg_MACHINE}' is not a machine name")
    endif()
    if(NOT TARGET fsm2cpp::fsm2cpp AND NOT FSM2CPP_HOST_FSM2CPP)
        message(FATAL_ERROR "fsm2cpp_generate: no fsm2cpp::fsm2cpp; use find_package(fsm2cpp)")
    endif()
    _fsm2cpp_program(fsm2cpp fsm2cpp_program)
    set(check_arguments "")
    set(check_depends "")
    if(NOT arg_NO_CHECK)
        if(NOT TARGET fsm2cpp::fsmcheck AND NOT FSM2CPP_HOST_FSMCHECK)
            message(FATAL_ERROR "fsm2cpp_generate: no fsm2cpp::fsmcheck; install fsm2cpp with "
                                "fsmcheck, or pass NO_CHECK")
        endif()
        # A list would split into several arguments of the command; the semicolons stay inside.
        string(REPLACE ";" "$<SEMICOLON>" check_options "${arg_CHECK_OPTIONS}")
        _fsm2cpp_program(fsmcheck fsmcheck_program)
        set(check_arguments "-DFSMCHECK=${fsmcheck_program}" "-DCHECK_OPTIONS=${check_options}")
        set(check_depends "${fsmcheck_program}")
    elseif(arg_CHECK_OPTIONS)
        message(FATAL_ERROR "fsm2cpp_generate: CHECK_OPTIONS with NO_CHECK")
    endif()
    if(NOT TARGET "${target}")
        message(FATAL_ERROR "fsm2cpp_generate: no target '${target}'")
    endif()
    get_target_property(target_directory "${target}" SOURCE_DIR)
    if(NOT target_directory STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        # A generated source gets its build rule only in the directory that creates its target.
        message(FATAL_ERROR "fsm2cpp_generate: call it in ${target_directory}, "
                            "where '${target}' is created")
    endif()

    cmake_path(ABSOLUTE_PATH description BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    cmake_path(GET description FILENAME description_name)

    # The file names as fsm2cpp forms them: only a first letter A to Z is lowered.
    string(SUBSTRING "${arg_MACHINE}" 0 1 first)
    string(SUBSTRING "${arg_MACHINE}" 1 -1 rest)
    if(first MATCHES "^[A-Z]$")
        string(TOLOWER "${first}" first)
    endif()
    set(base_name "${first}${rest}")
    set(output_directory "${CMAKE_CURRENT_BINARY_DIR}/fsm2cpp/${target}")
    set(header "${output_directory}/${base_name}.h")
    set(source "${output_directory}/${base_name}.cpp")

    # The stamp, touched by every successful run, is what the build compares with the
    # description; the two files are byproducts, which keep their time when their content is the
    # same, so that nothing that includes them is compiled again. Ninja runs the command again
    # when a byproduct is missing; Make has no rule for one, so there the stamp depends on both
    # through a dependency file, in which a missing file counts as changed.
    set(stamp "${output_directory}/${base_name}.stamp")
    set(depfile_arguments "")
    set(write_depfile OFF)
    if(CMAKE_GENERATOR MATCHES "Makefiles")
        set(depfile_arguments DEPFILE "${stamp}.d")
        set(write_depfile ON)
    endif()
    set(run_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Fsm2cppRun.cmake")
    add_custom_command(
        OUTPUT "${stamp}"
        BYPRODUCTS "${header}" "${source}"
        ${depfile_arguments}
        COMMAND "${CMAKE_COMMAND}"
                "-DFSM2CPP=${fsm2cpp_program}"
                "-DDESCRIPTION=${description}"
                "-DMACHINE=${arg_MACHINE}"
                "-DOUTPUT_DIRECTORY=${output_directory}"
                "-DBASE_NAME=${base_name}"
                "-DSTAMP=${stamp}"
                "-DWRITE_DEPFILE=${write_depfile}"
                ${check_arguments}
                -P "${run_script}"
        DEPENDS "${description}" "${fsm2cpp_program}" ${check_depends} "${run_script}"
        COMMENT "fsm2cpp: generating ${base_name}.h and ${base_name}.cpp from ${description_name}"
        VERBATIM)

    target_sources("${target}" PRIVATE "${stamp}" "${header}" "${source}")
    # The generated implementation file draws one warning by its fixed format: _versID is never
    # used; it gets the option that turns it off. The header's folder is a system include folder,
    # so that the sources that include it see no warning from it.
    target_include_directories("${target}" SYSTEM PRIVATE "${output_directory}")
    set(gcc_or_clang "$<CXX_COMPILER_ID:GNU,Clang,AppleClang>")
    set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS
                 "$<${gcc_or_clang}:-Wno-unused-variable>")
endfunction()
