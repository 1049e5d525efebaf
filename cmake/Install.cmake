# Installation: the compiler into bin/, and a CMake package into lib/cmake/fsm2cpp/, so that a
# project's find_package(fsm2cpp) gives the imported program fsm2cpp::fsm2cpp and the function
# fsm2cpp_generate. Every install rule of the project belongs here.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FSM2CPP_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/fsm2cpp")

install(TARGETS fsm2cpp EXPORT fsm2cppTargets RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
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
