#pragma once
// The build's asset folder for tests: $BREVMOOR_ASSETS, else the "assets" folder next to the
// test binary's bin/ (CTest does not always pass the variable through).
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Engine::TestAssets {

inline std::string Dir() {
    if (const char* env = std::getenv("BREVMOOR_ASSETS"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("assets") : (exe.parent_path().parent_path() / "assets").string();
}

inline std::string FontPath() {
    std::string p = Dir() + "/fonts/DejaVuSans.ttf";
    return std::filesystem::exists(p) ? p : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace Engine::TestAssets
