#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentKind.h"
#include "engine/ui/UiRect.h"

namespace Engine {

UiLayout::Settings UiLayout::Settings::Of(const Canvas& c) {
    return {c.renderMode,         c.ignoreSafeArea, c.referenceResolution,
            c.matchWidthOrHeight, c.planeDistance,  c.camera.get()};
}

bool UiLayout::AtRest(const std::vector<Canvas*>& roots) {
    if (structureChanged_ || world_.hierarchyVersion() != seenHierarchy_ || roots.size() != canvases_.size())
        return false;
    if (!(ScreenKey{Screen::width(), Screen::height(), Screen::safeAreaInsets()} == seenScreen_))
        return false;
    for (size_t i = 0; i < roots.size(); ++i) {
        Canvas& canvas = *roots[i];
        CanvasNodes& c = canvases_[i];
        if (c.live != &canvas || !(Settings::Of(canvas) == c.settings)) return false;
        if (canvas.renderMode == CanvasRenderMode::Camera) {
            canvas.UpdatePlacement();
            if (canvas.size() != c.size) return false;
        }
    }
    return world_.watchedVersion() == seenWatched_;
}

void UiLayout::Watch(const std::vector<Node>& nodes, bool watched) {
    for (size_t i = 1; i < nodes.size(); ++i)
        if (SceneObject* o = world_.Resolve(nodes[i].object)) o->transform().SetWatched(watched);
}

void UiLayout::Update(const std::vector<Canvas*>& roots) {
    if (AtRest(roots)) return;
    ++walks_;
    bool rebuildAll = structureChanged_;
    structureChanged_ = false;
    for (CanvasNodes& c : canvases_)
        c.seen = false;
    std::vector<size_t> built;
    for (size_t order = 0; order < roots.size(); ++order) {
        Canvas* canvas = roots[order];
        auto it = std::find_if(canvases_.begin(), canvases_.end(),
                               [&](const CanvasNodes& c) { return c.canvas.get() == canvas; });
        bool build = it == canvases_.end();
        if (build) {
            canvases_.emplace_back();
            it = canvases_.end() - 1;
            it->canvas = canvas;
        }
        it->seen = true;
        it->order = order;
        it->live = canvas;
        it->settings = Settings::Of(*canvas);
        canvas->UpdatePlacement();
        const Vec2 size = canvas->size();
        const bool resized = size != it->size;
        it->size = size;
        canvasSize_ = size;  // the canvas's own node gives this area, worked out once a pass
        // At rest the list is checked and laid out in one walk; a mismatch part way remakes it and
        // lays it all out afresh.
        if (!build) build = rebuildAll || !CheckAndLayOut(it->nodes, resized);
        if (build) {
            Watch(it->nodes, false);
            Build(*canvas, it->nodes);
            Check(it->nodes);  // resolves the fresh list
            LayOut(it->nodes);
            built.push_back(static_cast<size_t>(it - canvases_.begin()));
        }
    }
    // Canvases gone, disabled or nested since: their lists go (never followed: their refs read empty).
    for (CanvasNodes& c : canvases_)
        if (!c.seen) {
            Watch(c.nodes, false);
            if (Canvas* gone = c.canvas.get()) gone->transform().SetWatched(false);
        }
    // Watched once every old list let go: an object that moved from one canvas to another stays so.
    for (size_t i : built)
        Watch(canvases_[i].nodes, true);
    // A camera canvas follows its camera every pass; an overlay canvas moved by hand is put back.
    for (Canvas* canvas : roots)
        canvas->transform().SetWatched(canvas->renderMode == CanvasRenderMode::Overlay);
    std::erase_if(canvases_, [](const CanvasNodes& c) { return !c.seen; });
    // In the order of the roots, as the pass at rest compares them.
    std::sort(canvases_.begin(), canvases_.end(),
              [](const CanvasNodes& a, const CanvasNodes& b) { return a.order < b.order; });
    seenHierarchy_ = world_.hierarchyVersion();
    seenWatched_ = world_.watchedVersion();
    seenScreen_ = {Screen::width(), Screen::height(), Screen::safeAreaInsets()};
}

void UiLayout::Build(Canvas& canvas, std::vector<Node>& nodes) {
    ++rebuilds_;
    nodes.clear();
    // `provider`: the nearest node above with a rect or a canvas, whose area children lay out in.
    auto visit = [&](auto& self, SceneObject& o, int parentNode, int provider) -> void {
        Transform& t = o.transform();
        UiRect* r = UiKind::First<UiRect>(o, UiKind::kRect);
        // Only the root canvas's object gives a canvas's area; a nested canvas without a rect is
        // a holder like any object without one.
        bool canvasArea = !r && parentNode < 0;
        Node n{o.handle(), t.parent(), t.childCount(), {}, Area::None, canvasArea, provider, 0};
        if (r) {
            n.rect = r->handle();
            if (parentNode < 0)
                n.area = Area::Own;
            else if (provider != parentNode)
                n.area = Area::Holder;
            else
                n.area = Area::Parent;
        }
        int index = static_cast<int>(nodes.size());
        nodes.push_back(n);
        bool gives = r || canvasArea;
        for (int i = 0, count = t.childCount(); i < count; ++i)
            self(self, t.GetChild(i)->object(), index, gives ? index : provider);
        nodes[static_cast<size_t>(index)].end = static_cast<int>(nodes.size());
    };
    visit(visit, canvas.object(), -1, -1);
}

bool UiLayout::Resolve(const Node& n, size_t i) {
    SceneObject* o = world_.Resolve(n.object);
    // Parents come first: a child destroyed and freed since is caught by its parent's count
    // before its own entry is reached.
    if (!o) return false;
    const Transform& t = o->transform();
    if (t.parent() != n.parent || t.childCount() != n.children) return false;
    UiRect* r = nullptr;
    if (n.rect.generation) {
        r = static_cast<UiRect*>(world_.ResolveComponent(n.rect));
        if (!r) return false;
    }
    live_[i] = {o, r};
    return true;
}

bool UiLayout::Check(const std::vector<Node>& nodes) {
    live_.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!Resolve(nodes[i], i)) return false;
    return true;
}

