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

# Debian ships stb compiled: headers in /usr/include/stb, the code in libstb (PNG read and write).
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(stb INTERFACE)
target_include_directories(stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(stb INTERFACE ${STB_LIBRARY})

# fmt builds the log lines and date reads date-and-time text, both header-only: nothing to link,
# no copy per architecture, and the same on every platform the game builds for. The definitions
# hold for every file of the project alike (one definition of fmt's functions). Nothing the game
# writes is a 128-bit integer or a long double, nor takes the locale's digit grouping: those
# writers stay out of the binary (the download budget), and fmt never reads the C++ locale.
set(BREVMOOR_FMT_DEFINITIONS FMT_HEADER_ONLY FMT_USE_INT128=0 FMT_USE_LONG_DOUBLE=0
  "FMT_STATIC_THOUSANDS_SEPARATOR=','")
set(BREVMOOR_DATE_DEFINITIONS ONLY_C_LOCALE=1)
find_path(FMT_INCLUDE_DIR fmt/format.h REQUIRED)
add_library(brevmoor_fmt INTERFACE)
target_include_directories(brevmoor_fmt SYSTEM INTERFACE ${FMT_INCLUDE_DIR})
target_compile_definitions(brevmoor_fmt INTERFACE ${BREVMOOR_FMT_DEFINITIONS})
find_path(DATE_INCLUDE_DIR date/date.h REQUIRED)
add_library(brevmoor_date INTERFACE)
target_include_directories(brevmoor_date SYSTEM INTERFACE ${DATE_INCLUDE_DIR})
# The C locale's reading and writing, whatever the player's locale.
target_compile_definitions(brevmoor_date INTERFACE ${BREVMOOR_DATE_DEFINITIONS})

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
