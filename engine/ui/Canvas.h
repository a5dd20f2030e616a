#pragma once
// Canvas: the root of a UI tree. Overlay canvases map one canvas unit to scaleFactor() screen
// pixels (origin bottom-left); camera canvases sit planeDistance in front of their camera and
// fill its view; world canvases are placed by their transform. The scaler matches the reference
// resolution (1920x1080) by width and height in log space, weighted by matchWidthOrHeight, and
// works it out again only when the screen area or those settings change.
// Only canvases with no Canvas above them lay out and sort; a nested Canvas acts as a plain rect
// and takes its root canvas's render mode, camera and scale.
// Overlay canvases fill the screen's safe area (Screen::safeArea), so nothing they hold sits under
// a notch; a canvas that must cover the whole screen (a fade, a loading panel) sets
// ignoreSafeArea and keeps what must be read near its middle.
#include <vector>

#include "engine/core/ClassBuilderFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {

enum class CanvasRenderMode { Overlay, Camera, World };

/// A reference to a camera component ({"ref": "id"} finds the "Camera" component on the object).
struct CameraRef {
    ComponentRef<Component> ref;
    Component* get() const { return ref.get(); }
};

class Canvas : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::Overlay;
    CameraRef camera;
    int sortOrder = 0;
    Vec2 referenceResolution{1920.f, 1080.f};
    float matchWidthOrHeight = 0.5f;
    float planeDistance = 100.f;
    /// Overlay only: lay out over the whole screen rather than its safe area.
    bool ignoreSafeArea = false;

    /// Screen pixels per canvas unit for overlay and camera canvases (1 for world canvases).
    float scaleFactor() const;
    /// The canvas's size in canvas units.
    Vec2 size() const;
    /// The camera the screen conversions use: the root canvas's camera in camera mode, else nullptr.
    Component* worldCamera() const;
    void SetCamera(Component* cam) { camera.ref = cam; }
    bool isRootCanvas() const;
    /// The outermost Canvas on this object or above it (this one when it is a root).
    const Canvas& rootCanvas() const;
    /// The mode that places this canvas: its root canvas's (a nested canvas's own field is unused).
    CanvasRenderMode effectiveRenderMode() const { return rootCanvas().renderMode; }
    /// Places the canvas object for its mode and the current screen size (run by the layout).
    void UpdatePlacement();

    /// The nearest Canvas on this object or its ancestors.
    static Canvas* FindFor(const SceneObject& object);
    /// Puts root canvases in drawing order, bottom first: by sortOrder, ties by scene search order
    /// (the later one on top). Drawing walks the list forward, hit testing backward.
    static void SortForDrawing(std::vector<Canvas*>& roots);

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    static void Describe(ClassBuilder<Canvas>& c);

private:
    // The scale for the screen area and settings it was worked out for: the scaler's logarithms
    // run again only when one of them changes.
    struct Scaler {
        Vec4 area{-1.f};
        Vec2 reference{0.f};
        float match = -1.f;
        float scale = 1.f;
    };
    mutable Scaler scaler_;
};

}  // namespace Engine
