#pragma once
// UiLayout: the frame's layout pass of one World's UI (run by its EventSystem at stage 7), which
// lays out only what changed. For each root canvas it keeps the canvas's objects in a list,
// parents first; a frame checks that list against the hierarchy (each object alive, under the same
// parent, with as many children) and remakes it when anything moved, came or went, or when a rect
// or canvas was enabled, disabled or destroyed. An inactive object's subtree (a hidden panel) is
// laid out with the rest when the list is made and when the canvas's size changes, and skipped by
// the frames in between: a rect of it changed while it is hidden is placed when it is shown (its
// rects are enabled then, which remakes the list; queries never wait: they lay out afresh). A rect is then
// laid out again only when its anchors, pivot, anchored position, size delta or its parent's area differ from
// its last layout, or something else moved its transform (for a rect under holder objects without a rect: or
// the holders' transforms); the canvas's scale follows the screen size (Canvas keeps it until the screen, the
// reference resolution or the match changes).
// At rest the pass looks at no rect: the objects of every list are watched (Transform::SetWatched),
// a rect's setters tell the World, and when neither the hierarchy (World::hierarchyVersion), nor a
// watched pose or rect (World::watchedVersion), nor the screen, nor a canvas's settings changed
// since the last pass, it has nothing to place. A camera canvas is placed every pass (its camera
// may move); its object is not watched, as the rects below it lie in its own space.
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace Engine {

class World;
class Canvas;
class SceneObject;
class Transform;

class UiLayout {
public:
    explicit UiLayout(World& world) : world_(world) {}

    /// Lays out the trees of these root canvases.
    void Update(const std::vector<Canvas*>& roots);
    /// Every canvas's list is remade at the next pass.
    void StructureChanged() { structureChanged_ = true; }
    /// Lists remade and rects placed so far (tests and benchmarks: a pass at rest does neither).
    long long rebuilds() const { return rebuilds_; }
    long long placements() const { return placements_; }
    /// Passes that looked at the lists (a pass at rest looks at none).
    long long walks() const { return walks_; }

private:
    enum class Area : uint8_t {
        None,    // no rect on the object: kept for the structure check only
        Own,     // the root canvas's own rect: the canvas's size
        Parent,  // in the area of its parent's rect or canvas
        Holder,  // in the area of the nearest rect or canvas above, through objects without either
    };
    struct Node {
        Handle object;
        const Transform* parent;  // compared, never followed
        int children;
        Handle rect;  // generation 0: none
        Area area;
        bool canvas;  // the root canvas's object, without a rect: gives the canvas's area
        int from;     // the node whose rect or canvas gives the area (Parent, Holder)
        int end;      // the node after its subtree
    };
    // The canvas fields its size and placement follow (read straight from its public fields).
    struct Settings {
        CanvasRenderMode mode = CanvasRenderMode::Overlay;
        bool ignoreSafeArea = false;
        Vec2 reference{0.f};
        float match = 0.f, planeDistance = 0.f;
        const Component* camera = nullptr;
        bool operator==(const Settings&) const = default;
        static Settings Of(const Canvas& c);
    };
    struct CanvasNodes {
        ComponentRef<Canvas> canvas;
        std::vector<Node> nodes;
        bool seen = false;
        Vec2 size{0.f};          // the canvas's size at the last pass: a new one lays out hidden rects too
        size_t order = 0;        // its place among the roots
        Canvas* live = nullptr;  // compared at rest only, when nothing was destroyed since
        Settings settings;
    };
    // The screen as the last pass saw it.
    struct ScreenKey {
        int width = 0, height = 0;
        SafeAreaInsets insets;
        bool operator==(const ScreenKey&) const = default;
    };
    struct Live {
        SceneObject* object;
        UiRect* rect;
    };

    /// Whether nothing the last pass read changed since (camera canvases are placed on the way).
    bool AtRest(const std::vector<Canvas*>& roots);
    /// Marks the objects of a list (the canvas's own object aside) as watched or not.
    void Watch(const std::vector<Node>& nodes, bool watched);
    void Build(Canvas& canvas, std::vector<Node>& nodes);
    /// Resolves every node into live_; false when the hierarchy no longer matches the list.
    bool Check(const std::vector<Node>& nodes);
    void LayOut(const std::vector<Node>& nodes);
    /// Check and LayOut in one walk, over hidden subtrees too or not; false (part laid out) when
    /// the hierarchy no longer matches.
    bool CheckAndLayOut(const std::vector<Node>& nodes, bool hiddenToo);
    /// Resolves node i into live_; false when it no longer matches the hierarchy.
    bool Resolve(const Node& n, size_t i);
    void LayOutNode(const Node& n, size_t i);

    World& world_;
    std::vector<CanvasNodes> canvases_;
    std::vector<Live> live_;         // scratch of one canvas's pass
    std::vector<UiRectArea> areas_;  // the area each node gives its children, this pass
    Vec2 canvasSize_{0.f};           // the size of the canvas being laid out
    bool structureChanged_ = true;
    uint64_t seenHierarchy_ = 0, seenWatched_ = 0;
    ScreenKey seenScreen_;
    long long rebuilds_ = 0;
    long long placements_ = 0;
    long long walks_ = 0;
};

}  // namespace Engine
