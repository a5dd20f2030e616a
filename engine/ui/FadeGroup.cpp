#include "engine/ui/FadeGroup.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace Engine {

void FadeGroup::Describe(ClassBuilder<FadeGroup>& c) {
    c.Field("alpha", &FadeGroup::alpha);
    c.Field("interactable", &FadeGroup::interactable);
    c.Field("blocksInput", &FadeGroup::blocksInput);
    c.Method("SetAlpha", &FadeGroup::SetAlpha);
    c.Method("SetInteractable", &FadeGroup::SetInteractable);
    c.Method("SetBlocksInput", &FadeGroup::SetBlocksInput);
}

namespace {
template <class Fn>
void ForEachGroupUp(const SceneObject& object, Fn&& fn) {
    for (const SceneObject* o = &object; o;) {
        // Several groups on one object all count; a callback returning false ends the entire walk.
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<const FadeGroup*>(c.get()); g && g->enabled() && !g->destroyed())
                if (!fn(*g)) return;
        Transform* p = o->transform().parent();
        o = p ? &p->object() : nullptr;
    }
}
}  // namespace

float FadeGroup::EffectiveAlpha(const SceneObject& object) {
    float a = 1.f;
    ForEachGroupUp(object, [&](const FadeGroup& g) {
        // Clamped here as well because `alpha` can be written without SetAlpha. Groups at 0.5 and
        // 0.5 give 0.25.
        a *= std::clamp(g.alpha, 0.f, 1.f);
        return true;
    });
    return a;
}

bool FadeGroup::GroupsAllowInteraction(const SceneObject& object) {
    bool ok = true;
    // The assignment is also the return value, so the walk stops at the first group that says no.
    ForEachGroupUp(object, [&](const FadeGroup& g) { return ok = g.interactable; });
    return ok;
}

bool FadeGroup::GroupsBlockInput(const SceneObject& object) {
    bool ok = true;
    ForEachGroupUp(object, [&](const FadeGroup& g) { return ok = g.blocksInput; });
    return ok;
}

}  // namespace Engine
