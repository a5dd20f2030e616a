#pragma once
// Renderer: the GL backend. Draws lit primitive meshes for one view into the screen or a
// RenderTexture, then screen-space UI quads and text on top. Knows nothing of scene objects:
// the render components gather a ViewDesc and draw lists each frame (see RenderSystem).
// Implements: Blinn-Phong lighting with up to kMaxLights directional/point/spot lights on each mesh
// (those that reach it: directional first, then the nearest), ambient light, linear fog,
// colour/emission/texture materials, alpha blending for UI and see-through materials.
// Does not implement: shadows, skinning, sRGB output. Render thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Bitmap.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Mesh.h"
#include "engine/render/View.h"
#include "engine/render/backend/GlShader.h"

namespace Engine {

class Renderer {
public:
    static constexpr int kMaxLights = 8;

    /// Builds the shaders and meshes in the current context; nullptr with `error` on failure.
    static std::unique_ptr<Renderer> Create(bool gles, std::string& error);
    ~Renderer();

    /// The glyph atlas used for text; built on first use from `fontPath`.
    void SetFontPath(std::string fontPath) { fontPath_ = std::move(fontPath); }
    /// Starts building the atlas for `fontPath` on a worker thread, so start-up does it while the
    /// window and the scene are being made. Font() then takes it instead of building its own.
    static void PrepareFont(const std::string& fontPath);
    const GlyphAtlas* Font();

    /// The share of the screen's width and height that views of the screen are drawn at (clamped to
    /// 0.1..1). Below 1 they are drawn into an offscreen picture of that size, which PresentScene
    /// stretches onto the screen; at 1 they are drawn onto the screen itself.
    void SetSceneScale(float scale);

    /// Renders one view: clears its target with the view's colour, draws the opaque items, then the
    /// see-through ones. `screenW/H` is the default framebuffer's size. A view of the screen drawn
    /// into the offscreen picture (a render scale below 1) the same as the last one drawn there
    /// (view, items, streaks, lights, look, the textures its screens show, the picture's size) is
    /// not drawn again: the picture still holds it.
    void RenderView(const ViewDesc& view, const std::vector<DrawItem>& items,
                    const std::vector<LightItem>& lights, const SceneLook& look, int screenW, int screenH);
    /// The same with streak fields, drawn among the opaque or see-through items by their colour.
    void RenderView(const ViewDesc& view, const std::vector<DrawItem>& items,
                    const std::vector<StreakDraw>& streaks, const std::vector<LightItem>& lights,
                    const SceneLook& look, int screenW, int screenH);
    /// Stretches what views drew for the screen since the last call onto the screen, with linear
    /// filtering, before the UI goes over it. Nothing to do when they drew onto the screen itself.
    void PresentScene(int screenW, int screenH);
    /// Clears the screen (used when no camera draws to it).
    void ClearScreen(glm::vec4 color, int screenW, int screenH);

    // Screen-space UI, pixels with the origin at the bottom-left. Between BeginUi and EndUi.
    void BeginUi(int screenW, int screenH);
    /// texture 0: a plain colour rectangle.
    void DrawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 color, unsigned texture = 0,
                  glm::vec2 uvMin = {0, 0}, glm::vec2 uvMax = {1, 1});
    void DrawText(std::string_view text, float fontSize, glm::vec2 boxMin, glm::vec2 boxSize, glm::vec4 color,
                  TextAlign align, TextVAlign valign, bool wrap);
    /// One run of text with its left end on `baseline`; `bold` thickens it by a second pass.
    void DrawTextRun(std::string_view text, float fontSize, glm::vec2 baseline, glm::vec4 color,
                     bool bold = false);
    /// An image file as a texture id (cached; 0 after logging once when it cannot be read).
    unsigned TextureFor(const std::string& path);
    void EndUi();

    /// The screen's pixels as drawn so far this frame (call before the swap).
    Bitmap CaptureScreen(int screenW, int screenH);

    /// Draw calls issued since the last call (for benchmarks and tests).
    int TakeDrawCalls();
    /// Views of the screen not drawn again since the last call, their picture unchanged.
    int TakeReusedViews();
    /// The last error met while drawing (an unreadable texture, a missing font), once each.
    std::vector<std::string> TakeErrors();

private:
    Renderer() = default;
    void FlushUi();
    /// The offscreen picture for views of the screen at the scene scale; nullptr when they are drawn
    /// onto the screen itself (scale 1, or no offscreen framebuffer to be had).
    RenderTexture* SceneTarget(int screenW, int screenH);

    bool gles_ = false;
    GlShader lit_, ui_, stretch_;
    std::map<MeshKind, std::unique_ptr<GpuMesh>> meshes_;
    GlTexture white_, black_;
    std::map<std::string, GlTexture> textures_;
    std::string fontPath_;
    std::unique_ptr<GlyphAtlas> font_;
    GlTexture fontTexture_;
    bool fontFailed_ = false;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    std::vector<float> uiVertices_;
    unsigned uiTexture_ = 0;
    int uiW_ = 1, uiH_ = 1;
    int drawCalls_ = 0;
    std::vector<std::string> errors_;
    // A mesh in view: its distance along the view and its bounding sphere in the world.
    struct Visible {
        float depth = 0.f;
        const DrawItem* item = nullptr;  // or a field of streaks
        const StreakDraw* streaks = nullptr;
        glm::vec3 centre{0.f};
        float radius = 0.f;
        // The box around the mesh, when its frame has square corners (no shear): centred on
        // `centre`, half sizes along unit axes. Long walls and floors reach far fewer lights by it.
        bool boxed = false;
        glm::vec3 axes[3];
        glm::vec3 half{0.f};
    };
    struct PackedLight {
        LightType type = LightType::Point;
        glm::vec3 position{0.f}, direction{0.f, 0.f, 1.f}, color{0.f};
        float range = 1.f;
        glm::vec2 cone{1.f};  // cosines of the outer and inner half angles
        float sinOuter = 0.f;
    };
    /// Whether the light can add anything to a mesh inside the sphere.
    static bool Reaches(const PackedLight& light, const Visible& visible);
    /// Sets the visible's box from the mesh's half sizes in its own frame, unless the model shears it.
    static void BoxAround(const glm::mat4& model, glm::vec3 half, Visible& v);
    /// Uploads the lights that reach the mesh, unless the last draw had the same ones.
    void UseLightsFor(const Visible& visible);
    std::vector<Visible> opaque_, seeThrough_;
    std::vector<PackedLight> lights_;
    std::vector<int> chosen_, uploadedLights_;
    float sceneScale_ = 1.f;
    std::unique_ptr<RenderTexture> sceneTarget_;  // not in the named registry: no scene can show it
    bool sceneDrawn_ = false;                     // it holds a picture PresentScene has not shown yet
    bool sceneTargetFailed_ = false;
    // What the offscreen picture shows: the last screen view drawn into it, as it was given.
    struct Kept {
        bool valid = false;
        ViewDesc view;
        std::vector<DrawItem> items;
        std::vector<unsigned> screenRenders;  // each item's render texture's count of renders
        std::vector<StreakDraw> streaks;
        std::vector<LightItem> lights;
        SceneLook look;
        int width = 0, height = 0, screenW = 0, screenH = 0;
    };
    bool SameAsKept(const ViewDesc& view, const std::vector<DrawItem>& items,
                    const std::vector<StreakDraw>& streaks, const std::vector<LightItem>& lights,
                    const SceneLook& look, int screenW, int screenH) const;
    Kept kept_;
    int reusedViews_ = 0;
};

}  // namespace Engine
