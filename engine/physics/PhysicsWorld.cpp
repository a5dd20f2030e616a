#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Broadphase categories. Pairs that can never matter (static against static, a kinematic body
// against the static world) are never formed, which keeps the pair cache small.
constexpr int kStatic = 1 << 0;
constexpr int kStaticTrigger = 1 << 1;
constexpr int kDynamic = 1 << 2;
constexpr int kKinematic = 1 << 3;
constexpr int kBodyTrigger = 1 << 4;
constexpr int kAll = kStatic | kStaticTrigger | kDynamic | kKinematic | kBodyTrigger;
constexpr int kTriggers = kStaticTrigger | kBodyTrigger;

// Bullet forms a pair only if each side's mask holds the other's group, so a change here must be
// made on both sides. Two kinematic bodies form no pair, for example, since kKinematic is missing
// from its own mask.
int MaskOf(int group) {
    switch (group) {
        case kStatic:
            return kDynamic | kBodyTrigger;
        case kStaticTrigger:
            return kDynamic | kKinematic | kBodyTrigger;
        case kDynamic:
            return kAll;
        case kKinematic:
            return kStaticTrigger | kDynamic | kBodyTrigger;
        default:
            return kAll;
    }
}

// Stored as each object's user index and read before its user pointer is cast, because that
// pointer is a Shape for one tag and a Body for the other.
constexpr int kShapeTag = 1;
constexpr int kBodyTag = 2;
// Caps the default infinite ray distance, which would otherwise give an end point that is not
// finite.
constexpr float kMaxRayLength = 1e5f;
constexpr float kFriction = 0.6f;

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btTransform ToBt(const Pose& p) {
    return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                       ToBt(p.position));
}
Pose ToPose(const btTransform& t) {
    btQuaternion q = t.getRotation();
    return {ToGlm(t.getOrigin()), glm::quat(q.w(), q.x(), q.y(), q.z())};
}

btCollisionShape* MakeShape(const ShapeDesc& d) {
    constexpr float kMin = 1e-4f;
    switch (d.kind) {
        case ShapeKind::Sphere:
            return new btSphereShape(std::max(d.radius, kMin));
        case ShapeKind::Capsule: {
            float r = std::max(d.radius, kMin);
            return new btCapsuleShape(r, std::max(d.height - 2.f * r, 0.f));
        }
        case ShapeKind::Box:
        default: {
            glm::vec3 half = glm::max(glm::abs(d.size) * 0.5f, glm::vec3(kMin));
            auto* box = new btBoxShape(ToBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            // The default margin would swallow a thin box (a wall panel, a floor slab).
            if (smallest < 2.f * box->getMargin()) box->setMargin(smallest * 0.5f);
            return box;
        }
    }
}

// Ghosts never take part in the solver; their overlaps are tested on demand after the step, so
// the step itself skips the narrow phase for them.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Collects which parts of `body` really touch the other object.
struct PartContacts : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* body;
    std::vector<int> parts;
    explicit PartContacts(const btCollisionObject* b) : body(b) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper*, int, int index1) override {
        // Bullet also reports points that are close but still apart; a positive distance is a gap.
        if (cp.getDistance() > 0.f) return 0;
        // Bullet may pass the two objects in either order, so the body's side has to be looked up
        // before its child index is taken.
        int part = w0->getCollisionObject() == body ? index0 : index1;
        // A negative index names no child and is counted as the first part.
        if (part < 0) part = 0;
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
        return 0;
    }
};

// Enough when both sides are a single shape, where no part needs naming.
struct AnyContact : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0.f) touching = true;
        return 0;
    }
};

PhysicsShape* ShapeOfHit(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
    if (o->getUserIndex() == kShapeTag) return static_cast<PhysicsShape*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    auto* body = static_cast<PhysicsBody*>(o->getUserPointer());
    int part = info ? info->m_triangleIndex : 0;
    if (part < 0 || part >= int(body->solids.size())) return nullptr;
    return body->solids[part];
}

struct NearestRay : btCollisionWorld::RayResultCallback {
    bool hitTriggers;
    const std::function<bool(const PhysicsShape&)>& accept;
    PhysicsShape* best = nullptr;
    glm::vec3 normal{0.f};

    NearestRay(bool triggers, const std::function<bool(const PhysicsShape&)>& a)
        : hitTriggers(triggers), accept(a) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return hitTriggers || !(proxy->m_collisionFilterGroup & kTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        PhysicsShape* s = ShapeOfHit(r.m_collisionObject, r.m_localShapeInfo);
        // A hit at the very start means the ray begins inside the shape: not a hit.
        if (!s || r.m_hitFraction <= 0.f) return m_closestHitFraction;
        if (s->trigger && !hitTriggers) return m_closestHitFraction;
        if (accept && !accept(*s)) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = s;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            normal = ToGlm(n.fuzzyZero() ? n : n.normalized());
        }
        return m_closestHitFraction;
    }
};

