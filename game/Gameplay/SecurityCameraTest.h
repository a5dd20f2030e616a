#pragma once
// Starts or stops the security-camera montage on request, or once a second after its first frame.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
template <class T>
class ClassBuilder;
}

namespace Brevmoor::Gameplay {

class SecurityCameraSystem;

class SecurityCameraTest : public Engine::Component {
public:
    // Test Settings
    Engine::ComponentRef<SecurityCameraSystem> cameraSystem;
    bool autoTestOnStart = false;

    void TestCameraSystem();
    void ForceStopCameraSystem();

    /// Finds the montage when none is set; with autoTestOnStart, tests it one second later.
    void onFirstFrame() override;

    static void Describe(Engine::ClassBuilder<SecurityCameraTest>& c);
};

}  // namespace Brevmoor::Gameplay
