#pragma once
// Components the io tests build scenes from. Each Recorder appends "<label>.<hook>" to a shared
// journal, so a test can compare the order of hooks across objects and scenes.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneCall.h"

namespace IoTest {

std::vector<std::string>& Journal();

class Recorder : public Engine::Component {
public:
    std::string label = "r";
    float speed = 1.5f;
    int count = 0;
    Engine::Vec3 offset{0.f};
    Engine::ComponentRef<Recorder> partner;
    Engine::ComponentRef<Engine::Component> anyPartner;
    Engine::ObjectRef target;
    std::vector<Engine::ObjectRef> targets;
    Engine::SceneCallList onHit;
    int hits = 0;
    std::string lastArg;

    void Hit() { ++hits; }
    void SetLabel(std::string s) { lastArg = s; }
    void SetCount(int n) { count = n; }
    int HitCount() const { return hits; }
    void onCreated() override { Journal().push_back(label + ".onCreated"); }
    void onEnabled() override { Journal().push_back(label + ".onEnabled"); }
    void onFirstFrame() override { Journal().push_back(label + ".onFirstFrame"); }
    void onDisabled() override { Journal().push_back(label + ".onDisabled"); }
    void onDestroyed() override { Journal().push_back(label + ".onDestroyed"); }

    static void Describe(Engine::ClassBuilder<Recorder>& c) {
        c.Field("label", &Recorder::label).Former("oldLabel");
        c.Field("speed", &Recorder::speed);
        c.Field("count", &Recorder::count);
        c.Field("offset", &Recorder::offset);
        c.Field("partner", &Recorder::partner);
        c.Field("anyPartner", &Recorder::anyPartner);
        c.Field("target", &Recorder::target);
        c.Field("targets", &Recorder::targets);
        c.Field("onHit", &Recorder::onHit);
        c.State("hits", &Recorder::hits);
        c.Method("Hit", &Recorder::Hit);
        c.Method("SetLabel", &Recorder::SetLabel);
        c.Method("SetCount", &Recorder::SetCount);
        c.Method("HitCount", &Recorder::HitCount);
    }
};

/// Calls a scene load from inside a hook, to show it is carried out at the end of the frame.
class Loader : public Engine::Component {
public:
    std::string scene;
    bool requested = false;
    void onFrame() override;
    static void Describe(Engine::ClassBuilder<Loader>& c) { c.Field("scene", &Loader::scene); }
};

}  // namespace IoTest
