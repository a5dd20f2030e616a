#pragma once
// Button: a click is a press and a release of one pointer on it. Listeners added from code run
// first, in the order added, then the scene-wired calls of `onClick`. A button that is not
// interactable (itself, or a FadeGroup above it) takes the pointer but does not click.
#include <functional>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneCall.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

class Button : public Component,
               public PointerPressHandler,
               public PointerReleaseHandler,
               public PointerClickHandler {
public:
    bool interactable = true;
    SceneCallList onClick;

    using ListenerId = Event<>::HandlerId;
    /// Adds a click listener; returns the id RemoveListener takes.
    ListenerId AddListener(std::function<void()> listener) { return clicked_.Add(std::move(listener)); }
    void RemoveListener(ListenerId id) { clicked_.Unsubscribe(id); }
    /// Removes the listeners added from code (not the scene-wired calls).
    void RemoveAllListeners() { clicked_.Clear(); }
    size_t listenerCount() const { return clicked_.Count(); }
    Event<>& clickEvent() { return clicked_; }

    void SetInteractable(bool on) { interactable = on; }
    /// Its own flag, the FadeGroups above it, enabled and active.
    bool IsInteractable() const;
    /// A pointer is held on it.
    bool isPressed() const { return pressedBy_ != kNoPointer; }

    /// Clicks now, as a tap would (nothing when not interactable).
    void Click();

    void onPointerPress(const PointerEventData& e) override;
    void onPointerRelease(const PointerEventData& e) override;
    void onPointerClick(const PointerEventData& e) override;
    void onDisabled() override { pressedBy_ = kNoPointer; }

    static void Describe(ClassBuilder<Button>& c);

private:
    static constexpr int kNoPointer = -2147483647 - 1;
    Event<> clicked_;
    int pressedBy_ = kNoPointer;
};

}  // namespace Engine
