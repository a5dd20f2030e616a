#pragma once
// An axis-aligned box in world space, as colliders report their extent.
#include "engine/core/Math.h"

namespace Engine {

struct Bounds {
    Vec3 center{0.f};
    Vec3 extents{0.f};  // half the size

    Vec3 size() const { return extents * 2.f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    bool Contains(const Vec3& p) const { return glm::all(glm::lessThanEqual(glm::abs(p - center), extents)); }
    bool Intersects(const Bounds& o) const {
        return glm::all(glm::lessThanEqual(glm::abs(o.center - center), extents + o.extents));
    }
};

}  // namespace Engine
