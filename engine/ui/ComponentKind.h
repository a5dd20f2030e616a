#pragma once
// Internal to the UI: what a component is to layout and hit testing, found once per class. The
// layout and hit-test passes ask this for every component of every element, and dynamic_cast
// there cost more than the rest of the pass.
#include <cstdint>

#include "engine/core/SceneObject.h"

namespace Engine::UiKind {

enum : uint8_t {
    kRect = 1,
    kCanvas = 2,
    kFadeGroup = 4,
    kGraphic = 8,
    kPointerHandler = 16,  // press, drag, release or click
};

uint8_t Of(const Component& c);

/// The first live component of the kind on the object; T must be the kind's class (or a base).
template <class T>
T* First(const SceneObject& o, uint8_t kind) {
    for (auto& c : o.components())
        if (!c->destroyed() && (Of(*c) & kind)) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace Engine::UiKind
