/*
 * Reduces a component to a bit mask of UI roles: the dynamic_casts run when a thread first meets a
 * class, and later calls find the mask by a short scan over type addresses.
 */
#include "engine/ui/ComponentKind.h"

#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiRect.h"

namespace Engine::UiKind {

uint8_t Of(const Component& c) {
    // Few classes exist, so a short list keyed by type identity beats any hash of the name.
    static thread_local std::vector<std::pair<const std::type_info*, uint8_t>> known;
    const std::type_info* type = &typeid(c);
    for (auto& [t, k] : known)
        if (t == type) return k;
    uint8_t k = 0;
    // The tests are independent, so one class can carry several bits: a Graphic that also handles
    // clicks gives 8 | 16 = 24.
    if (dynamic_cast<const UiRect*>(&c)) k |= kRect;
    if (dynamic_cast<const Canvas*>(&c)) k |= kCanvas;
    if (dynamic_cast<const FadeGroup*>(&c)) k |= kFadeGroup;
    if (dynamic_cast<const Graphic*>(&c)) k |= kGraphic;
    if (dynamic_cast<const PointerPressHandler*>(&c) || dynamic_cast<const PointerDragHandler*>(&c) ||
        dynamic_cast<const PointerReleaseHandler*>(&c) || dynamic_cast<const PointerClickHandler*>(&c))
        k |= kPointerHandler;
    known.emplace_back(type, k);
    return k;
}

}  // namespace Engine::UiKind
