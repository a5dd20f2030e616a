// Input scripts: any bytes parse into events and per-line errors, never a crash. The events are
// then played into a World holding a probe (object "probe", child "/Probe/Hand"), so `call` passes
// its argument through the registry's conversions and `dump` looks objects up; keys, touches,
// clicks and screenshots have no handler here and are only counted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "tests/fuzz/FuzzProbe.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterFuzzProbe();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::InputScript script = Engine::InputScript::Parse(text, "fuzz.txt");
    for (auto& e : script.errors)
        (void)e.size();
    if (script.events.empty()) return 0;

    Engine::World world;
    auto& probe = world.CreateObject("Probe");
    probe.SetId("probe");
    probe.AddComponent<FuzzProbe>();
    world.CreateObject("Hand", &probe.transform());
    Engine::InputScriptPlayer player(world, std::move(script));
    // Ten seconds of game time at most: scripts that wait longer end here.
    for (int frame = 0; frame < 30 && !player.finished() && !world.quitRequested(); ++frame)
        world.Step(1.f / 3);
    return 0;
}
