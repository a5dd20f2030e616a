#pragma once
// Collider: the shape of an object for contacts, triggers and ray casts. A collider on an object
// or descendant of a Rigidbody (with no other Rigidbody in between) belongs to that body: it moves
// with it and counts as the body's in trigger pairs (its zone hooks reach the body's object too).
// Without one it is static: it follows its transform but pushes nothing. Takes part only while
// enabled and active in the hierarchy.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/Shapes.h"

namespace Engine {

class Rigidbody;
class PhysicsScene;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    /// Offset of the shape's centre in the object's local space.
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& c);
    /// World-space box around the shape, from the current transform.
    Bounds bounds() const;
    /// The body this collider belongs to, or nullptr for a static collider (or a disabled one).
    Rigidbody* attachedRigidbody() const;

    /// Dimensions with the object's scale applied.
    virtual ShapeDesc WorldShape() const = 0;
    /// The shape's pose in world space (centre and rotation).
    Pose WorldPose() const;

    void onEnabled() override;
    void onDisabled() override;

protected:
    template <class T>
    static void DescribeCommon(ClassBuilder<T>& c) {
        c.Field("isTrigger", &T::isTrigger_);
        c.Field("center", &T::center_);
    }
    /// Pushes a changed shape to the physics world at once.
    void ShapeChanged();

    bool isTrigger_ = false;
    Vec3 center_{0.f};

private:
    friend class PhysicsScene;
    ShapeId shape_;
    PhysicsScene* scene_ = nullptr;
    int scenePlace_ = -1;  // place in the scene's collider list
};

}  // namespace Engine
