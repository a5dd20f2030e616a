#pragma once
// FadeGroup: a group alpha for its object and everything below it. Alphas multiply down the
// hierarchy; interactable off on any group above disables buttons and dropdowns below;
// blocksInput off on any group above hides the elements below from pointer hits.
#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

namespace Engine {

class FadeGroup : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksInput = true;

    void SetAlpha(float a) { alpha = a < 0.f ? 0.f : (a > 1.f ? 1.f : a); }
    void SetInteractable(bool on) { interactable = on; }
    void SetBlocksInput(bool on) { blocksInput = on; }

    /// Product of the alphas of enabled groups on this object and every ancestor.
    static float EffectiveAlpha(const SceneObject& object);
    /// False when an enabled group on the object or above has interactable off.
    static bool GroupsAllowInteraction(const SceneObject& object);
    /// False when an enabled group on the object or above has blocksInput off.
    static bool GroupsBlockInput(const SceneObject& object);

    static void Describe(ClassBuilder<FadeGroup>& c);
};

}  // namespace Engine
