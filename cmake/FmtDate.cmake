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
