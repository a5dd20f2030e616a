#include "engine/render/backend/UiPainter.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/backend/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"

namespace Engine {

unsigned UiPainter::TextureForAsset(Renderer& renderer, const std::string& assetPath) {
    auto it = resolved_.find(assetPath);
    if (it == resolved_.end()) {
        std::string error;
        auto path = AssetFolder::Resolve(assetPath, &error);
        if (!path) Log::Error(fmt::format("[Render] UI texture '{}' refused: {}", assetPath, error));
        it = resolved_.emplace(assetPath, path.value_or("")).first;
    }
    return it->second.empty() ? 0 : renderer.TextureFor(it->second);
}

void UiPainter::Draw(World& world, Renderer& renderer, int /*screenW*/, int /*screenH*/) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.FindAll<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
    Canvas::SortForDrawing(canvases);

    Dropdown* openList = nullptr;
    for (Canvas* canvas : canvases) {
        const Component* camera = nullptr;
        if (canvas->renderMode == CanvasRenderMode::Camera) camera = canvas->worldCamera();
        if (canvas->renderMode == CanvasRenderMode::World) camera = Camera::Main();
        if (canvas->renderMode != CanvasRenderMode::Overlay && !camera) continue;
        auto toScreen = [camera](const Vec3& w) { return Vec2(WorldToScreenPoint(camera, w)); };

        canvas->object().VisitSubtree(false, [&](SceneObject& o) {
            UiRect* rect = o.GetComponent<UiRect>();
            if (!rect) return true;
            const float groupAlpha = FadeGroup::EffectiveAlpha(o);
            if (groupAlpha <= 0.f) return true;
            Vec3 corners[4];
            rect->GetWorldCorners(corners);
            Vec2 lo = toScreen(corners[0]), hi = lo;
            for (int i = 1; i < 4; ++i) {
                Vec2 s = toScreen(corners[i]);
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
            }
            for (Image* img : o.GetComponents<Image>()) {
                if (!img->isActiveAndEnabled()) continue;
                Color c = img->color;
                c.a *= groupAlpha;
                renderer.DrawQuad(lo, hi, c,
                                  img->sprite.empty() ? 0 : TextureForAsset(renderer, img->sprite));
            }
            for (RawImage* raw : o.GetComponents<RawImage>()) {
                if (!raw->isActiveAndEnabled()) continue;
                Color c = raw->color;
                c.a *= groupAlpha;
                RenderTexture* rt = raw->textureObject();
                if (!rt && !raw->texture.empty()) rt = RenderTexture::Find(raw->texture);
                if (rt) {
                    // A screen whose camera has not drawn yet shows black, not a white flash.
                    if (rt->colorTexture())
                        renderer.DrawQuad(lo, hi, c, rt->colorTexture());
                    else
                        renderer.DrawQuad(lo, hi, {0, 0, 0, c.a});
                } else if (!raw->texture.empty()) {
                    if (unsigned tex = TextureForAsset(renderer, raw->texture))
                        renderer.DrawQuad(lo, hi, c, tex);
                } else {
                    renderer.DrawQuad(lo, hi, c);
                }
            }
            for (Dropdown* dropdown : o.GetComponents<Dropdown>()) {
                if (!dropdown->isActiveAndEnabled()) continue;
                Color c{0.92f, 0.9f, 0.85f, groupAlpha};
                DrawRowText(renderer, dropdown->captionText(), lo, hi, c);
                if (dropdown->IsExpanded()) openList = dropdown;
            }
            for (TextLabel* label : o.GetComponents<TextLabel>()) {
                if (!label->isActiveAndEnabled() || label->text.empty()) continue;
                for (const TextLine& line : label->Lines()) {
                    for (const TextRun& run : line.runs) {
                        const Vec2 local = line.origin + Vec2(run.x, 0.f);
                        const Vec2 start = toScreen(o.transform().TransformPoint(Vec3(local, 0.f)));
                        const Vec2 unit =
                            toScreen(o.transform().TransformPoint(Vec3(local + Vec2(1.f, 0.f), 0.f)));
                        const float pixelsPerUnit = glm::length(unit - start);
                        Color c = run.color;
                        c.a *= groupAlpha;
                        renderer.DrawTextRun(run.text, run.style.size * pixelsPerUnit, start, c,
                                             run.style.bold);
                    }
                }
            }
            return true;
        });
        // An open list lies over everything else of its canvas.
        if (openList) {
            const float alpha = FadeGroup::EffectiveAlpha(openList->object());
            for (int i = 0; i < openList->optionCount(); ++i) {
                Vec3 corners[4];
                if (!openList->GetOptionWorldCorners(i, corners)) break;
                Vec2 lo = toScreen(corners[0]), hi = lo;
                for (int k = 1; k < 4; ++k) {
                    lo = glm::min(lo, toScreen(corners[k]));
                    hi = glm::max(hi, toScreen(corners[k]));
                }
                const bool selected = i == openList->GetValue();
                renderer.DrawQuad(
                    lo, hi, selected ? Color{0.25f, 0.25f, 0.32f, alpha} : Color{0.1f, 0.1f, 0.13f, alpha});
                DrawRowText(renderer, openList->options[i], lo, hi, {0.92f, 0.9f, 0.85f, alpha});
            }
            openList = nullptr;
        }
    }
}

void UiPainter::DrawRowText(Renderer& renderer, const std::string& text, Vec2 lo, Vec2 hi, Color color) {
    if (text.empty()) return;
    const float rowHeight = hi.y - lo.y;
    const float size = rowHeight * 0.5f;
    renderer.DrawTextRun(text, size, {lo.x + rowHeight * 0.3f, lo.y + rowHeight * 0.32f}, color, false);
}

}  // namespace Engine
