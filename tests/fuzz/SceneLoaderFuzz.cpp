// Scene files: any bytes end in a scene or in errors, never a crash, a hang, a leak or undefined
// behaviour. A scene that loads is activated, stepped through its first frames (the probe runs its
// scene-wired calls there) and dumped as the input scripts' `dump` does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/io/InputScriptPlayer.h"
#include "engine/io/SceneFile.h"
#include "tests/fuzz/FuzzProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    Engine::World world;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = Engine::BuildSceneFromText(world, text, "fuzz.json", "Fuzz", -1);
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
