#pragma once
// SandboxOverlay: what the sandbox interstitial looks like. A full-screen overlay Canvas above
// every other canvas (kSortOrder), built from the UI components in the persistent scene when an
// ad shows and destroyed when it closes: a dark backdrop that takes every tap, the ad's picture,
// an "Advertisement" label, and a close button that appears once the SDK says so. While it is
// open the cursor is held free (Input::HoldCursorFree), so a locked mouse can click it.
// Main thread only. It draws and takes taps; the SDK owns the ad's clock and decides when it ends.
#include <functional>
#include <string>

#include "engine/core/Ref.h"

namespace Engine {
class World;
class SceneObject;
}  // namespace Engine

namespace Engine::Ads {

class SandboxOverlay {
public:
    static constexpr int kSortOrder = 32767;
    static constexpr const char* kRootName = "SandboxInterstitial";
    static constexpr const char* kLabel = "Advertisement";

    /// `onCloseTapped` runs on the main thread when the player taps the close button.
    explicit SandboxOverlay(std::function<void()> onCloseTapped);

    /// Builds the overlay in `world`'s persistent scene (a second Open while open does nothing).
    void Open(World& world);
    void SetCloseButtonVisible(bool visible);
    /// Destroys the overlay's objects, those still there: while its World is torn down they are
    /// gone already. Call it before that World is freed (the SDK's attachment sees to it).
    void Close();

    bool isOpen() const { return world_ != nullptr; }
    World* world() const { return world_; }
    /// The overlay's root object while open (nullptr otherwise).
    SceneObject* root() const;

private:
    SceneObject* Resolve(const ObjectRef& ref) const;

    std::function<void()> onCloseTapped_;
    World* world_ = nullptr;
    ObjectRef root_;
    ObjectRef closeButton_;
};

}  // namespace Engine::Ads
