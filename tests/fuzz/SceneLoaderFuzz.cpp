// Scene files: any bytes end in a scene or in errors, never a crash, a hang, a leak or undefined
// behaviour. A scene that loads is activated, stepped through its first frames (the probe runs its
// scene-wired calls there) and dumped as the input scripts' `dump` does. The input may carry part
// files after the scene, each after a line "%%part": the first is scenes/parts/A.json, the next
// scenes/parts/B.json, and so on; the scene is also loaded in the background's two phases.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/Register.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/scene/SceneFile.h"
#include "tests/fuzz/FuzzProbe.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterFuzzProbe();
    Engine::RegisterAnim();  // clips with animation events in scene files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    Engine::World world;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kMark = "\n%%part\n";
    std::map<std::string, std::string> parts;
    size_t end = input.find(kMark);
    std::string_view text = input.substr(0, end);
    for (char name = 'A'; end != std::string_view::npos && name <= 'Z'; ++name) {
        size_t from = end + kMark.size();
        end = input.find(kMark, from);
        parts["scenes/parts/" + std::string(1, name) + ".json"] = std::string(input.substr(from, end - from));
    }
    Engine::ScenePartReader reader = [&parts](const std::string& path,
                                              std::string* why) -> std::optional<std::string> {
        if (auto it = parts.find(path); it != parts.end()) return it->second;
        *why = "not found: " + path;
        return std::nullopt;
    };
    {
        Engine::World later;
        Engine::Scene& scene = later.CreateScene("Later", -1, false);
        Engine::SceneBuilder builder(later, scene, Engine::ParseSceneText(text, "fuzz.json", reader), false);
        builder.Finish();
        for (auto& e : builder.errors())
            (void)e.ToString();
    }
    auto result = Engine::BuildSceneFromText(world, text, "fuzz.json", "Fuzz", -1, reader);
    if (!result.ok()) {
        for (auto& e : result.errors)
            (void)e.ToString();
        return 0;
    }
    world.ActivateScene(*result.scene);
    world.Step(1.f / 60);
    world.Step(1.f / 60);
    for (auto* root : result.scene->roots())
        (void)Engine::DumpObject(*root);
    for (auto* probe : world.FindAll<FuzzProbe>(Engine::Include::Inactive))
        (void)Engine::DumpObject(probe->object());
    return 0;
}
