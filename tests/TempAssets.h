#pragma once
// A throw-away asset folder for one test, made current while it lives.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/AssetFolder.h"

namespace IoTest {

class TempAssets {
public:
    TempAssets() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "brevmoor-io-XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        previous_ = Engine::AssetFolder::Root();
        Engine::AssetFolder::SetRoot(root_);
    }
    ~TempAssets() {
        Engine::AssetFolder::SetRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& relative, const std::string& text) const {
        auto path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_, previous_;
};

}  // namespace IoTest
