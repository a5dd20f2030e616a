#pragma once
// UiRect: a UI element's rectangle, laid out in its parent rect (or its canvas). The object's
// Transform holds the result: its local position is the pivot's point in the parent, so the
// transform's origin is the pivot and local points are relative to it. The anchored position and
// size delta are the truth; layout writes the transform's x and y (z and rotation are kept).
// Every query lays out the chain above the rect first, so values are never stale; the frame's
// pass (UiLayout) lays out only rects whose inputs changed.
#include <array>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"

namespace Engine {

class Canvas;
class Transform;

struct UiRectArea {
    Vec2 min{0.f};  // relative to the pivot, in the rect's own units
    Vec2 size{0.f};
    bool operator==(const UiRectArea&) const = default;
    Vec2 max() const { return min + size; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class UiRect : public Component {
public:
    // The layout's inputs: set through the setters, which tell the layout pass (a pass with
    // nothing changed since the last one places nothing and looks at nothing).
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    /// A rect stretched between its anchors fills them: its size is the anchors' span plus this.
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchoredPosition(Vec2 p) { Set(anchoredPosition_, p); }
    void SetSizeDelta(Vec2 s) { Set(sizeDelta_, s); }
    void SetAnchors(Vec2 min, Vec2 max) {
        Set(anchorMin_, min);
        Set(anchorMax_, max);
    }
    void SetAnchorMin(Vec2 min) { Set(anchorMin_, min); }
    void SetAnchorMax(Vec2 max) { Set(anchorMax_, max); }
    void SetPivot(Vec2 p) { Set(pivot_, p); }

    /// The laid-out rectangle relative to the pivot.
    UiRectArea rect();
    Vec2 size() { return rect().size; }
    /// The pivot's world position.
    Vec3 position();
    /// Moves the pivot to a world point; the anchored position follows.
    void SetPosition(const Vec3& world);
    /// Bottom-left, top-left, top-right, bottom-right, in world space.
    std::array<Vec3, 4> GetWorldCorners();
    void GetWorldCorners(Vec3 out[4]);

    /// The parent's UiRect, if the parent object has one.
    UiRect* parentRect() const;
    /// The nearest Canvas on this object or above.
    Canvas* canvas() const;

    /// Positions this rect's transform from its anchors (and those above it). Run by the layout.
    void ApplyLayout();
    /// Lays out the whole subtree below this rect, parents first.
    void ApplyLayoutTree();
    /// Lays out every rect below an object, looking through objects that have none.
    static void LayoutChildrenOf(SceneObject& object);
    /// The rectangle as the last layout pass left it (rect() lays out afresh).
    const UiRectArea& laidOutArea() const { return laidOut_; }
    /// The layout pass: positions this rect in its parent's area (in the space of the area's
    /// object, `through` objects without a rect: SpaceBetween), unless nothing it depends on
    /// changed since it last did (its fields, the area, the space, its transform's x and y).
    /// Whether it was placed.
    bool LayOutIn(const UiRectArea& parent, const Mat4* through = nullptr);
    /// The space of `t` in the space of its ancestor `ancestor`: the product of the local
    /// matrices from `t` up to, not including, the ancestor.
    static Mat4 SpaceBetween(const Transform& t, const SceneObject& ancestor);
    /// The layout pass, for the rect on a root canvas's own object.
    void LayOutAsCanvas();

    /// A rect coming or going changes what the layout pass walks.
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    static void Describe(ClassBuilder<UiRect>& c);

private:
    void Set(Vec2& field, Vec2 value) {
        if (value != field) NoteChange();
        field = value;
    }
    void NoteChange();
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0.f};
    Vec2 sizeDelta_{0.f, 0.f};
    UiRectArea ParentArea(bool& hasParent, SceneObject** from = nullptr) const;
    void ApplyLayoutChain();
    /// Own rectangle and pivot position given the parent's rectangle (nullptr: none).
    UiRectArea AreaIn(const UiRectArea* parent) const;
    void LayoutTreeIn(const UiRectArea* parent);
    void LayoutChildren();
    /// Positions the transform in the parent's area (none: at its anchored position).
    void Place(const UiRectArea* parent, const Mat4* through);
    UiRectArea laidOut_;
    // What the last LayOutIn used, and the position it wrote.
    struct Inputs {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        UiRectArea parent;
    };
    Inputs inputs_{};
    Mat4 through_{1.f};  // the space it was placed through (identity: its direct parent's)
    bool throughIdentity_ = true;
    Vec2 placed_{0.f};
    bool placedOnce_ = false;
};

// ---- conversions (camera nullptr = overlay) ----

/// Screen point -> the world point on the rect's plane; false when the ray misses the plane.
bool ScreenPointToWorldPointInRectangle(UiRect& rect, Vec2 screen, const Component* camera, Vec3& world);
/// Screen point -> the local point in the rect, relative to its pivot; false when the ray misses.
bool ScreenPointToLocalPointInRectangle(UiRect& rect, Vec2 screen, const Component* camera, Vec2& local);
/// World point -> screen pixels (z: depth in front of the camera; overlay: the world z).
Vec3 WorldToScreenPoint(const Component* camera, const Vec3& world);
/// Whether a screen point falls inside the rect.
bool RectangleContainsScreenPoint(UiRect& rect, Vec2 screen, const Component* camera);

}  // namespace Engine