float DampingFor(float drag) {
    // Written this way round so that NaN also means no damping.
    if (!(drag > 0.f)) return 0.f;
    // Bullet scales velocity by (1 - d)^dt; match v *= 1 / (1 + drag * dt) at the fixed step.
    float perStep = 1.f / (1.f + drag * PhysicsWorld::kFixedStep);
    // Solves (1 - d)^step = perStep for d. If the step were 0.02 s, drag 1 would give perStep
    // 0.9804, and 0.9804^50 is about 0.37, so d is about 0.63.
    return std::clamp(1.f - std::pow(perStep, 1.f / PhysicsWorld::kFixedStep), 0.f, 1.f);
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    config_ = new btDefaultCollisionConfiguration();
    dispatcher_ = new Dispatcher(config_);
    broadphase_ = new btDbvtBroadphase();
    solver_ = new btSequentialImpulseConstraintSolver();
    world_ = new btDiscreteDynamicsWorld(dispatcher_, broadphase_, solver_, config_);
    ghostCallback_ = new btGhostPairCallback();
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback_);
    world_->setGravity(ToBt(gravity_));
    // Static objects are refreshed by hand when they move; only bodies are updated every step.
    world_->setForceUpdateAllAabbs(false);
    emptyShape_ = new btEmptyShape();
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [id, s] : shapes_) {
        if (s->object) {
            world_->removeCollisionObject(s->object);
            delete s->object;
        }
    }
    for (PhysicsBody* b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->rb);
        delete b->rb;
        delete b->compound;
        delete b;
    }
    for (auto& [id, s] : shapes_) {
        delete s->btShape;
        delete s;
    }
    delete world_;
    delete ghostCallback_;
    delete solver_;
    delete broadphase_;
    delete dispatcher_;
    delete config_;
    delete emptyShape_;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (PhysicsBody* b : bodies_)
        RebuildBody(b);
}

// ---------------------------------------------------------------- bodies

PhysicsBody* PhysicsWorld::AddBody(const BodySettings& settings, const Pose& pose, void* user) {
    auto* b = new PhysicsBody;
    b->settings = settings;
    b->user = user;
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, emptyShape_);
    b->rb = new btRigidBody(info);
    b->rb->setWorldTransform(ToBt(pose));
    b->rb->setInterpolationWorldTransform(ToBt(pose));
    b->rb->setUserPointer(b);
    b->rb->setUserIndex(kBodyTag);
    bodies_.push_back(b);
    RebuildBody(b);
    return b;
}

void PhysicsWorld::RemoveBody(PhysicsBody* b) {
    if (!b) return;
    std::vector<PhysicsShape*> owned;
    for (auto& [id, s] : shapes_)
        if (s->body == b) owned.push_back(s);
    for (PhysicsShape* s : owned)
        Detach(s);
    for (PhysicsShape* s : owned) {
        s->body = nullptr;
        Attach(s);
    }
    if (b->inWorld) world_->removeRigidBody(b->rb);
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), b));
    delete b->rb;
    delete b->compound;
    delete b;
}

void PhysicsWorld::SetBodySettings(PhysicsBody* b, const BodySettings& settings) {
    b->settings = settings;
    RebuildBody(b);
}

