#pragma once
// SandboxAttachment: a sandbox SDK's place on one World's frame, kept in that World's slot
// (World::Context). Its stage hook lets the SDK deliver its due events and advance its overlay once
// per frame, before the main-thread queue is drained, also while the World is paused. It goes with
// its World, or earlier when its SDK leaves that World or is destroyed; either way its destruction
// detaches the SDK, so an SDK never reaches a World that is gone. Made by SandboxSdk only.
// Main thread only.
#include "engine/core/World.h"

namespace Engine::Ads {

class SandboxSdk;

class SandboxAttachment {
public:
    SandboxAttachment(World& world, SandboxSdk& sdk);
    ~SandboxAttachment();
    SandboxAttachment(const SandboxAttachment&) = delete;
    SandboxAttachment& operator=(const SandboxAttachment&) = delete;

    SandboxSdk& sdk() const { return sdk_; }
    World& world() const { return world_; }
    /// The attachment on `world`, or nullptr.
    static SandboxAttachment* For(const World& world) { return world.FindContext<SandboxAttachment>(); }

private:
    World& world_;
    SandboxSdk& sdk_;
    World::HookId hook_ = 0;
};

}  // namespace Engine::Ads
