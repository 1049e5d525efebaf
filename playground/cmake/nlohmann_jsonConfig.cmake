# Debian's nlohmann JSON library for the WebAssembly build: its headers alone, through a folder
# that holds nothing else, since /usr/include's C library headers are not emscripten's.
# scripts/playground.sh passes -Dnlohmann_json_DIR=playground/cmake when it configures.
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_fsm2cpp_json_headers ${CMAKE_BINARY_DIR}/nlohmann-json-headers)
  file(MAKE_DIRECTORY ${_fsm2cpp_json_headers})
  file(CREATE_LINK /usr/include/nlohmann ${_fsm2cpp_json_headers}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${_fsm2cpp_json_headers})
endif()
