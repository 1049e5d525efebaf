# The Debian package: `cpack -G DEB` in the build tree packs everything that `cmake --install`
# puts in place (the programs, the man pages, the editor files and the CMake package) under /usr.
if(NOT PROJECT_IS_TOP_LEVEL)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fsm2cpp)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${FSM2CPP_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compiler from finite state machine descriptions to C++")
# CPack puts the summary above this text and indents each line as the control file wants.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "fsm2cpp reads a description of a finite state machine, with its states, super"
    "states, events and actions, and writes a C++ header and implementation file"
    "that implement the machine with the State pattern. fsm2dot draws the same"
    "description as a Graphviz graph."
    ""
    "The package also holds a CMake package: find_package(fsm2cpp) gives the"
    "function fsm2cpp_generate, which runs fsm2cpp at build time.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # fsm2cpp_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ runtime libraries that the programs link. dpkg-shlibdeps finds them with the
# versions the build needs; without it, the package names alone.
find_program(FSM2CPP_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(FSM2CPP_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
# fsm2cpp_generate needs CMake 3.25; fsm2dot's graphs are drawn by Graphviz.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake (>= 3.25), graphviz")

include(CPack)
