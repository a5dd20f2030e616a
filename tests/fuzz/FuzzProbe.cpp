#include "tests/fuzz/FuzzProbe.h"

#include "engine/core/Reflect.h"

void FuzzProbe::onFirstFrame() {
    Engine::InvokeSceneCalls(onUse);
}

void FuzzProbe::Describe(Engine::ClassBuilder<FuzzProbe>& c) {
    // The one field here with a former name, so input can reach that path of the registry too.
    c.Field("speed", &FuzzProbe::speed).Former("velocity");
    c.Field("count", &FuzzProbe::count);
    c.Field("big", &FuzzProbe::big);
    c.Field("small", &FuzzProbe::small);
    c.Field("precise", &FuzzProbe::precise);
    c.Field("flag", &FuzzProbe::flag);
    c.Field("text", &FuzzProbe::text);
    c.Field("offset", &FuzzProbe::offset);
    c.Field("size", &FuzzProbe::size);
    c.Field("tint", &FuzzProbe::tint);
    c.Field("numbers", &FuzzProbe::numbers);
    c.Field("words", &FuzzProbe::words);
    c.Field("table", &FuzzProbe::table);
    c.Field("target", &FuzzProbe::target);
    c.Field("partner", &FuzzProbe::partner);
    c.Field("others", &FuzzProbe::others);
    c.Field("onUse", &FuzzProbe::onUse);
    c.Method("Use", &FuzzProbe::Use);
    c.Method("Grow", &FuzzProbe::Grow);
    c.Method("Scale", &FuzzProbe::Scale);
    c.Method("Say", &FuzzProbe::Say);
    c.Method("Toggle", &FuzzProbe::Toggle);
    c.Method("Ping", &FuzzProbe::Ping);
}

void RegisterFuzzProbe() {
    Engine::Registry::Add<FuzzProbe>();
}
