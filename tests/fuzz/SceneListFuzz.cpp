// The scene list: any bytes in assets/scenes.json give a list or logged errors, both where the
// game reads it (SceneManager) and where `brevmoor validate` checks it. The private asset folder
// holds the shipped scenes' names as files, and a link that leads out of it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Validate.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {
std::string MakeAssetFolder() {
    namespace fs = std::filesystem;
    fs::path root = fs::path(FuzzFolder::Path()) / "assets";
    fs::create_directories(root / "scenes");
    fs::create_directories(fs::path(FuzzFolder::Path()) / "elsewhere");
    for (const char* name : {"Boot.json", "MainMenu.json", "Game.json"})
        FuzzFolder::Write("assets/scenes/" + std::string(name), "{}");
    FuzzFolder::Write("elsewhere/Out.json", "{}");
    fs::create_directory_symlink("../elsewhere", root / "outside");
    return root.string();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = [] {
        Engine::Log::SetEchoToStderr(false);
        std::string r = MakeAssetFolder();
        Engine::AssetFolder::SetRoot(r);
        return r;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string list = FuzzFolder::Write("assets/scenes.json", text);

    Engine::World world;
    Engine::SceneManager scenes(world);
    if (scenes.LoadSceneList()) {
        for (int i = 0; i < Engine::SceneManager::sceneCount(); ++i) {
            std::string name = Engine::SceneNameFromPath(Engine::SceneManager::GetScenePathByBuildIndex(i));
            (void)Engine::SceneManager::GetBuildIndexByName(name);
        }
    }
    std::ostringstream report;
    (void)Engine::ValidateFiles({list}, report);
    return 0;
}
