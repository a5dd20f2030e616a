#include "game/Register.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentCheck.h"
#include "game/Gameplay/AdvancedObjectActivator.h"
#include "game/Gameplay/Checkpoint.h"
#include "game/Gameplay/CheckpointManager.h"
#include "game/Gameplay/ControlEnabler.h"
#include "game/Gameplay/DelayedObjectActivator.h"
#include "game/Gameplay/DreamSequence.h"
#include "game/Gameplay/FinalSequence.h"
#include "game/Gameplay/GameReset.h"
#include "game/Gameplay/HideSequence.h"
#include "game/Gameplay/MeetSequence.h"
#include "game/Gameplay/ObjectActivator.h"
#include "game/Gameplay/SecurityCameraSystem.h"
#include "game/Gameplay/SecurityCameraTest.h"
#include "game/Gameplay/StorySave.h"

namespace Brevmoor {

void RegisterGameplay() {
    Engine::Registry::Add<Gameplay::AdvancedObjectActivator>();
    Engine::Registry::Add<Gameplay::Checkpoint>();
    Engine::Registry::Add<Gameplay::CheckpointManager>();
    Engine::Registry::Add<Gameplay::ControlEnabler>();
    Engine::Registry::Add<Gameplay::DelayedObjectActivator>();
    Engine::Registry::Add<::DreamSequence>();
    Engine::Registry::Add<Gameplay::FinalSequence>();
    Engine::Registry::Add<Gameplay::GameReset>();
    Engine::Registry::Add<Gameplay::HideSequence>();
    Engine::Registry::Add<Gameplay::MeetSequence>();
    Engine::Registry::Add<Gameplay::ObjectActivator>();
    Engine::Registry::Add<Gameplay::SecurityCameraSystem>();
    Engine::Registry::Add<Gameplay::SecurityCameraTest>();
    Engine::Registry::Add<Gameplay::StorySave>();
    Engine::ComponentCheck::Register<Gameplay::StorySave>(&Gameplay::StorySave::Check);
    // Activation is object by object in hierarchy order: a reset found only when its own object's
    // turn comes would be too late for a singleton placed above it, which would already have met
    // the old instance and removed itself, leaving the scene without one.
    Engine::World::AddSceneActivationListener(&Gameplay::GameReset::ResetBeforeSceneStarts);
}

}  // namespace Brevmoor
