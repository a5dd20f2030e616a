#include "game/Gameplay/SecurityCameraTest.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/Gameplay/SecurityCameraSystem.h"

namespace Brevmoor::Gameplay {

void SecurityCameraTest::Describe(Engine::ClassBuilder<SecurityCameraTest>& c) {
    c.Field("cameraSystem", &SecurityCameraTest::cameraSystem);
    c.Field("autoTestOnStart", &SecurityCameraTest::autoTestOnStart);
    c.Method("TestCameraSystem", &SecurityCameraTest::TestCameraSystem);
    c.Method("ForceStopCameraSystem", &SecurityCameraTest::ForceStopCameraSystem);
}

void SecurityCameraTest::onFirstFrame() {
    // A reference set beforehand is kept. The search covers active objects only, so a montage on
    // an inactive one stays unfound and TestCameraSystem logs an error.
    if (!cameraSystem) cameraSystem = world().FindFirst<SecurityCameraSystem>(Engine::Include::ActiveOnly);
    if (autoTestOnStart) Invoke(&SecurityCameraTest::TestCameraSystem, 1.f);
}

void SecurityCameraTest::TestCameraSystem() {
    auto* system = cameraSystem.get();
    if (!system) {
        Engine::Log::Error("SecurityCameraSystem not found!");
        return;
    }
    Engine::Log::Info("Testing security camera system...");
    // Ignored while a montage is already playing, for example one that started when its own object
    // was switched on.
    system->StartCameraSystem();
}

void SecurityCameraTest::ForceStopCameraSystem() {
    auto* system = cameraSystem.get();
    // Returns quietly, unlike the test call: without a system there is nothing to stop.
    if (!system) return;
    Engine::Log::Info("Force stopping security camera system...");
    system->ForceStopCameraSystem();
}

}  // namespace Brevmoor::Gameplay
