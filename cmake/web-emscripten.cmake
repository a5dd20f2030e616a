# The web build's toolchain: Debian's Emscripten, with the libraries scripts/web-deps built from
# Debian's source packages (build/web-deps/prefix) and emcc's configuration made there (Node's
# shared modules found, a writable cache of the system libraries). `make web` runs the script first.
get_filename_component(_brevmoor_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(BREVMOOR_WEB_DEPS_DIR "${_brevmoor_root}/build/web-deps" CACHE PATH "scripts/web-deps' folder")
if(NOT EXISTS "${BREVMOOR_WEB_DEPS_DIR}/emscripten.config")
  message(FATAL_ERROR "${BREVMOOR_WEB_DEPS_DIR} has no libraries yet: run `make web` (or scripts/web-deps)")
endif()
set(ENV{EM_CONFIG} "${BREVMOOR_WEB_DEPS_DIR}/emscripten.config")
set(ENV{EM_CACHE} "${BREVMOOR_WEB_DEPS_DIR}/emscripten-cache")
set(ENV{NODE_PATH} "/usr/share/nodejs")
# The same environment for every compile and link, whoever runs the build.
set(_brevmoor_em_env env "EM_CONFIG=$ENV{EM_CONFIG}" "EM_CACHE=$ENV{EM_CACHE}" "NODE_PATH=$ENV{NODE_PATH}")
set(BREVMOOR_EM_ENV ${_brevmoor_em_env} CACHE INTERNAL "emcc's environment, for build steps")
set(CMAKE_C_COMPILER_LAUNCHER ${_brevmoor_em_env})
set(CMAKE_CXX_COMPILER_LAUNCHER ${_brevmoor_em_env})
set(CMAKE_C_LINKER_LAUNCHER ${_brevmoor_em_env})
set(CMAKE_CXX_LINKER_LAUNCHER ${_brevmoor_em_env})
# Node 20's fetch cannot read a file path: the tests run with it off. The game's wasm makes tail
# calls, which Node 18 (Debian 12's) runs only when asked; Node 20 has them on.
find_program(BREVMOOR_NODE node REQUIRED)
set(_brevmoor_node_flags --no-experimental-fetch --stack-size=8192)
execute_process(COMMAND ${BREVMOOR_NODE} --version OUTPUT_VARIABLE _brevmoor_node_version
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(_brevmoor_node_version MATCHES "^v([0-9]+)\\." AND CMAKE_MATCH_1 LESS 20)
  list(APPEND _brevmoor_node_flags --experimental-wasm-return_call)
endif()
set(BREVMOOR_NODE_FLAGS ${_brevmoor_node_flags} CACHE INTERNAL "Node's flags for the build's wasm")
set(CMAKE_CROSSCOMPILING_EMULATOR "${BREVMOOR_NODE};${_brevmoor_node_flags}" CACHE STRING "" FORCE)

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH "${BREVMOOR_WEB_DEPS_DIR}/prefix")
