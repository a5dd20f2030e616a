#pragma once
// The build's asset folder for tests, and the font in it.
#include <filesystem>
#include <string>

#include "tests/TestPaths.h"

namespace Engine::TestAssets {

inline std::string Dir() {
    return Tests::AssetsDir();
}

inline std::string FontPath() {
    std::string p = Dir() + "/fonts/DejaVuSans.ttf";
    return std::filesystem::exists(p) ? p : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace Engine::TestAssets
