# The web build (preset web): the libraries scripts/web-deps built for WebAssembly, under the
# names the engine's CMakeLists use for Debian's packages, and the flags every target shares.
# Without threads by default (BREVMOOR_THREADS off): the page runs on any host and in a WebView.
set(BREVMOOR_WEB_PREFIX "${BREVMOOR_WEB_DEPS_DIR}/prefix")
if(NOT EXISTS "${BREVMOOR_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "${BREVMOOR_WEB_PREFIX} lacks the libraries: run scripts/web-deps")
endif()
if(BREVMOOR_THREADS)
  message(FATAL_ERROR "the web build runs without threads: configure it with -DBREVMOOR_THREADS=OFF")
endif()

# Coroutines come from libc++ 13's experimental header (engine/core/async/Coroutine.h), which clang
# calls deprecated; awaiting a child Routine is a tail call, and exceptions cross co_await.
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
# Only those tail calls: clang 14 gives a struct passed by value a copy in the caller's frame and
# frees that frame before a return_call, so the callee reads a copy its own frame may overwrite
# (World::Resolve(Handle) saw a stale handle). The coroutines' musttail calls stay.
add_compile_options(-fno-optimize-sibling-calls)
# The download is the budget on a phone: built for size (the frame time is in bench/README.md).
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG")
endforeach()
add_link_options(-fwasm-exceptions -mtail-call -sALLOW_MEMORY_GROWTH=1)

function(brevmoor_web_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${ARG_LIBS})
    list(APPEND libs "${BREVMOOR_WEB_PREFIX}/lib/lib${l}.a")
  endforeach()
  target_link_libraries(${name} INTERFACE ${libs} ${ARG_LINK})
  set(includes)
  foreach(i ${ARG_INCLUDES})
    list(APPEND includes "${BREVMOOR_WEB_PREFIX}/include${i}")
  endforeach()
  target_include_directories(${name} SYSTEM INTERFACE ${includes})
endfunction()

brevmoor_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES / /SDL2)
brevmoor_web_library(PkgConfig::SDL2_TTF LIBS SDL2_ttf freetype INCLUDES / /SDL2 LINK PkgConfig::SDL2)
# GL is the browser's WebGL 2 (engine/render/Gl.h); OpenAL is Emscripten's, over Web Audio.
brevmoor_web_library(PkgConfig::EPOXY LINK -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
brevmoor_web_library(PkgConfig::OPENAL LINK -lopenal)
brevmoor_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES /bullet)
# Ogg Vorbis through the reference decoder, as natively: a damaged file is refused, never a crash.
brevmoor_web_library(PkgConfig::VORBISFILE LIBS vorbisfile vorbis ogg INCLUDES /)
# libogg alone too: the clip loader reads an Ogg file's last page for its length.
brevmoor_web_library(PkgConfig::OGG LIBS ogg INCLUDES /)
brevmoor_web_library(stb LIBS stb INCLUDES /stb)
brevmoor_web_library(nlohmann_json::nlohmann_json INCLUDES /)
brevmoor_web_library(glm::glm INCLUDES /)
set(GLM_TARGET glm::glm)
# fmt and date as natively, from Debian's headers (scripts/web-deps links their folders).
include(cmake/FmtDate.cmake)
brevmoor_web_library(GTest::gtest LIBS gtest INCLUDES /)
brevmoor_web_library(GTest::gmock LIBS gmock INCLUDES / LINK GTest::gtest)
include(GoogleTest)
# No -pthread: Threads::Threads is empty here, so nothing turns shared memory on.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The asset folder's build steps run on this machine: the font step with Debian's Python, and the
# sound synthesizer built natively (brevmoor_sounds below).
find_file(DEJAVU_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(BREVMOOR_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# Programs that run under Node (the tests, brevmoor_node) read and write this machine's files.
set(BREVMOOR_WEB_NODE_LINK_OPTIONS -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
# Tests link without wasm-opt's passes (-O0 at link time; compiled at -O2 all the same): a few
# seconds each instead of tens, and they are run, not shipped.
# Their function names are kept, for Log::StackTrace.
set(BREVMOOR_WEB_TEST_LINK_OPTIONS ${BREVMOOR_WEB_NODE_LINK_OPTIONS} -O0 --profiling-funcs)
# The command line's tests run brevmoor_node through this wrapper, as they run the native binary.
set(BREVMOOR_WEB_CLI ${CMAKE_BINARY_DIR}/bin/brevmoor-node)
list(JOIN BREVMOOR_NODE_FLAGS " " node_flags)
file(CONFIGURE OUTPUT ${BREVMOOR_WEB_CLI} CONTENT "#!/bin/sh
exec ${BREVMOOR_NODE} ${node_flags} ${CMAKE_BINARY_DIR}/bin/brevmoor_node.js \"$@\"
")
file(CHMOD ${BREVMOOR_WEB_CLI} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The sound synthesizer runs at build time, so it is built for this machine, on its own.
include(ExternalProject)
ExternalProject_Add(brevmoor_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host-tools
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBREVMOOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host-tools/brevmoor_soundgen)
set(sound_stamp ${CMAKE_BINARY_DIR}/host-tools/sounds.stamp)
set(BREVMOOR_SOUNDS_STAMP ${sound_stamp})
add_custom_command(OUTPUT ${sound_stamp}
  COMMAND ${CMAKE_BINARY_DIR}/host-tools/brevmoor_soundgen ${CMAKE_BINARY_DIR}/assets/sounds
  COMMAND ${CMAKE_COMMAND} -E touch ${sound_stamp}
  DEPENDS ${CMAKE_BINARY_DIR}/host-tools/brevmoor_soundgen ${PROJECT_SOURCE_DIR}/tools/soundgen/Synth.cpp
  COMMENT "Synthesizing the game's sounds")
add_custom_target(brevmoor_sounds DEPENDS ${sound_stamp})
add_dependencies(brevmoor_sounds brevmoor_host_tools)
