#include "game/UI/VirtualJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UiRect.h"

namespace Brevmoor::UI {

using Engine::Vec2;

void VirtualJoystick::Describe(Engine::ClassBuilder<VirtualJoystick>& c) {
    c.Field("inputZone", &VirtualJoystick::inputZone);
    c.Field("background", &VirtualJoystick::background);
    c.Field("handle", &VirtualJoystick::handle);
    c.Field("backgroundGroup", &VirtualJoystick::backgroundGroup);
    c.Field("backgroundSpace", &VirtualJoystick::backgroundSpace);
    c.Field("hiddenAlpha", &VirtualJoystick::hiddenAlpha);
    c.Field("visibleAlpha", &VirtualJoystick::visibleAlpha);
    c.Field("handleRange", &VirtualJoystick::handleRange);
    c.Field("deadZone", &VirtualJoystick::deadZone);
    c.Field("stickyFinger", &VirtualJoystick::stickyFinger);
    c.Field("smoothingSpeed", &VirtualJoystick::smoothingSpeed);
    c.Field("startDragThresholdPx", &VirtualJoystick::startDragThresholdPx);
    c.Field("isFixed", &VirtualJoystick::isFixed);
    c.Field("fixedAnchoredPosition", &VirtualJoystick::fixedAnchoredPosition);
    c.State("canvas", &VirtualJoystick::canvas);
    c.State("uiCamera", &VirtualJoystick::uiCamera);
    c.State("rawInput", &VirtualJoystick::rawInput);
    c.State("smoothedInput", &VirtualJoystick::smoothedInput);
    c.State("activePointerId", &VirtualJoystick::activePointerId);
    c.State("isPointerDown", &VirtualJoystick::isPointerDown);
    c.State("pointerDownScreenPos", &VirtualJoystick::pointerDownScreenPos);
    c.State("hasDraggedBeyondThreshold", &VirtualJoystick::hasDraggedBeyondThreshold);
    c.StateFn("Direction",
              [](const VirtualJoystick& j) { return Engine::Codec<Vec2>::Write(j.Direction()); });
}

Vec2 VirtualJoystick::Direction() const {
    // The deflection is not rescaled past the dead zone: with deadZone 0.1 the output goes from
    // zero straight to a length of 0.1.
    return glm::length(smoothedInput) >= deadZone ? smoothedInput : Vec2{0.f};
}

void VirtualJoystick::onCreated() {
    Engine::Canvas* found = Engine::Canvas::FindFor(object());
    canvas = found;
    // The camera stays null unless the canvas renders through one; the screen conversions below
    // are given whichever it is.
    uiCamera = found && found->renderMode == Engine::CanvasRenderMode::Camera ? found->camera.get() : nullptr;
    ValidateRefs();
    if (!isFixed) SetVisible(false);
}

void VirtualJoystick::onFirstFrame() {
    ValidateRefs();
    rawInput = smoothedInput = Vec2{0.f};
    SetHandlePosition(Vec2{0.f});
    if (isFixed) {
        SetVisible(true);
        if (auto* bg = background.get()) bg->SetAnchoredPosition(fixedAnchoredPosition);
    }
}

void VirtualJoystick::ValidateRefs() const {
    if (!inputZone) Engine::Log::Error("VirtualJoystick: inputZone is not assigned (left panel UiRect).");
    if (!background) Engine::Log::Error("VirtualJoystick: background is not assigned.");
    if (!handle) Engine::Log::Error("VirtualJoystick: handle is not assigned.");
    if (!backgroundGroup) Engine::Log::Error("VirtualJoystick: backgroundGroup (FadeGroup) is not assigned.");
    if (!backgroundSpace)
        Engine::Log::Error(
            "VirtualJoystick: backgroundSpace is not assigned (usually background.parent UiRect).");
}

// The handle and the fade group are not required: without them the stick still gives input, just
// without those visuals.
bool VirtualJoystick::CanTrack() const {
    return inputZone && background && backgroundSpace;
}

// Drags and releases count only from the finger that made the press, so a second finger can
// neither steer the stick nor let it go.
bool VirtualJoystick::Accepts(const Engine::PointerEventData& e) const {
    return isActiveAndEnabled() && isPointerDown && e.pointerId == activePointerId;
}

void VirtualJoystick::onPointerPress(const Engine::PointerEventData& e) {
    if (!isActiveAndEnabled() || isPointerDown || !CanTrack()) return;
    isPointerDown = true;
    activePointerId = e.pointerId;
    pointerDownScreenPos = e.position;
    hasDraggedBeyondThreshold = false;
    rawInput = smoothedInput = Vec2{0.f};
    SetHandlePosition(Vec2{0.f});
    // A fixed base is already shown in its place, so it neither moves nor changes visibility.
    if (isFixed) return;
    SetBackgroundToScreenPoint(stickyFinger ? ClampScreenPointToZone(e.position) : e.position);
    SetVisible(true);
}

void VirtualJoystick::onPointerDrag(const Engine::PointerEventData& e) {
    if (!Accepts(e)) return;
    Vec2 p = stickyFinger ? ClampScreenPointToZone(e.position) : e.position;
    // The threshold applies once per touch: after it is passed, moving back near the start still
    // steers. At 18 px, a 17 px move gives zero, while an 18 px move counts in full, with nothing
    // subtracted.
    if (!hasDraggedBeyondThreshold) {
        if (glm::distance(pointerDownScreenPos, p) < startDragThresholdPx) {
            rawInput = Vec2{0.f};
            return;
        }
        hasDraggedBeyondThreshold = true;
    }
    // The offset is measured from the background, not from the touch point, so in fixed mode an
    // off-centre touch deflects the stick once the threshold is passed. With a travel of 100, an
    // offset of 50 gives 0.5.
    rawInput = ScreenPointToBackgroundLocal(p) / Travel();
    float lengthSquared = glm::dot(rawInput, rawInput);
    // Only vectors longer than 1 are normalized, so small deflections keep their size: (1, 1) has
    // squared length 2 and becomes about (0.71, 0.71).
    if (lengthSquared > 1.f) rawInput /= std::sqrt(lengthSquared);
}

void VirtualJoystick::onPointerRelease(const Engine::PointerEventData& e) {
    if (!Accepts(e)) return;
    Release();
}

void VirtualJoystick::onDisabled() {
    // The release of a finger that is down now would never reach a switched-off stick.
    if (isPointerDown) Release();
}

void VirtualJoystick::Release() {
    isPointerDown = false;
    activePointerId = kNoPointer;
    // Clearing smoothedInput too makes the stick stop at once instead of easing out over the next
    // frames.
    rawInput = smoothedInput = Vec2{0.f};
    SetHandlePosition(Vec2{0.f});
    if (!isFixed) SetVisible(false);
}

void VirtualJoystick::onFrame() {
    if (smoothingSpeed <= 0.f) {
        smoothedInput = rawInput;
    } else {
        // The exponential makes the easing independent of frame rate. At speed 18, a 1/60 s frame
        // covers 1 - exp(-0.3), about 26 % of the gap; two such frames cover about 45 %, the same
        // as one of 1/30 s.
        float t = std::clamp(1.f - std::exp(-smoothingSpeed * Engine::Time::unscaledDeltaTime()), 0.f, 1.f);
        smoothedInput += (rawInput - smoothedInput) * t;
    }
    if (IsVisible()) SetHandlePosition(smoothedInput * Travel());
}

Vec2 VirtualJoystick::Travel() const {
    Vec2 half{0.f};
    if (auto* bg = background.get()) half = bg->sizeDelta() * 0.5f;
    half = glm::max(half, Vec2{0.0001f});
    return half * std::max(handleRange, kMinHandleRange);
}

void VirtualJoystick::SetVisible(bool visible) {
    auto* group = backgroundGroup.get();
    if (!group) return;
    group->SetAlpha(visible ? visibleAlpha : hiddenAlpha);
    // The stick's visuals never catch touches: they belong to the zone below.
    group->SetBlocksInput(false);
    group->SetInteractable(false);
}

bool VirtualJoystick::IsVisible() const {
    auto* group = backgroundGroup.get();
    // Visibility is read from the group's alpha, so a hiddenAlpha above 0.001 keeps the handle
    // moving on a hidden stick too.
    return group && group->alpha > 0.001f;
}

void VirtualJoystick::SetHandlePosition(Vec2 position) {
    if (auto* h = handle.get()) h->SetAnchoredPosition(position);
}

void VirtualJoystick::SetBackgroundToScreenPoint(Vec2 screenPos) {
    auto* space = backgroundSpace.get();
    auto* bg = background.get();
    if (!space || !bg) return;
    Engine::Vec3 world;
    // The background moves only if the conversion succeeds; otherwise it stays where it was.
    if (Engine::ScreenPointToWorldPointInRectangle(*space, screenPos, uiCamera.get(), world))
        bg->SetPosition(world);
}

Vec2 VirtualJoystick::ScreenPointToBackgroundLocal(Vec2 screenPos) {
    Vec2 local{0.f};
    if (auto* bg = background.get())
        Engine::ScreenPointToLocalPointInRectangle(*bg, screenPos, uiCamera.get(), local);
    return local;
}

Vec2 VirtualJoystick::ClampScreenPointToZone(Vec2 screenPos) {
    auto* zone = inputZone.get();
    if (!zone) return screenPos;
    auto corners = zone->GetWorldCorners();
    Vec2 a{Engine::WorldToScreenPoint(uiCamera.get(), corners[0])};
    Vec2 b{Engine::WorldToScreenPoint(uiCamera.get(), corners[2])};
    // Ordering the two projected corners on each axis gives clamp a lower bound that is not above
    // the upper one, whichever way the axes run on screen.
    return glm::clamp(screenPos, glm::min(a, b), glm::max(a, b));
}

}  // namespace Brevmoor::UI
