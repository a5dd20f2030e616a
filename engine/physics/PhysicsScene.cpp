#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <memory>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {

glm::vec3 gDefaultGravity{0.f, -9.81f, 0.f};

Pose TransformPose(const Transform& t) {
    return {t.position(), t.rotation()};
}

// Calls f(Collider&) for every collider on `t`'s object and below it.
template <class F>
void ForEachColliderBelow(const Transform& t, F&& f) {
    for (Collider* c : t.object().GetComponents<Collider>())
        f(*c);
    for (int i = 0; i < t.childCount(); ++i)
        ForEachColliderBelow(*t.GetChild(i), f);
}

}  // namespace

PhysicsScene& PhysicsScene::Get(World& world) {
    return world.Context<PhysicsScene>();
}

PhysicsScene* PhysicsScene::Find(const World& world) {
    return world.FindContext<PhysicsScene>();
}

glm::vec3 PhysicsScene::DefaultGravity() {
    return gDefaultGravity;
}
void PhysicsScene::SetDefaultGravity(const glm::vec3& g) {
    gDefaultGravity = g;
}

PhysicsScene::PhysicsScene(World& world) : world_(&world) {
    // The default is read just this once; changing it later does not reach this scene.
    physics_.SetGravity(gDefaultGravity);
    hook_ = world.AddStageHook(
        FrameStage::PhysicsStep, [this] { Step(world_->fixedDeltaTime()); }, StageOrder::kPhysics);
}

PhysicsScene::~PhysicsScene() {
    // The hook captured this, so it must be gone before the object is.
    world_->RemoveStageHook(hook_);
}

// ---------------------------------------------------------------- membership

BodyId PhysicsScene::OwnerOf(const Collider& c, const Rigidbody* skip) const {
    // Walks from the collider's own object up through its parents, so the nearest simulated body
    // wins. A Rigidbody whose body_ is empty is passed over, as is skip, which RemoveBody uses
    // while the leaving body still has its id.
    for (const SceneObject* o = &c.object(); o;) {
        for (Rigidbody* rb : o->GetComponents<Rigidbody>())
            if (rb != skip && rb->body_) return rb->body_;
        Transform* parent = o->transform().parent();
        o = parent ? &parent->object() : nullptr;
    }
    return {};
}

void PhysicsScene::AddCollider(Collider& c) {
    if (c.scene_) return;
    c.scene_ = this;
    c.shape_ = physics_.AddShape(c.WorldShape(), c.isTrigger_, c.WorldPose(), OwnerOf(c, nullptr), &c);
    colliders_.Add(&c);
}

void PhysicsScene::RemoveCollider(Collider& c) {
    if (c.scene_ != this) return;
    physics_.RemoveShape(c.shape_);
    c.shape_ = {};
    c.scene_ = nullptr;
    colliders_.Remove(&c);
}

void PhysicsScene::AddBody(Rigidbody& rb) {
    if (rb.scene_) return;
    rb.scene_ = this;
    rb.written_ = TransformPose(rb.transform());
    rb.body_ = physics_.AddBody(rb.settings(), rb.written_, &rb);
    rb.awake_ = true;
    bodies_.Add(&rb);
    // Colliders already simulated below this object now belong to the nearest body.
    ForEachColliderBelow(rb.transform(), [&](Collider& c) {
        if (c.scene_ == this) physics_.SetShapeBody(c.shape_, OwnerOf(c, nullptr));
    });
}

void PhysicsScene::RemoveBody(Rigidbody& rb) {
    if (rb.scene_ != this) return;
    BodyId body = rb.body_;
    physics_.BodyShapes(body, bodyShapes_);
    // Parts with another body above them go to it; the rest stay as static colliders, which
    // RemoveBody makes of them.
    for (ShapeId shape : bodyShapes_) {
        auto& c = *static_cast<Collider*>(physics_.FindShape(shape)->user);
        if (BodyId owner = OwnerOf(c, &rb)) physics_.SetShapeBody(shape, owner);
    }
    physics_.RemoveBody(body);
    rb.body_ = {};
    rb.scene_ = nullptr;
    rb.movePosition_.reset();
    rb.moveRotation_.reset();
    bodies_.Remove(&rb);
}

// ---------------------------------------------------------------- step

void PhysicsScene::SyncIn() {
    bodies_.ForEach([&](Rigidbody* rb) {
        BodySettings s = rb->settings();
        if (!(s == physics_.FindBody(rb->body_)->settings)) physics_.SetBodySettings(rb->body_, s);
        // Code moved or turned the transform since the last step: the body follows it, and a
        // pending move starts from there (so a turn made while moving is kept). A move asked for
        // before that write is dropped: the latest write wins.
        if (!rb->PositionMovePending()) rb->movePosition_.reset();
        if (!rb->RotationMovePending()) rb->moveRotation_.reset();
        Pose t = TransformPose(rb->transform());
        if (!(t == rb->written_)) {
            physics_.TeleportBody(rb->body_, t);
            rb->written_ = t;
        }
    });
    colliders_.ForEach([&](Collider* c) {
        const ShapeInfo& shape = *physics_.FindShape(c->shape_);
        ShapeDesc d = c->WorldShape();
        if (!(d == shape.desc) || c->isTrigger_ != shape.trigger)
            physics_.UpdateShape(c->shape_, d, c->isTrigger_);
        Pose p = c->WorldPose();
        if (!(p == shape.world)) physics_.SetShapePose(c->shape_, p);
    });
}

