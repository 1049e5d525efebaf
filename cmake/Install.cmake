# Installation: the compiler into bin/, and a CMake package into lib/cmake/fsm2cpp/, so that a
# project's find_package(fsm2cpp) gives the imported program fsm2cpp::fsm2cpp and the function
# fsm2cpp_generate. Every install rule of the project belongs here.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FSM2CPP_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/fsm2cpp")

install(TARGETS fsm2cpp EXPORT fsm2cppTargets RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS fsm2dot RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
foreach(program IN ITEMS fsmcheck fsm-language-server fsmsim fsmfmt)
    if(TARGET ${program})
        install(TARGETS ${program} EXPORT fsm2cppTargets RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endif()
endforeach()
install(EXPORT fsm2cppTargets NAMESPACE fsm2cpp:: DESTINATION "${FSM2CPP_INSTALL_CMAKEDIR}")

configure_package_config_file(
    "${CMAKE_CURRENT_LIST_DIR}/fsm2cppConfig.cmake.in"
    "${CMAKE_CURRENT_BINARY_DIR}/fsm2cppConfig.cmake"
    INSTALL_DESTINATION "${FSM2CPP_INSTALL_CMAKEDIR}")
# The package holds a program and no library, so a project of any architecture can use it.
write_basic_package_version_file(
    "${CMAKE_CURRENT_BINARY_DIR}/fsm2cppConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion
    ARCH_INDEPENDENT)
install(FILES
    "${CMAKE_CURRENT_BINARY_DIR}/fsm2cppConfig.cmake"
    "${CMAKE_CURRENT_BINARY_DIR}/fsm2cppConfigVersion.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/Fsm2cppGenerate.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/Fsm2cppPathTests.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/Fsm2cppRun.cmake"
    "${CMAKE_CURRENT_LIST_DIR}/Fsm2cppTraceTest.cmake"
    DESTINATION "${FSM2CPP_INSTALL_CMAKEDIR}")

# The licence and the changelog where Debian keeps them, under share/doc/fsm2cpp: the copyright
# file in the machine-readable format, made from LICENSE, and the changelog, made from
# CHANGELOG.md and compressed. The changelog is signed by the package's maintainer.
set(FSM2CPP_PACKAGE_MAINTAINER "fsm2cpp maintainers <fsm2cpp@example.org>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address in <>")
find_program(FSM2CPP_GZIP gzip)
set(FSM2CPP_DOC_DIRECTORY "${PROJECT_BINARY_DIR}/doc")
add_custom_command(OUTPUT "${FSM2CPP_DOC_DIRECTORY}/copyright"
    COMMAND "${CMAKE_COMMAND}" -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -DOUTPUT=${FSM2CPP_DOC_DIRECTORY}/copyright
            -P "${CMAKE_CURRENT_LIST_DIR}/debian_copyright.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE" "${CMAKE_CURRENT_LIST_DIR}/debian_copyright.cmake"
    COMMENT "Making the copyright file"
    VERBATIM)
set(FSM2CPP_CHANGELOG "${FSM2CPP_DOC_DIRECTORY}/changelog")
set(FSM2CPP_CHANGELOG_COMMANDS
    COMMAND "${CMAKE_COMMAND}" -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            "-DMAINTAINER=${FSM2CPP_PACKAGE_MAINTAINER}" -DOUTPUT=${FSM2CPP_CHANGELOG}
            -P "${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake")
if(FSM2CPP_GZIP)
    list(APPEND FSM2CPP_CHANGELOG_COMMANDS COMMAND "${FSM2CPP_GZIP}" -9 -n -f "${FSM2CPP_CHANGELOG}")
    string(APPEND FSM2CPP_CHANGELOG ".gz")
endif()
add_custom_command(OUTPUT "${FSM2CPP_CHANGELOG}"
    ${FSM2CPP_CHANGELOG_COMMANDS}
    DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake"
    COMMENT "Making the changelog"
    VERBATIM)
add_custom_target(fsm2cpp_doc ALL
    DEPENDS "${FSM2CPP_DOC_DIRECTORY}/copyright" "${FSM2CPP_CHANGELOG}")
install(FILES "${FSM2CPP_DOC_DIRECTORY}/copyright" "${FSM2CPP_CHANGELOG}"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The man page of each program. A page's source names the release as @PROJECT_VERSION@, which
# configuring fills in, into build/man/; the pages are installed from there, compressed as Debian
# keeps them (man reads them either way).
set(FSM2CPP_MAN_PAGES "")
foreach(page IN ITEMS fsm2cpp.1 fsm2dot.1 fsmcheck.1 fsm-language-server.1 fsmsim.1 fsmfmt.1)
    set(source "${PROJECT_SOURCE_DIR}/man/${page}")
    if(NOT EXISTS "${source}")
        continue()
    endif()
    set(configured "${PROJECT_BINARY_DIR}/man/${page}")
    configure_file("${source}" "${configured}" @ONLY)
    if(FSM2CPP_GZIP)
        set(compressed "${configured}.gz")
        add_custom_command(OUTPUT "${compressed}"
            COMMAND "${FSM2CPP_GZIP}" -9 -n -c "${configured}" > "${compressed}"
            DEPENDS "${configured}"
            COMMENT "Compressing ${page}"
            VERBATIM)
        list(APPEND FSM2CPP_MAN_PAGES "${compressed}")
    else()
        list(APPEND FSM2CPP_MAN_PAGES "${configured}")
    endif()
endforeach()
add_custom_target(fsm2cpp_man_pages ALL DEPENDS ${FSM2CPP_MAN_PAGES})
install(FILES ${FSM2CPP_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# USE_SOURCE_PERMISSIONS keeps editors/vscode/package.sh, which builds the extension's package,
# a program.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/editors/"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/fsm2cpp/editors"
    USE_SOURCE_PERMISSIONS)

# The bash completions, a file named like each program, in the folder where bash-completion
# looks for them (pkg-config --variable=completionsdir bash-completion gives it for /usr).
foreach(program IN ITEMS fsm2cpp fsmcheck fsm2dot fsm-language-server fsmsim fsmfmt)
    if(TARGET ${program})
        install(FILES "${PROJECT_SOURCE_DIR}/completions/${program}"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
    endif()
endforeach()

# Meson's counterparts of fsm2cpp_generate and fsm2cpp_add_path_tests, which a Meson project
# names by this path or copies.
# Not a program of its own: Meson runs a script found as a .py file with its own Python, so the
# package needs no Python of its own.
install(FILES "${PROJECT_SOURCE_DIR}/examples/meson_project/fsm2cpp_generate.py"
    "${PROJECT_SOURCE_DIR}/examples/meson_project/fsm2cpp_path_tests.py"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/fsm2cpp/meson")

# The playground's site, when scripts/playground.sh has built it into this build tree
# (build/playground/): a static page that needs nothing else. Its files are data, none a program.
install(DIRECTORY "${PROJECT_BINARY_DIR}/playground/"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/fsm2cpp/playground"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    OPTIONAL)
