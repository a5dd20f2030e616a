/*
 * Ties an SDK to one World's frame: construction hooks OnFrame into it, and destruction removes
 * the hook before reporting the detachment.
 */
#include "engine/ads/SandboxAttachment.h"

#include "engine/ads/SandboxSdk.h"

namespace Engine::Ads {

SandboxAttachment::SandboxAttachment(World& world, SandboxSdk& sdk) : world_(world), sdk_(sdk) {
    hook_ = world_.AddStageHook(
        FrameStage::BeforeMainQueue, [this] { sdk_.OnFrame(world_); }, StageOrder::kAdsSdk, true);
}

SandboxAttachment::~SandboxAttachment() {
    world_.RemoveStageHook(hook_);
    sdk_.Detached(world_);
}

}  // namespace Engine::Ads
