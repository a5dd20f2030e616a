/*
 * Both queries go back to the owning object on each call, so no result is kept here to go stale.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UiRect.h"

namespace Engine {

UiRect* Graphic::rect() const {
    return object().GetComponent<UiRect>();
}

float Graphic::EffectiveAlpha() const {
    return color.a * FadeGroup::EffectiveAlpha(object());
}

}  // namespace Engine