void PhysicsScene::ApplyMoves() {
    // Dynamic bodies first, so their sweeps meet kinematic ones where they stand before the step.
    for (bool kinematic : {false, true}) {
        bodies_.ForEach([&](Rigidbody* rb) {
            if (!rb->movePosition_ && !rb->moveRotation_) return;
            if (physics_.FindBody(rb->body_)->settings.isKinematic != kinematic) return;
            const Pose& from = rb->written_;  // the transform's pose, already in the physics world
            Pose target{rb->movePosition_.value_or(from.position), rb->moveRotation_.value_or(from.rotation)};
            physics_.MoveBody(rb->body_, target);
            rb->movePosition_.reset();
            rb->moveRotation_.reset();
            rb->moved_ = true;
        });
    }
}

void PhysicsScene::WriteBack() {
    bodies_.ForEach([&](Rigidbody* rb) {
        // A body asleep since before this step has not moved; one that fell asleep in it may have.
        const bool awake = physics_.IsAwake(rb->body_);
        const bool moved = rb->isKinematic_ ? rb->moved_ : awake || rb->awake_;
        rb->awake_ = awake;
        rb->moved_ = false;
        if (!moved) return;
        Pose p = physics_.BodyPose(rb->body_);
        rb->transform().SetPositionAndRotation(p.position, p.rotation);
        rb->written_ = TransformPose(rb->transform());
        // Its parts follow it (triggers with any turn of their own object, such as a camera's
        // pitch) before the pairs are judged.
        physics_.FollowBody(rb->body_, rb->written_,
                            [](void* user) { return static_cast<Collider*>(user)->WorldPose(); });
    });
}

// The order matters: pairs are judged on the poses WriteBack has refreshed, and Dispatch comes
// last because its handlers may move, disable or destroy what the earlier stages walk over.
void PhysicsScene::Step(float dt) {
    SyncIn();
    ApplyMoves();
    physics_.Simulate(dt);
    WriteBack();
    physics_.UpdateTriggerPairs();
    Dispatch();
}

void PhysicsScene::Dispatch() {
    // A copy, so handlers that change the physics world do not disturb the list being walked.
    dispatching_ = physics_.events();
    std::vector<ComponentRef<Component>> targets;
    auto collect = [&](const SceneObject& o) {
        for (auto& comp : o.components())
            targets.emplace_back(comp.get());
    };
    // Delivers to the enabled components of `self`'s object and, when another object owns its
    // body, of that one too; false once either side is gone.
    auto deliver = [&](TriggerPhase phase, ShapeId selfId, ShapeId otherId) {
        const ShapeInfo* self = physics_.FindShape(selfId);
        const ShapeInfo* other = physics_.FindShape(otherId);
        if (!self || !other) return false;
        auto* selfCollider = static_cast<Collider*>(self->user);
        auto* otherCollider = static_cast<Collider*>(other->user);
        // All receivers are gathered before the first handler runs, as a handler may add or remove
        // components. The shape ids are looked up again before each call; a collider disabled and
        // enabled again has a new id, so its old pair ends too.
        targets.clear();
        collect(selfCollider->object());
        if (const BodyInfo* body = physics_.FindBody(self->body)) {
            const SceneObject& owner = static_cast<Rigidbody*>(body->user)->object();
            if (&owner != &selfCollider->object()) collect(owner);
        }
        for (auto& ref : targets) {
            // A handler may disable or destroy either collider: the pair then ends here.
            if (!physics_.FindShape(selfId) || !physics_.FindShape(otherId)) return false;
            Component* target = ref.get();
            if (!target || !target->isActiveAndEnabled()) continue;
            switch (phase) {
                case TriggerPhase::Enter:
                    target->onZoneEnter(*otherCollider);
                    break;
                case TriggerPhase::Stay:
                    target->onZoneStay(*otherCollider);
                    break;
                case TriggerPhase::Exit:
                    target->onZoneExit(*otherCollider);
                    break;
            }
        }
        return physics_.FindShape(selfId) && physics_.FindShape(otherId);
    };
    // Both sides hear of the event, the second only if the first side's handlers left both shapes
    // in place.
    for (const TriggerEvent& e : dispatching_)
        if (deliver(e.phase, e.a, e.b)) deliver(e.phase, e.b, e.a);
}

}  // namespace Engine
