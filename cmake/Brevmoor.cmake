# Helpers shared by every CMakeLists.txt of the project.
set_property(GLOBAL PROPERTY BREVMOOR_ENGINE_MODULES_P "")
set(BREVMOOR_ENGINE_MODULES "" CACHE INTERNAL "")

# brevmoor_engine_module(<name> DEPS <libs...>): a static library of the .cpp files of the
# calling folder; <name> becomes engine_<name>.
function(brevmoor_engine_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A folder whose code is not written yet still links.
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(engine_${name} STATIC ${srcs})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(engine_${name} PUBLIC ${ARG_DEPS} Threads::Threads nlohmann_json::nlohmann_json ${GLM_TARGET}
    brevmoor_fmt)
  set(BREVMOOR_ENGINE_MODULES ${BREVMOOR_ENGINE_MODULES} engine_${name} CACHE INTERNAL "")
endfunction()

# A game folder: every .cpp below it; depends on the whole engine and on the other game folders
# through brevmoor_game.
function(brevmoor_game_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC brevmoor_engine)
  target_link_libraries(brevmoor_game INTERFACE ${name})
  # The game's components run a few hooks a frame each; built for size, they leave the download
  # budget to the engine's loops, which stay at -O2.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-Os>)
endfunction()

# Components register themselves from static initialisers, so executables take every object
# of the static libraries they use, not only the referenced ones.
function(brevmoor_link target)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        # CMake refuses a library linked both whole and plain, so the whole copy goes by path.
        target_link_libraries(${target} PRIVATE -Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive)
        add_dependencies(${target} ${lib})
      endif()
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()

# brevmoor_test(<name> SOURCES <files...> LIBS <libs...> [SERIAL] [PREFIX <text>] [TIMEOUT <s>]):
# a GoogleTest executable registered with CTest, one CTest entry per test case. SERIAL runs its
# cases with no other test beside them (a window that must keep the keyboard focus on a shared
# display). PREFIX goes before each case's CTest name, so a folder's tests are picked out by one -R.
function(brevmoor_test name)
  cmake_parse_arguments(ARG "SERIAL" "PREFIX;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(sources)
  foreach(src ${ARG_SOURCES})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src} OR EXISTS ${src})
      list(APPEND sources ${src})
    else()
      message(WARNING "${name}: ${src} does not exist yet; left out")
    endif()
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE BREVMOOR_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BREVMOOR_TEST_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")
  brevmoor_link(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  # The test main sets the environment the CTest presets set, so a binary runs alike by hand.
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  # A cross build only compiles and links its tests: this machine cannot run them (the web build's
  # run under Node). Elsewhere a test may read the build's asset folder, so it is made first.
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE ${BREVMOOR_WEB_TEST_LINK_OPTIONS})
  endif()
  if(NOT CMAKE_CROSSCOMPILING OR EMSCRIPTEN)
    add_dependencies(${name} brevmoor_assets)
    # TIMEOUT: seconds for a test that outlasts `make test`'s default under the sanitizers.
    set(timeout)
    if(ARG_TIMEOUT)
      set(timeout TIMEOUT ${ARG_TIMEOUT})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARG_PREFIX}"
      PROPERTIES ${timeout} RUN_SERIAL ${serial} LABELS "${ARG_LABELS}")
  endif()
endfunction()
