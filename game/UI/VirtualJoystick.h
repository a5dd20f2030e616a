#pragma once
// The on-screen movement stick on the left panel. Floating by default: the base appears under the
// finger and hides when it lifts; in fixed mode it stays at one spot. Outputs Direction(), a
// smoothed deflection of length at most 1 with a dead zone, read by the player controllers.
//
// Control contract: sequences and the control enabler switch the stick only through its enabled
// flag. While it is off every pointer event is ignored and the smoothing stops; switching it off
// while a finger holds it acts as that finger's release, so Direction() reads zero until the next
// touch after it is switched on again.
#include <climits>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {
template <class T>
class ClassBuilder;
class Canvas;
class FadeGroup;
class UiRect;
}  // namespace Engine

namespace Brevmoor::UI {

class VirtualJoystick final : public Engine::Component, public Engine::PointerHandler {
public:
    static constexpr int kNoPointer = INT_MIN;
    /// Stands in for a handle range of zero or less, so the deflection never divides by zero.
    static constexpr float kMinHandleRange = 1e-4f;

    // Zone (touch receiver)
    Engine::ComponentRef<Engine::UiRect> inputZone;
    // Visual
    Engine::ComponentRef<Engine::UiRect> background;
    Engine::ComponentRef<Engine::UiRect> handle;
    Engine::ComponentRef<Engine::FadeGroup> backgroundGroup;
    Engine::ComponentRef<Engine::UiRect> backgroundSpace;
    // Visibility
    float hiddenAlpha = 0.f;
    float visibleAlpha = 1.f;
    // Tuning
    float handleRange = 1.f;
    float deadZone = 0.1f;
    // Comfort
    bool stickyFinger = true;
    float smoothingSpeed = 18.f;
    // Behavior
    float startDragThresholdPx = 18.f;
    // Fixed mode (optional)
    bool isFixed = false;
    Engine::Vec2 fixedAnchoredPosition{0.f};

    /// The smoothed deflection, or zero below the dead zone. Readable at any time.
    Engine::Vec2 Direction() const;

    // Public so that JoystickInputProxy can forward another element's events unchanged. Each
    // ignores the event while the stick is disabled or its object inactive.
    void onPointerPress(const Engine::PointerEventData& e) override;
    void onPointerRelease(const Engine::PointerEventData& e) override;
    void onPointerDrag(const Engine::PointerEventData& e) override;

    /// Finds the canvas and its camera, reports missing references, hides a floating stick.
    void onCreated() override;
    /// Reports missing references again, centres the handle, places and shows a fixed stick.
    void onFirstFrame() override;
    /// Smooths toward the raw deflection (unscaled time) and moves the handle while shown.
    void onFrame() override;
    /// A held finger is let go: the deflection drops to zero.
    void onDisabled() override;

    static void Describe(Engine::ClassBuilder<VirtualJoystick>& c);

private:
    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetHandlePosition(Engine::Vec2 position);
    void SetBackgroundToScreenPoint(Engine::Vec2 screenPos);
    Engine::Vec2 ScreenPointToBackgroundLocal(Engine::Vec2 screenPos);
    Engine::Vec2 ClampScreenPointToZone(Engine::Vec2 screenPos);
    void ValidateRefs() const;

    /// The zone, the background and its plane are there: without them the stick stays inert.
    bool CanTrack() const;
    bool Accepts(const Engine::PointerEventData& e) const;
    void Release();
    /// Half the background's size (each side at least 1e-4) times the handle range.
    Engine::Vec2 Travel() const;

    Engine::ComponentRef<Engine::Canvas> canvas;
    Engine::ComponentRef<Engine::Component> uiCamera;
    Engine::Vec2 rawInput{0.f};
    Engine::Vec2 smoothedInput{0.f};
    int activePointerId = kNoPointer;
    bool isPointerDown = false;
    Engine::Vec2 pointerDownScreenPos{0.f};
    bool hasDraggedBeyondThreshold = false;
};

}  // namespace Brevmoor::UI
