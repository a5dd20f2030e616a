# Helpers shared by every CMakeLists.txt of the project.

# brevmoor_library(<name> <folder> [DEPS <libs...>] [PRIVATE_DEPS <libs...>]): one library of every
# .cpp below <folder>, shared or static as BREVMOOR_SHARED says (the top CMakeLists.txt).
function(brevmoor_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(BREVMOOR_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# brevmoor_register_source(<target> <calls...>): a source that defines Tests::RegisterForProgram(),
# calling each named function (Engine::RegisterUi, Tests::RegisterIoTestClasses...) in order: what
# the program registers at start (tests/TestMain.cpp calls it).
function(brevmoor_register_source target)
  set(declarations "")
  set(calls "")
  foreach(fn ${ARGN})
    string(REGEX MATCH "^(.*)::([A-Za-z0-9_]+)$" matched ${fn})
    if(NOT matched)
      message(FATAL_ERROR "${target}: REGISTER takes qualified function names, not '${fn}'")
    endif()
    string(APPEND declarations "namespace ${CMAKE_MATCH_1} {\nvoid ${CMAKE_MATCH_2}();\n}\n")
    string(APPEND calls "    ${fn}();\n")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_register.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT "// Made by brevmoor_test (cmake/Brevmoor.cmake): what ${target} registers at start.
${declarations}namespace Tests {
void RegisterForProgram() {
${calls}}
}  // namespace Tests
")
  target_sources(${target} PRIVATE ${out})
endfunction()

# brevmoor_test(<name> SOURCES <files...> [GAME] [REGISTER <functions...>] [LIBS <libs...>]
#               [SERIAL] [PREFIX <text>] [TIMEOUT <s>] [LABELS <labels...>]):
# a GoogleTest executable registered with CTest, one CTest entry per test case. It links the engine
# (and with GAME the game); its main calls the REGISTER functions in order before any test runs
# (with GAME, Engine::Register and Brevmoor::Register come first). SERIAL runs its cases with no
# other test beside them (a window that must keep the keyboard focus on a shared display). PREFIX
# goes before each case's CTest name, so a folder's tests are picked out by one -R.
function(brevmoor_test name)
  cmake_parse_arguments(ARG "SERIAL;GAME" "PREFIX;TIMEOUT" "SOURCES;LIBS;LABELS;REGISTER" ${ARGN})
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
  if(BREVMOOR_SHARED)
    # Where a stack trace finds the engine's and the game's functions (their libraries).
    target_compile_definitions(${name} PRIVATE BREVMOOR_SHARED_LIBS)
  endif()
  set(register ${ARG_REGISTER})
  if(ARG_GAME)
    target_link_libraries(${name} PRIVATE brevmoor_game)
    list(PREPEND register Engine::Register Brevmoor::Register)
  endif()
  brevmoor_register_source(${name} ${register})
  target_link_libraries(${name} PRIVATE brevmoor_engine ${ARG_LIBS} GTest::gtest GTest::gmock)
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
