#pragma once
// Where a test finds the project: the source folder and the build's asset folder, fixed when the
// test program is built.
#include <string>

namespace Tests {

inline std::string SourceDir() {
    return BREVMOOR_TEST_SOURCE_DIR;
}
inline std::string AssetsDir() {
    return BREVMOOR_TEST_ASSETS_DIR;
}

}  // namespace Tests
