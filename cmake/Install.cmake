# Installation: the compiler into bin/, and a CMake package into lib/cmake/fsm2cpp/, so that a
# project's find_package(fsm2cpp) gives the imported program fsm2cpp::fsm2cpp and the function
# fsm2cpp_generate. Every install rule of the project belongs here.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FSM2CPP_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/fsm2cpp")

install(TARGETS fsm2cpp EXPORT fsm2cppTargets RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS fsm2dot RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
foreach(program IN ITEMS fsmcheck fsm-language-server)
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
    "${CMAKE_CURRENT_LIST_DIR}/Fsm2cppRun.cmake"
    DESTINATION "${FSM2CPP_INSTALL_CMAKEDIR}")

# The man page of each program, compressed as Debian keeps them (man reads them either
# way), and the editor files, for users to enable from where they are installed.
find_program(FSM2CPP_GZIP gzip)
set(FSM2CPP_MAN_PAGES "")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/man")
foreach(page IN ITEMS fsm2cpp.1 fsm2dot.1 fsmcheck.1 fsm-language-server.1)
    set(source "${PROJECT_SOURCE_DIR}/man/${page}")
    if(NOT EXISTS "${source}")
        continue()
    endif()
    if(FSM2CPP_GZIP)
        set(compressed "${PROJECT_BINARY_DIR}/man/${page}.gz")
        add_custom_command(OUTPUT "${compressed}"
            COMMAND "${FSM2CPP_GZIP}" -9 -n -c "${source}" > "${compressed}"
            DEPENDS "${source}"
            COMMENT "Compressing ${page}"
            VERBATIM)
        list(APPEND FSM2CPP_MAN_PAGES "${compressed}")
    else()
        list(APPEND FSM2CPP_MAN_PAGES "${source}")
    endif()
endforeach()
add_custom_target(fsm2cpp_man_pages ALL DEPENDS ${FSM2CPP_MAN_PAGES})
install(FILES ${FSM2CPP_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/editors/"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/fsm2cpp/editors")