void PhysicsWorld::RebuildBody(PhysicsBody* b) {
    btRigidBody* rb = b->rb;
    if (b->inWorld) world_->removeRigidBody(rb);
    b->inWorld = false;
    delete b->compound;
    b->compound = nullptr;

    btTransform bodyInv = rb->getWorldTransform().inverse();
    if (!b->solids.empty()) {
        b->compound = new btCompoundShape(true, int(b->solids.size()));
        for (size_t i = 0; i < b->solids.size(); ++i) {
            PhysicsShape* s = b->solids[i];
            s->childIndex = int(i);
            b->compound->addChildShape(bodyInv * ToBt(s->world), s->btShape);
        }
        rb->setCollisionShape(b->compound);
    } else {
        rb->setCollisionShape(emptyShape_);
    }

    const BodySettings& st = b->settings;
    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (st.isKinematic) {
        rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setMassProps(0.f, btVector3(0, 0, 0));
    } else {
        rb->setCollisionFlags(flags);
        float mass = std::max(st.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (b->compound)
            b->compound->calculateLocalInertia(mass, inertia);
        else
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
        rb->setMassProps(mass, inertia);
    }
    rb->updateInertiaTensor();
    rb->setAngularFactor(st.freezeRotation ? 0.f : 1.f);
    if (st.freezeRotation) rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(st.useGravity && !st.isKinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    rb->setDamping(DampingFor(st.drag), DampingFor(st.angularDrag));
    rb->setFriction(kFriction);
    rb->setRestitution(0.f);
    // Few bodies, and a sleeping one misses a floor taken away under it: keep them awake.
    rb->forceActivationState(DISABLE_DEACTIVATION);

    int group = st.isKinematic ? kKinematic : kDynamic;
    world_->addRigidBody(rb, group, MaskOf(group));
    b->inWorld = true;
}

Pose PhysicsWorld::BodyPose(const PhysicsBody* b) const {
    return ToPose(b->rb->getWorldTransform());
}

void PhysicsWorld::TeleportBody(PhysicsBody* b, const Pose& pose) {
    btTransform t = ToBt(pose);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    b->rb->setCenterOfMassTransform(t);
}

void PhysicsWorld::MoveBody(PhysicsBody* b, const Pose& pose) {
    // A kinematic body's velocity for this step is derived from where it was to where it is set.
    if (b->settings.isKinematic)
        b->rb->setWorldTransform(ToBt(pose));
    else
        TeleportBody(b, pose);
}

glm::vec3 PhysicsWorld::Velocity(const PhysicsBody* b) const {
    return ToGlm(b->rb->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(PhysicsBody* b, const glm::vec3& v) {
    if (b->settings.isKinematic) return;
    b->rb->setLinearVelocity(ToBt(v));
}

glm::vec3 PhysicsWorld::AngularVelocity(const PhysicsBody* b) const {
    return ToGlm(b->rb->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(PhysicsBody* b, const glm::vec3& w) {
    if (b->settings.isKinematic || b->settings.freezeRotation) return;
    b->rb->setAngularVelocity(ToBt(w));
}

void PhysicsWorld::AddForce(PhysicsBody* b, const glm::vec3& f, ForceMode mode) {
    if (b->settings.isKinematic) return;
    btRigidBody* rb = b->rb;
    switch (mode) {
        case ForceMode::Force:
            rb->applyCentralForce(ToBt(f));
            break;
        case ForceMode::Acceleration:
            rb->applyCentralForce(ToBt(f) / rb->getInvMass());
            break;
        case ForceMode::Impulse:
            rb->applyCentralImpulse(ToBt(f));
            break;
        case ForceMode::VelocityChange:
            rb->setLinearVelocity(rb->getLinearVelocity() + ToBt(f));
            break;
    }
}

// ---------------------------------------------------------------- shapes

PhysicsShape* PhysicsWorld::AddShape(const ShapeDesc& desc, bool trigger, const Pose& world,
                                     PhysicsBody* body, void* user) {
    auto* s = new PhysicsShape;
    s->id = nextId_++;
    s->desc = desc;
    s->trigger = trigger;
    s->user = user;
    s->body = body;
    s->world = world;
    s->btShape = MakeShape(desc);
    shapes_[s->id] = s;
    if (trigger) ghosts_.push_back(s);
    Attach(s);
    return s;
}

void PhysicsWorld::RemoveShape(PhysicsShape* s) {
    if (!s) return;
    DropPairsOf(s->id);
    Detach(s);
    if (s->trigger) ghosts_.erase(std::find(ghosts_.begin(), ghosts_.end(), s));
    shapes_.erase(s->id);
    delete s->btShape;
    delete s;
}

void PhysicsWorld::UpdateShape(PhysicsShape* s, const ShapeDesc& desc, bool trigger) {
    if (s->trigger != trigger) {
        // Whether it forms a trigger pair at all changes with the flag: start over.
        DropPairsOf(s->id);
        if (s->trigger)
            ghosts_.erase(std::find(ghosts_.begin(), ghosts_.end(), s));
        else
            ghosts_.push_back(s);
    }
    Detach(s);
    delete s->btShape;
    s->desc = desc;
    s->trigger = trigger;
    s->btShape = MakeShape(desc);
    Attach(s);
}

void PhysicsWorld::SetShapeBody(PhysicsShape* s, PhysicsBody* body) {
    if (s->body == body) return;
    Detach(s);
    s->body = body;
    Attach(s);
}

void PhysicsWorld::Detach(PhysicsShape* s) {
    if (s->object) {
        world_->removeCollisionObject(s->object);
        delete s->object;
        s->object = nullptr;
    }
    if (s->body && s->childIndex >= 0) {
        auto& solids = s->body->solids;
        solids.erase(std::find(solids.begin(), solids.end(), s));
        s->childIndex = -1;
        RebuildBody(s->body);
    }
}

void PhysicsWorld::Attach(PhysicsShape* s) {
    if (s->body && !s->trigger) {
        s->body->solids.push_back(s);
        RebuildBody(s->body);
        return;
    }
    btCollisionObject* o = s->trigger ? new btGhostObject() : new btCollisionObject();
    o->setCollisionShape(s->btShape);
    o->setWorldTransform(ToBt(s->world));
    o->setUserPointer(s);
    o->setUserIndex(kShapeTag);
    o->setFriction(kFriction);
    if (s->trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Not updated by the step; SetShapePose refreshes its bounds when it moves.
    o->forceActivationState(ISLAND_SLEEPING);
    s->object = o;
    int group = s->trigger ? (s->body ? kBodyTrigger : kStaticTrigger) : kStatic;
    world_->addCollisionObject(o, group, MaskOf(group));
}

void PhysicsWorld::SetShapePose(PhysicsShape* s, const Pose& world) {
    s->world = world;
    if (s->object) {
        s->object->setWorldTransform(ToBt(world));
        world_->updateSingleAabb(s->object);
    } else if (s->body && s->body->compound && s->childIndex >= 0) {
        btTransform local = s->body->rb->getWorldTransform().inverse() * ToBt(world);
        s->body->compound->updateChildTransform(s->childIndex, local, true);
    }
}

PhysicsShape* PhysicsWorld::FindShape(uint32_t id) const {
    auto it = shapes_.find(id);
    return it == shapes_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- step and pairs

void PhysicsWorld::Simulate(float dt) {
    if (dt > 0.f) world_->stepSimulation(dt, 0);
}

void PhysicsWorld::DropPairsOf(uint32_t id) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a == id || it->second.b == id)
            it = pairs_.erase(it);
        else
            ++it;
    }
}

void PhysicsWorld::TouchPair(uint32_t a, uint32_t b) {
    auto [it, added] = pairs_.try_emplace(PairKey(a, b), Pair{a, b, stepCount_});
    if (added) {
        events_.push_back({TriggerPhase::Enter, a, b});
    } else if (it->second.seen != stepCount_) {
        it->second.seen = stepCount_;
        events_.push_back({TriggerPhase::Stay, it->second.a, it->second.b});
    }
}

void PhysicsWorld::UpdateTriggerPairs() {
    ++stepCount_;
    events_.clear();
    world_->updateAabbs();
    world_->computeOverlappingPairs();

    for (PhysicsShape* g : ghosts_) {
        auto& overlaps = btGhostObject::upcast(g->object)->getOverlappingPairs();
        for (int i = 0; i < overlaps.size(); ++i) {
            btCollisionObject* o = overlaps[i];
            if (o->getUserIndex() == kBodyTag) {
                auto* body = static_cast<PhysicsBody*>(o->getUserPointer());
                if (body == g->body || body->solids.empty()) continue;
                PartContacts contacts(o);
                world_->contactPairTest(g->object, o, contacts);
                for (int part : contacts.parts)
                    if (part < int(body->solids.size())) TouchPair(g->id, body->solids[part]->id);
            } else if (o->getUserIndex() == kShapeTag) {
                auto* s = static_cast<PhysicsShape*>(o->getUserPointer());
                if (s->trigger && s->id < g->id) continue;  // met from the other ghost's side
                if (!g->body && !s->body) continue;
                if (g->body == s->body) continue;
                AnyContact contact;
                world_->contactPairTest(g->object, o, contact);
                if (contact.touching) TouchPair(g->id, s->id);
            }
        }
    }

    std::vector<std::pair<uint64_t, Pair>> ended;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.seen != stepCount_) {
            ended.emplace_back(it->first, it->second);
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(ended.begin(), ended.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [key, p] : ended)
        events_.push_back({TriggerPhase::Exit, p.a, p.b});
}

// ---------------------------------------------------------------- queries

std::optional<RayHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, bool hitTriggers,
                                            const std::function<bool(const PhysicsShape&)>& accept) {
    float len = glm::length(direction);
    if (!(len > 0.f) || !std::isfinite(len) || !(maxDistance > 0.f)) return std::nullopt;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return std::nullopt;
    float dist = std::min(maxDistance, kMaxRayLength);
    glm::vec3 dir = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
    NearestRay cb(hitTriggers, accept);
    world_->rayTest(from, to, cb);
    if (!cb.best) return std::nullopt;
    RayHit hit;
    hit.shape = cb.best;
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = cb.normal;
    return hit;
}

}  // namespace Engine
