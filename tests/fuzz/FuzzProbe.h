#pragma once
// A component with a field of every kind a scene file can set and a callable method for every kind
// of argument, so the fuzz targets reach each codec and each argument conversion of the registry.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneCall.h"

namespace Engine {
template <class T>
class ClassBuilder;
}

class FuzzProbe : public Engine::Component {
public:
    float speed = 1.f;
    int count = 0;
    long long big = 0;
    unsigned char small = 0;
    double precise = 0.0;
    bool flag = false;
    std::string text;
    Engine::Vec3 offset{0.f};
    Engine::Vec2 size{0.f};
    Engine::Color tint{1.f};
    std::vector<int> numbers;
    std::vector<std::string> words;
    std::map<std::string, float> table;
    Engine::ObjectRef target;
    Engine::ComponentRef<FuzzProbe> partner;
    std::vector<Engine::ComponentRef<Engine::Component>> others;
    Engine::SceneCallList onUse;

    // Calls store their argument: the probe must not overflow itself however often it is called.
    void Use(int n) { count = n; }
    void Grow(long long n) { big = n; }
    void Scale(float f) { speed = f; }
    void Say(std::string s) { text = std::move(s); }
    void Toggle(bool b) { flag = b; }
    void Ping() { flag = !flag; }

    /// Runs the scene-wired calls, so their targets and arguments are used as a button would.
    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<FuzzProbe>& c);
};

/// Registers FuzzProbe for scene files (the targets that load scenes call it at start).
void RegisterFuzzProbe();
