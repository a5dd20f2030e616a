#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    /// Full extents in local units.
    const Vec3& size() const { return size_; }
    void SetSize(const Vec3& s);
    ShapeDesc WorldShape() const override;

    static void Describe(ClassBuilder<BoxCollider>& c);

private:
    Vec3 size_{1.f};
};

}  // namespace Engine
