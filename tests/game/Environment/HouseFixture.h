#pragma once
// A player collider on a kinematic body that walks by teleporting (one fixed step per frame, so
// real trigger hooks follow each move), and environment doors and windows built around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

namespace HouseTest {

constexpr float kStep = 0.02f;

inline Engine::AnimationClip Clip(float length) {
    Engine::AnimationClip c;
    c.length = length;
    return c;
}

/// Builds the player and the house into a World it does not own.
class HouseBuilder {
public:
    explicit HouseBuilder(Engine::World& w) : world(w) {
        player = &world.CreateObject("Player");
        player->SetTag("Player");
        player->transform().SetPosition(kOutside);
        // A capsule, as the game's player: a box on a body does not pair with a box trigger.
        auto* capsule = player->AddComponent<Engine::CapsuleCollider>();
        capsule->SetRadius(0.2f);
        capsule->SetHeight(1.f);
        auto* body = player->AddComponent<Engine::Rigidbody>();
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }

    /// Teleports the player and steps one frame, so the zone hooks of the move have run.
    void WalkTo(Engine::Vec3 position) {
        player->transform().SetPosition(position);
        world.Step(kStep);
    }
    void WalkOut() { WalkTo(kOutside); }

    /// A door object with its zone (a 4-unit box, not yet a trigger: the door makes it one), a
    /// leaf child with the blocking collider and, unless left out, an animation player with the
    /// named clips. Built inactive: `configure` runs before the door is created.
    template <class D, class Configure>
    D& Door(const std::string& name, Engine::Vec3 position, const std::vector<std::string>& clips,
            Configure configure) {
        auto& o = world.CreateObject(name);
        o.SetActive(false);
        o.transform().SetPosition(position);
        auto* zone = o.AddComponent<Engine::BoxCollider>();
        zone->SetSize(Engine::Vec3(4.f));
        auto& leaf = world.CreateObject("Leaf", &o.transform());
        auto* blocker = leaf.AddComponent<Engine::BoxCollider>();
        blocker->SetSize({1.f, 2.f, 0.1f});
        if (!clips.empty()) {
            auto* animation = o.AddComponent<Engine::Animation>();
            animation->playAutomatically = false;
            for (const auto& clip : clips)
                animation->AddClip(clip, Clip(1.f));
        }
        auto* door = o.AddComponent<D>();
        configure(*door, *zone, *blocker);
        o.SetActive(true);
        return *door;
    }

    Engine::World& world;
    Engine::SceneObject* player = nullptr;
    static constexpr Engine::Vec3 kOutside{0.f, 0.f, -50.f};
};

/// Owns the World a HouseRig builds into; a base so it is made before the builder.
struct QuietWorld {
    QuietWorld() { Engine::Log::SetEchoToStderr(false); }
    Engine::World ownWorld;
};

/// A World of its own with a captured log, and the builder on it.
class HouseRig : private QuietWorld, public HouseBuilder {
public:
    HouseRig() : HouseBuilder(ownWorld) {}
    Engine::LogCapture log;
};

}  // namespace HouseTest
