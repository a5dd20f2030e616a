// libFuzzer target: any bytes given to the scene loader end in a scene or in errors, never a crash,
// a hang or a leak. Built with clang (see CMakeLists.txt); `make test` runs it for a few seconds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"

namespace {
class FuzzProbe : public Engine::Component {
public:
    float speed = 1.f;
    int count = 0;
    bool flag = false;
    std::string text;
    Engine::Vec3 offset{0.f};
    Engine::Color tint{1.f};
    std::vector<int> numbers;
    std::map<std::string, float> table;
    Engine::ObjectRef target;
    Engine::ComponentRef<FuzzProbe> partner;
    std::vector<Engine::ComponentRef<Engine::Component>> others;
    Engine::SceneCallList onUse;
    void Use(int n) { count += n; }
    static void Describe(Engine::ClassBuilder<FuzzProbe>& c) {
        c.Field("speed", &FuzzProbe::speed).Former("velocity");
        c.Field("count", &FuzzProbe::count);
        c.Field("flag", &FuzzProbe::flag);
        c.Field("text", &FuzzProbe::text);
        c.Field("offset", &FuzzProbe::offset);
        c.Field("tint", &FuzzProbe::tint);
        c.Field("numbers", &FuzzProbe::numbers);
        c.Field("table", &FuzzProbe::table);
        c.Field("target", &FuzzProbe::target);
        c.Field("partner", &FuzzProbe::partner);
        c.Field("others", &FuzzProbe::others);
        c.Field("onUse", &FuzzProbe::onUse);
        c.Method("Use", &FuzzProbe::Use);
    }
};
}  // namespace

BREVMOOR_COMPONENT(FuzzProbe);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    Engine::World world;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = Engine::BuildSceneFromText(world, text, "fuzz.json", "Fuzz", -1);
    if (result.ok()) {
        world.ActivateScene(*result.scene);
        world.Step(1.f / 60);
    } else {
        for (auto& e : result.errors)
            (void)e.ToString();
    }
    return 0;
}
