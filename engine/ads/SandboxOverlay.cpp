#include "engine/ads/SandboxOverlay.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"

namespace Engine::Ads {

namespace {

// Equal anchors pin the element to a point and `size` is its size; anchors set apart stretch it
// with its parent, and the default zero size adds nothing to that.
UiRect* Place(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size = Vec2{0.f},
              Vec2 pivot = {0.5f, 0.5f}, Vec2 position = Vec2{0.f}) {
    auto* rect = o.AddComponent<UiRect>();
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetPivot(pivot);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

TextLabel* Label(SceneObject& o, const std::string& text, float size, const Color& color) {
    auto* label = o.AddComponent<TextLabel>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlignment(TextAlignment::MiddleCenter);
    return label;
}

}  // namespace

SandboxOverlay::SandboxOverlay(std::function<void()> onCloseTapped)
    : onCloseTapped_(std::move(onCloseTapped)) {}

SceneObject* SandboxOverlay::Resolve(const ObjectRef& ref) const {
    // Resolved through the overlay's own World: the SDK may outlive the current one.
    return world_ && ref.handle().generation ? world_->Resolve(ref.handle()) : nullptr;
}

SceneObject* SandboxOverlay::root() const {
    return Resolve(root_);
}

void SandboxOverlay::Open(World& world) {
    if (isOpen() && root()) return;
    world_ = &world;
    SceneObject& root = world.CreateObjectIn(world.persistentScene(), kRootName);
    auto* canvas = root.AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::Overlay;
    canvas->sortOrder = kSortOrder;
    // An interstitial covers the whole screen, notch included; its label and close button keep
    // clear of the insets.
    canvas->ignoreSafeArea = true;
    const SafeAreaInsets& insets = Screen::safeAreaInsets();
    const float unit = 1.f / canvas->scaleFactor();
    auto* group = root.AddComponent<FadeGroup>();
    group->SetBlocksInput(true);
    group->SetInteractable(true);

    // The backdrop is a raycast target, so nothing below the ad takes a tap while it shows.
    SceneObject& backdrop = world.CreateObject("Backdrop", &root.transform());
    Place(backdrop, {0.f, 0.f}, {1.f, 1.f});
    backdrop.AddComponent<Image>()->SetColor(Color{0.02f, 0.02f, 0.04f, 0.96f});

    SceneObject& picture = world.CreateObject("Creative", &root.transform());
    Place(picture, {0.15f, 0.18f}, {0.85f, 0.78f});
    picture.AddComponent<Image>()->SetColor(Color{0.22f, 0.36f, 0.58f, 1.f});

    SceneObject& headline = world.CreateObject("Headline", &picture.transform());
    Place(headline, {0.f, 0.35f}, {1.f, 0.65f});
    Label(headline, "Sandbox test ad", 72.f, Color{1.f});

    SceneObject& label = world.CreateObject("Label", &root.transform());
    Place(label, {0.f, 1.f}, {0.f, 1.f}, {520.f, 80.f}, {0.f, 1.f},
          {40.f + insets.left * unit, -30.f - insets.top * unit});
    Label(label, kLabel, 40.f, Color{0.85f, 0.85f, 0.85f, 1.f});

    SceneObject& close = world.CreateObject("CloseButton", &root.transform());
    Place(close, {1.f, 1.f}, {1.f, 1.f}, {140.f, 140.f}, {1.f, 1.f},
          {-30.f - insets.right * unit, -30.f - insets.top * unit});
    close.AddComponent<Image>()->SetColor(Color{0.f, 0.f, 0.f, 0.75f});
    auto* button = close.AddComponent<Button>();
    // The SDK destroys the overlay before it goes, so the callback never outlives its target.
    button->AddListener([fn = onCloseTapped_] {
        if (fn) fn();
    });
    SceneObject& cross = world.CreateObject("Label", &close.transform());
    Place(cross, {0.f, 0.f}, {1.f, 1.f});
    Label(cross, "X", 64.f, Color{1.f});
    close.SetActive(false);

    root_ = &root;
    closeButton_ = &close;
    // The close button is clicked where the cursor really is: a locked cursor is let go.
    Input::HoldCursorFree(this, true);
}

void SandboxOverlay::SetCloseButtonVisible(bool visible) {
    // Does nothing when the button is gone or already in the wanted state, so repeated calls are
    // harmless.
    if (SceneObject* close = Resolve(closeButton_); close && close->activeSelf() != visible)
        close->SetActive(visible);
}

void SandboxOverlay::Close() {
    // The input state is the overlay's World's, which is the current one whenever it closes.
    if (world_ && world_ == World::Current()) Input::HoldCursorFree(this, false);
    if (SceneObject* r = root()) world_->Destroy(*r);
    world_ = nullptr;
    root_.Reset();
    closeButton_.Reset();
}

}  // namespace Engine::Ads
