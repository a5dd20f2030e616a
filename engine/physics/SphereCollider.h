#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    /// The radius grows with the largest axis of the object's scale.
    ShapeDesc WorldShape() const override;

    static void Describe(ClassBuilder<SphereCollider>& c);

private:
    float radius_ = 0.5f;
};

}  // namespace Engine
