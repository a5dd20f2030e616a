#pragma once
// A keyframed clip: linear curves of local position and local rotation (Euler degrees) for the
// animated object or a child path, and events that call a registered method by name.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneCall.h"

namespace Engine {

struct AnimationKey {
    float time = 0.f;
    Vec3 value{0.f};
};

struct AnimationCurve {
    enum class Property { LocalPosition, LocalRotation };
    std::string path;  // "" is the animated object itself; else "Child/Grandchild"
    Property property = Property::LocalPosition;
    std::vector<AnimationKey> keys;  // by time, at least one

    /// Linear between keys, held before the first and after the last.
    Vec3 Evaluate(float time) const;
};

struct AnimationEvent {
    float time = 0.f;
    std::string call;  // a registered method of a component on the animated object
    CallArg arg;
};

struct AnimationClip {
    float length = 0.f;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // by time
};

}  // namespace Engine
