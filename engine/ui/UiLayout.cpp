#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentKind.h"
#include "engine/ui/UiRect.h"

namespace Engine {

void UiLayout::Update(const std::vector<Canvas*>& roots) {
    bool rebuildAll = structureChanged_;
    structureChanged_ = false;
    for (CanvasNodes& c : canvases_)
        c.seen = false;
    for (Canvas* canvas : roots) {
        auto it = std::find_if(canvases_.begin(), canvases_.end(),
                               [&](const CanvasNodes& c) { return c.canvas.get() == canvas; });
        bool build = it == canvases_.end();
        if (build) {
            canvases_.push_back({canvas, {}, false});
            it = canvases_.end() - 1;
        }
        it->seen = true;
        canvas->UpdatePlacement();
        const Vec2 size = canvas->size();
        const bool resized = size != it->size;
        it->size = size;
        canvasSize_ = size;  // the canvas's own node gives this area, worked out once a pass
        // At rest the list is checked and laid out in one walk; a mismatch part way remakes it and
        // lays it all out afresh.
        if (!build) build = rebuildAll || !CheckAndLayOut(it->nodes, resized);
        if (build) {
            Build(*canvas, it->nodes);
            Check(it->nodes);  // resolves the fresh list
            LayOut(it->nodes);
        }
    }
    // Canvases gone, disabled or nested since: their lists go (never followed: their refs read empty).
    std::erase_if(canvases_, [](const CanvasNodes& c) { return !c.seen; });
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
