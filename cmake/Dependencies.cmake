# Every dependency comes from Debian's packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(glm REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(benchmark QUIET)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# Ogg Vorbis is decoded by the reference decoder, which refuses damaged files (stb_vorbis crashes
# on some).
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
# Its container layer, read directly to learn a clip's length without decoding it.
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)

# Debian ships stb compiled: headers in /usr/include/stb, the code in libstb (PNG read and write).
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(stb INTERFACE)
target_include_directories(stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(stb INTERFACE ${STB_LIBRARY})

include(cmake/FmtDate.cmake)

if(TARGET glm::glm)
  set(GLM_TARGET glm::glm)
else()
  set(GLM_TARGET glm)
endif()

# The UI font's source, and the Python of the build-time font step: Debian's interpreter, where
# the fonttools package lives (a python3 of one's own, earlier on PATH, usually lacks it).
if(NOT CMAKE_CROSSCOMPILING)
  find_file(DEJAVU_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED)
  find_program(BREVMOOR_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT BREVMOOR_FONT_PYTHON)
    find_program(BREVMOOR_FONT_PYTHON python3 REQUIRED)
  endif()
  execute_process(COMMAND ${BREVMOOR_FONT_PYTHON} -c "import fontTools.subset"
    RESULT_VARIABLE font_tools_missing OUTPUT_QUIET ERROR_QUIET)
  if(font_tools_missing)
    message(FATAL_ERROR "${BREVMOOR_FONT_PYTHON} has no fontTools: run scripts/install-deps (Debian's fonttools)")
  endif()
endif()

# libbacktrace, from GCC's own package: development builds name a stack trace's functions from the
# debug sections or the symbol table, so programs need not export their symbols. Static builds
# (what ships, 60 KB more with it) give module and offset.
set(BREVMOOR_BACKTRACE "")
if(BREVMOOR_SHARED AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
    OUTPUT_VARIABLE backtrace_lib OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${backtrace_lib}" AND EXISTS "${backtrace_lib}")
    set(BREVMOOR_BACKTRACE ${backtrace_lib})
  endif()
endif()
