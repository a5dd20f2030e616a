// The main of every test program. It gives the program the environment CTest's presets give it
// (the build's asset folder, the source folder, no sound device), so a test binary run by hand
// behaves as it does under CTest; a variable already set wins. The player's own data folder is
// never the one a test reads or writes: every test program gets a fresh one. Then it registers
// what the program's brevmoor_test lists (REGISTER, and with GAME the engine and the game).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/TestPaths.h"

namespace Tests {
/// Made for each program by brevmoor_test (cmake/Brevmoor.cmake).
void RegisterForProgram();
}  // namespace Tests

int main(int argc, char** argv) {
    setenv("BREVMOOR_SOURCE_DIR", BREVMOOR_TEST_SOURCE_DIR, 0);
    setenv("BREVMOOR_ASSETS", BREVMOOR_TEST_ASSETS_DIR, 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Tests::TempFolder dataHome("brevmoor-data-home");
    setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    Tests::RegisterForProgram();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