bool UiLayout::CheckAndLayOut(const std::vector<Node>& nodes, bool hiddenToo) {
    live_.resize(nodes.size());
    areas_.resize(nodes.size());
    for (size_t i = 0; i < nodes.size();) {
        if (!Resolve(nodes[i], i)) return false;
        if (!hiddenToo && i > 0 && !live_[i].object->activeSelf()) {
            i = static_cast<size_t>(nodes[i].end);
            continue;
        }
        LayOutNode(nodes[i], i);
        ++i;
    }
    return true;
}

void UiLayout::LayOut(const std::vector<Node>& nodes) {
    areas_.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        LayOutNode(nodes[i], i);
}

void UiLayout::LayOutNode(const Node& n, size_t i) {
    UiRect* r = live_[i].rect;
    if (n.canvas) {
        if (UiKind::First<Canvas>(*live_[i].object, UiKind::kCanvas)) {
            areas_[i] = {-0.5f * canvasSize_, canvasSize_};
        } else {
            // Its canvas went without a word (it was never enabled): the query path finds
            // the area for the rects below, and the next pass remakes the list.
            structureChanged_ = true;
            areas_[i] = {};
        }
    }
    if (!r) return;
    if (n.area == Area::Own) {
        r->LayOutAsCanvas();
    } else if (structureChanged_) {
        r->ApplyLayout();
        ++placements_;
    } else if (n.area == Area::Holder) {
        Mat4 through =
            UiRect::SpaceBetween(*r->transform().parent(), *live_[static_cast<size_t>(n.from)].object);
        placements_ += r->LayOutIn(areas_[static_cast<size_t>(n.from)], &through);
    } else {
        placements_ += r->LayOutIn(areas_[static_cast<size_t>(n.from)]);
    }
    areas_[i] = r->laidOutArea();
}

}  // namespace Engine
