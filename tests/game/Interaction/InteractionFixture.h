#pragma once
// Pieces the interaction tests share: an interactable that records what it is asked, static item
// colliders, a collector volume on a kinematic body, and a recorder of target-changed events.
// Worlds step one fixed physics step per frame (0.02 s), so trigger hooks follow every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Gameplay/Checkpoint.h"
#include "game/Interaction/DetectionCollector.h"
#include "game/Interaction/IInteractable.h"
#include "game/Interaction/PlayerInteractor.h"
#include "game/UI/TaskSystem.h"

namespace InteractionTest {

using Brevmoor::Interaction::DetectionCollector;
using Brevmoor::Interaction::IInteractable;
using Brevmoor::Interaction::PlayerInteractor;

constexpr float kStep = 0.02f;

/// An interactable that counts the calls it gets and who made them.
class Probe : public Engine::Component, public IInteractable {
public:
    std::string promptText = "Probe";
    int interactions = 0;
    PlayerInteractor* lastInteractor = nullptr;
    std::string Prompt() const override { return promptText; }
    void Interact(PlayerInteractor* interactor) override {
        ++interactions;
        lastInteractor = interactor;
    }
};

/// The object name of an interactable, "none" for none.
inline std::string NameOf(IInteractable* target) {
    Engine::Component* c = IInteractable::ComponentOf(target);
    return c ? c->object().name() : "none";
}

/// Every target an event announced, by object name.
struct TargetLog {
    std::vector<std::string> seen;
    Engine::Subscription subscription;
    void Follow(Engine::Event<IInteractable*>& event) {
        subscription = event.Subscribe([this](IInteractable* t) { seen.push_back(NameOf(t)); });
    }
};

/// A static box at a world position.
inline Engine::BoxCollider& Box(Engine::World& w, const std::string& name, Engine::Vec3 pos,
                                Engine::Vec3 size = Engine::Vec3(0.4f), bool trigger = false) {
    auto& o = w.CreateObject(name);
    o.transform().SetPosition(pos);
    auto* box = o.AddComponent<Engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return *box;
}

/// A static item collider tagged for the ray, carrying a Probe.
inline Probe& Item(Engine::World& w, const std::string& name, Engine::Vec3 pos,
                   Engine::Vec3 size = Engine::Vec3(0.4f)) {
    auto& box = Box(w, name, pos, size);
    box.object().SetTag("Pickupitem");
    return *box.object().AddComponent<Probe>();
}

/// A collector at the origin facing +z, in a 20-unit trigger cube on a kinematic body so that
/// static item colliders pair with it. Built inactive, so fields can be set before it starts.
inline DetectionCollector& Collector(Engine::World& w, bool start = true) {
    auto& o = w.CreateObject("Collector");
    o.SetActive(false);
    auto* body = o.AddComponent<Engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* volume = o.AddComponent<Engine::BoxCollider>();
    volume->SetSize(Engine::Vec3(20.f));
    volume->SetIsTrigger(true);
    auto* collector = o.AddComponent<DetectionCollector>();
    if (start) o.SetActive(true);
    return *collector;
}

/// A World with a task line and a checkpoint "next" whose activation sets the task "Task of next"
/// at once (there is no monologue display), stepped past its first frame.
struct StoryRig {
    Engine::World world;
    Engine::LogCapture log;
    Brevmoor::UI::TaskSystem* tasks = nullptr;
    Brevmoor::Gameplay::Checkpoint* next = nullptr;

    StoryRig() {
        Engine::Log::SetEchoToStderr(false);
        tasks = world.CreateObject("Tasks").AddComponent<Brevmoor::UI::TaskSystem>();
        auto& o = world.CreateObject("Next");
        o.SetActive(false);
        next = o.AddComponent<Brevmoor::Gameplay::Checkpoint>();
        next->checkpointId = "next";
        next->hasTask = true;
        next->taskText = "Task of next";
        next->monologueText = "";
        o.SetActive(true);
        world.Step(kStep);
    }
};

/// Steps whole frames of one fixed step each.
inline void Frames(Engine::World& w, int n) {
    for (int i = 0; i < n; ++i)
        w.Step(kStep);
}

}  // namespace InteractionTest
