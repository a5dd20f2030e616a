#include "engine/render/backend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <tuple>
#include <utility>

#include <SDL2/SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <fmt/format.h>

#include "engine/core/Threads.h"
#include "engine/render/RenderTexture.h"

namespace Engine {

namespace {

// One set of shaders for GL 3.3 core and GLES 3.0; GlShader puts the version line in front.
// Lit meshes, and the streaks of a StreakField (uStreaks): one instance each, placed by a hash of
// its number (the same as StreakScatter's), moved by the field's offset and wrapped into its box.
// One program for both, so a software rasteriser compiles its lighting once.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform bool uStreaks;
uniform mat3 uShape;
uniform vec3 uSpan;
uniform vec3 uOffset;
uniform uint uSeed;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
uint Hash(uint x) {
    x ^= x >> 16u;
    x *= 0x7feb352du;
    x ^= x >> 15u;
    x *= 0x846ca68bu;
    x ^= x >> 16u;
    return x;
}
float Unit(uint h) { return float(h >> 8u) * (1.0 / 16777216.0); }
void main() {
    vec3 local = aPosition;
    if (uStreaks) {
        uint i = uint(gl_InstanceID) * 3u + uSeed * 1536u;
        vec3 start = vec3(Unit(Hash(i)), Unit(Hash(i + 1u)), Unit(Hash(i + 2u))) * uSpan;
        local = mod(start + uOffset, uSpan) - 0.5 * uSpan + uShape * aPosition;
    }
    vec4 world = uModel * vec4(local, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

const char* kLitFragment = R"(
#define MAX_LIGHTS 8
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uUnlit;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
// Per light: its position and 1 / range, its direction and the cosine of its cone's edge, its
// colour and the cosine where the cone's rim begins; directional lights first, then point, then spot.
uniform vec4 uLight[MAX_LIGHTS * 3];
uniform ivec3 uLightEnds;  // where each kind ends
out vec4 fragColor;
void Shade(vec3 l, float att, vec3 lightColor, vec3 n, vec3 v, inout vec3 diffuse, inout vec3 specular) {
    float ndl = max(dot(n, l), 0.0);
    diffuse += lightColor * ndl * att;
    if (ndl > 0.0) {
        float s = max(dot(n, normalize(l + v)), 0.0);
        s *= s;  // s^32 by squaring: pow() costs far more on a software rasteriser
        s *= s;
        s *= s;
        s *= s;
        s *= s;
        specular += lightColor * s * 0.15 * att;
    }
}
void main() {
    // Sampling is dear on software rasterisers; plain-colour meshes skip it.
    vec4 tex = uTextured ? texture(uTexture, vUv) : vec4(1.0);
    vec3 base = uColor.rgb * tex.rgb;
    vec3 n = normalize(vNormal);
    vec3 toEye = uCameraPos - vWorld;
    float eyeDist = length(toEye);
    vec3 v = toEye / max(eyeDist, 1e-4);
    // Faces seen from behind (culling is off) are lit as their front.
    if (dot(n, v) < 0.0) n = -n;
    vec3 diffuse = uAmbient;
    vec3 specular = vec3(0.0);
    // One loop for each kind of light (uploaded in that order), each with its own math only: a
    // software rasteriser runs every branch of a loop's body for every light.
    for (int i = 0; i < uLightEnds.x; ++i)
        Shade(-uLight[3 * i + 1].xyz, 1.0, uLight[3 * i + 2].rgb, n, v, diffuse, specular);
    for (int i = uLightEnds.x; i < uLightEnds.y; ++i) {
        vec3 d = uLight[3 * i].xyz - vWorld;
        float dist = length(d);
        float x = clamp(dist * uLight[3 * i].w, 0.0, 1.0);
        float fall = 1.0 - x * x;
        Shade(d / max(dist, 1e-4), fall * fall / (1.0 + dist * dist * 0.25), uLight[3 * i + 2].rgb, n, v, diffuse,
              specular);
    }
    for (int i = uLightEnds.y; i < uLightEnds.z; ++i) {
        vec3 d = uLight[3 * i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float x = clamp(dist * uLight[3 * i].w, 0.0, 1.0);
        float fall = 1.0 - x * x;
        float cone = smoothstep(uLight[3 * i + 1].w, uLight[3 * i + 2].w, dot(-l, uLight[3 * i + 1].xyz));
        Shade(l, fall * fall / (1.0 + dist * dist * 0.25) * cone, uLight[3 * i + 2].rgb, n, v, diffuse, specular);
    }
    vec3 color = mix(base * diffuse + specular, base, uUnlit) + uEmission;
    if (uFogRange.y > uFogRange.x) {
        float f = clamp((eyeDist - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, uColor.a * tex.a);
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// The 3D picture stretched over the screen: nothing but the filtered texel.
const char* kStretchFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

constexpr int kUiFloatsPerVertex = 8;
constexpr int kFontBaseSize = 40;

struct PreparedFont {
    std::mutex mutex;
    std::string path;
    std::future<std::pair<std::unique_ptr<GlyphAtlas>, std::string>> atlas;
};
PreparedFont& Prepared() {
    static PreparedFont p;
    return p;
}
// The primitives wind their outside faces this way once projected (left-handed view).
constexpr GLenum kFrontFace = GL_CCW;

// The six planes of a view's clip volume, pointing inwards, from its view-projection matrix
// (-w <= x, y, z <= w): a mesh whose bounding sphere is outside one of them is not drawn.
struct ViewVolume {
    glm::vec4 planes[6];
    explicit ViewVolume(const glm::mat4& viewProj) {
        const glm::mat4 m = glm::transpose(viewProj);  // rows as columns
        for (int axis = 0; axis < 3; ++axis) {
            planes[axis * 2] = m[3] + m[axis];
            planes[axis * 2 + 1] = m[3] - m[axis];
        }
        for (glm::vec4& p : planes)
            p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
    }
    bool Outside(const glm::vec3& centre, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
        return false;
    }
};

}  // namespace

namespace {
uint32_t Hash(uint32_t x) {
    x ^= x >> 16u;
    x *= 0x7feb352du;
    x ^= x >> 15u;
    x *= 0x846ca68bu;
    x ^= x >> 16u;
    return x;
}
float Unit(uint32_t h) {
    return static_cast<float>(h >> 8u) * (1.f / 16777216.f);
}
}  // namespace

glm::vec3 StreakScatter(uint32_t i, uint32_t seed) {
    const uint32_t k = i * 3u + seed * 1536u;
    return {Unit(Hash(k)), Unit(Hash(k + 1u)), Unit(Hash(k + 2u))};
}

glm::mat4 ViewMatrix(const ViewDesc& view) {
    glm::mat4 world = glm::translate(glm::mat4(1.f), view.position) * glm::mat4_cast(view.rotation);
    return glm::inverse(world);
}

glm::mat4 ProjectionMatrix(const ViewDesc& view, float aspect) {
    float fov = glm::radians(std::clamp(view.fieldOfView, 1.f, 179.f));
    float nearClip = std::max(view.nearClip, 1e-4f);
    float farClip = std::max(view.farClip, nearClip * 1.001f);
    return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), nearClip, farClip);
}

std::unique_ptr<Renderer> Renderer::Create(bool gles, std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->gles_ = gles;
    if (!r->lit_.Build("lit", kLitVertex, kLitFragment, gles, error)) return nullptr;
    if (!r->ui_.Build("ui", kUiVertex, kUiFragment, gles, error)) return nullptr;
    if (!r->stretch_.Build("stretch", kUiVertex, kStretchFragment, gles, error)) return nullptr;
    for (MeshKind k : {MeshKind::Box, MeshKind::Plane, MeshKind::Quad, MeshKind::Sphere, MeshKind::Cylinder,
                       MeshKind::Capsule})
        r->meshes_[k] = std::make_unique<GpuMesh>(BuildPrimitive(k));
    Bitmap white(1, 1);
    white.Set(0, 0, {255, 255, 255, 255});
    r->white_ = GlTexture(white, false);
    Bitmap black(1, 1);
    black.Set(0, 0, {0, 0, 0, 255});
    r->black_ = GlTexture(black, false);

    glGenVertexArrays(1, &r->uiVao_);
    glBindVertexArray(r->uiVao_);
    glGenBuffers(1, &r->uiVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, r->uiVbo_);
    const GLsizei stride = kUiFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = fmt::format("GL error {} while setting up the renderer", err);
        return nullptr;
    }
    return r;
}

Renderer::~Renderer() {
    RenderTexture::ReleaseAllGpu();
    if (sceneTarget_) sceneTarget_->ReleaseGpu();
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
}

void Renderer::PrepareFont(const std::string& fontPath) {
    PreparedFont& p = Prepared();
    std::lock_guard lock(p.mutex);
    if (p.atlas.valid()) return;
    p.path = fontPath;
    // Without threads the glyphs render when the font is first drawn.
    p.atlas = std::async(kHasThreads ? std::launch::async : std::launch::deferred, [fontPath] {
        std::string error;
        auto atlas = GlyphAtlas::Build(fontPath, kFontBaseSize, error);
        // SDL keeps per-thread state (its error text) that only this thread can free.
        SDL_TLSCleanup();
        return std::pair(std::move(atlas), error);
    });
}

const GlyphAtlas* Renderer::Font() {
    if (!font_ && !fontFailed_) {
        std::string error;
        {
            PreparedFont& p = Prepared();
            std::lock_guard lock(p.mutex);
            if (p.atlas.valid() && p.path == fontPath_) std::tie(font_, error) = p.atlas.get();
        }
        if (!font_ && error.empty()) font_ = GlyphAtlas::Build(fontPath_, kFontBaseSize, error);
        if (!font_) {
            fontFailed_ = true;
            errors_.push_back(fmt::format("cannot load the UI font {}", error));
            return nullptr;
        }
        fontTexture_ = GlTexture(font_->image(), true, false);  // mipmapping the atlas costs ~100 ms
    }
    return font_.get();
}

unsigned Renderer::TextureFor(const std::string& path) {
    if (path.empty()) return white_.id();
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.id() ? it->second.id() : white_.id();
    std::string error;
    auto img = LoadImageFile(path, error);
    if (!img) {
        errors_.push_back(fmt::format("cannot load texture {}", error));
        textures_.emplace(path, GlTexture());
        return white_.id();
    }
    return textures_.emplace(path, GlTexture(*img, true)).first->second.id();
}

void Renderer::SetSceneScale(float scale) {
    sceneScale_ = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.f) : 1.f;
}

RenderTexture* Renderer::SceneTarget(int screenW, int screenH) {
    if (sceneTargetFailed_) return nullptr;
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(screenW) * sceneScale_)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(screenH) * sceneScale_)));
    if (w >= screenW && h >= screenH) {
        if (sceneTarget_) sceneTarget_->ReleaseGpu();  // its memory is of no use at full size
        sceneTarget_.reset();
        return nullptr;
    }
    if (!sceneTarget_ || sceneTarget_->width() != w || sceneTarget_->height() != h) {
        if (sceneTarget_) sceneTarget_->ReleaseGpu();
        sceneTarget_ = std::make_unique<RenderTexture>("(scene)", w, h);
    }
    if (!sceneTarget_->BindForRendering()) {
        // Drawing at full size is slower but still the right picture.
        sceneTargetFailed_ = true;
        errors_.push_back("no offscreen framebuffer for the render scale: the view is drawn at full size");
        sceneTarget_.reset();
        return nullptr;
    }
    return sceneTarget_.get();
}

void Renderer::PresentScene(int screenW, int screenH) {
    if (!sceneDrawn_ || !sceneTarget_) return;
    sceneDrawn_ = false;
    // A quad over the whole screen rather than a blit, which took more CPU under llvmpipe; the
    // quad needs no clear of the screen under it.
    BeginUi(screenW, screenH);
    glDisable(GL_BLEND);
    stretch_.Use();
    glUniform2f(stretch_.Location("uScreen"), static_cast<float>(uiW_), static_cast<float>(uiH_));
    glUniform1i(stretch_.Location("uTexture"), 0);
    DrawQuad({0, 0}, {static_cast<float>(screenW), static_cast<float>(screenH)}, {1, 1, 1, 1},
             sceneTarget_->colorTexture());
    FlushUi();
    glBindVertexArray(0);
}

void Renderer::ClearScreen(glm::vec4 color, int screenW, int screenH) {
    sceneDrawn_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenW, screenH);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::RenderView(const ViewDesc& view, const std::vector<DrawItem>& items,
                          const std::vector<LightItem>& lights, const SceneLook& look, int screenW,
                          int screenH) {
    RenderView(view, items, {}, lights, look, screenW, screenH);
}

void Renderer::RenderView(const ViewDesc& view, const std::vector<DrawItem>& items,
                          const std::vector<StreakDraw>& streaks, const std::vector<LightItem>& lights,
                          const SceneLook& look, int screenW, int screenH) {
    // A view of the screen keeps the screen's shape at any render scale.
    float aspect = static_cast<float>(screenW) / static_cast<float>(std::max(screenH, 1));
    if (view.target) {
        if (!view.target->BindForRendering()) {
            errors_.push_back(fmt::format("render texture {} cannot be drawn into", view.target->name()));
            return;
        }
        aspect = static_cast<float>(view.target->width()) / static_cast<float>(view.target->height());
    } else if (RenderTexture* picture = SceneTarget(screenW, screenH)) {
        // The picture holds the last view drawn into it: the same view again needs no drawing.
        const bool same = kept_.width == picture->width() && kept_.height == picture->height() &&
                          SameAsKept(view, items, streaks, lights, look, screenW, screenH);
        sceneDrawn_ = true;  // bound, with the viewport at its size
        if (same) {
            ++reusedViews_;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        kept_.valid = true;
        kept_.view = view;
        kept_.items = items;
        kept_.screenRenders.clear();
        for (const DrawItem& item : items)
            kept_.screenRenders.push_back(item.renderTexture ? item.renderTexture->renderCount() : 0);
        kept_.streaks = streaks;
        kept_.lights = lights;
        kept_.look = look;
        kept_.width = picture->width();
        kept_.height = picture->height();
        kept_.screenW = screenW;
        kept_.screenH = screenH;
    } else {
        kept_.valid = false;
        sceneDrawn_ = false;  // drawn over whatever was waiting to be stretched
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenW, screenH);
    }
    glDepthMask(GL_TRUE);
    glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    const glm::mat4 viewProj = ProjectionMatrix(view, aspect) * ViewMatrix(view);

    // Every light of the view in the shader's terms; lights that add nothing are left out.
    lights_.clear();
    for (const LightItem& l : lights) {
        PackedLight p;
        p.type = l.type;
        p.position = l.position;
        p.direction = glm::length(l.direction) > 0.f ? glm::normalize(l.direction) : glm::vec3(0, 0, 1);
        p.color = l.color * std::max(l.intensity, 0.f);
        p.range = std::max(l.range, 1e-3f);
        const float half = glm::radians(std::clamp(l.spotAngle, 1.f, 179.f) * 0.5f);
        p.cone = {std::cos(half), std::cos(half * 0.75f)};  // soft rim over the outer quarter
        p.sinOuter = std::sin(half);
        if (p.color != glm::vec3(0.f)) lights_.push_back(p);
    }
    lit_.Use();
    glUniformMatrix4fv(lit_.Location("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(lit_.Location("uCameraPos"), 1, glm::value_ptr(view.position));
    glUniform3fv(lit_.Location("uAmbient"), 1, glm::value_ptr(look.ambient));
    glUniform3fv(lit_.Location("uFogColor"), 1, glm::value_ptr(look.fogColor));
    glUniform2f(lit_.Location("uFogRange"), look.fogStart, look.fogEnd);
    glUniform1i(lit_.Location("uTexture"), 0);
    glUniform1i(lit_.Location("uStreaks"), 0);
    uploadedLights_.assign(1, -1);  // nothing uploaded for this view yet

    glActiveTexture(GL_TEXTURE0);
    glFrontFace(kFrontFace);
    glCullFace(GL_BACK);
    bool culling = false;
    bool streaking = false;
    auto drawStreaks = [&](const Visible& visible) {
        const StreakDraw& field = *visible.streaks;
        if (!streaking) {
            streaking = true;
            glUniform1i(lit_.Location("uStreaks"), 1);
            glUniform1f(lit_.Location("uUnlit"), 0.f);
            glUniform1i(lit_.Location("uTextured"), 0);
        }
        if (!culling) {
            culling = true;  // boxes
            glEnable(GL_CULL_FACE);
        }
        UseLightsFor(visible);
        glUniformMatrix4fv(lit_.Location("uModel"), 1, GL_FALSE, glm::value_ptr(field.model));
        glUniformMatrix3fv(lit_.Location("uShape"), 1, GL_FALSE, glm::value_ptr(field.shape));
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(field.model) * field.shape));
        glUniformMatrix3fv(lit_.Location("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
        glUniform3fv(lit_.Location("uSpan"), 1, glm::value_ptr(field.span));
        glUniform3fv(lit_.Location("uOffset"), 1, glm::value_ptr(field.offset));
        glUniform1ui(lit_.Location("uSeed"), field.seed);
        glUniform4fv(lit_.Location("uColor"), 1, glm::value_ptr(field.color));
        glUniform3fv(lit_.Location("uEmission"), 1, glm::value_ptr(field.emission));
        glBindTexture(GL_TEXTURE_2D, white_.id());
        meshes_.at(MeshKind::Box)->DrawInstanced(field.count);
        ++drawCalls_;
    };
    auto draw = [&](const Visible& visible) {
        if (visible.streaks) return drawStreaks(visible);
        if (streaking) {
            streaking = false;
            glUniform1i(lit_.Location("uStreaks"), 0);
        }
        const DrawItem& item = *visible.item;
        // Closed shapes never show their inside; flat ones are seen from both sides.
        const bool closed = item.mesh != MeshKind::Plane && item.mesh != MeshKind::Quad;
        if (closed != culling) {
            culling = closed;
            culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        }
        UseLightsFor(visible);
        glUniformMatrix4fv(lit_.Location("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(lit_.Location("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4fv(lit_.Location("uColor"), 1, glm::value_ptr(item.color));
        glUniform3fv(lit_.Location("uEmission"), 1, glm::value_ptr(item.emission));
        GLuint tex = TextureFor(item.texture);
        if (item.renderTexture) {
            // A texture never samples itself while it is being drawn into: that reads undefined pixels.
            bool usable = item.renderTexture != view.target && item.renderTexture->colorTexture() != 0;
            tex = usable ? item.renderTexture->colorTexture() : black_.id();
        }
        glUniform1f(lit_.Location("uUnlit"), item.renderTexture ? 1.f : 0.f);
        glUniform1i(lit_.Location("uTextured"), tex != white_.id() ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, tex);
        meshes_.at(item.mesh)->Draw();
        ++drawCalls_;
    };
    // Meshes wholly outside the view cost a draw call and their vertices for nothing. Opaque ones
    // go nearest first: the depth test then rejects hidden pixels before they are shaded, which
    // is most of a frame's cost on a software rasteriser.
    const glm::mat4 viewMatrix = ViewMatrix(view);
    const ViewVolume volume(viewProj);
    opaque_.clear();
    seeThrough_.clear();
    for (const DrawItem& item : items) {
        const GpuMesh& mesh = *meshes_.at(item.mesh);
        Visible v;
        v.item = &item;
        v.centre = glm::vec3(item.model * glm::vec4(mesh.boundsCentre(), 1.f));
        v.radius = mesh.boundsRadius() *
                   std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                             glm::length(glm::vec3(item.model[2]))});
        if (volume.Outside(v.centre, v.radius)) continue;
        BoxAround(item.model, mesh.boundsHalfSize(), v);
        v.depth = (viewMatrix * item.model[3]).z;
        (item.color.a >= 1.f ? opaque_ : seeThrough_).push_back(v);
    }
    // A field as one mesh: its box (and a streak's reach beyond it), after the meshes of its kind.
    const size_t opaqueMeshes = opaque_.size();
    for (const StreakDraw& field : streaks) {
        if (field.count <= 0) continue;
        Visible v;
        v.streaks = &field;
        v.centre = glm::vec3(field.model[3]);
        const float reach = glm::length(field.shape * glm::vec3(0.5f));
        v.radius = (glm::length(field.span) * 0.5f + reach) *
                   std::max({glm::length(glm::vec3(field.model[0])), glm::length(glm::vec3(field.model[1])),
                             glm::length(glm::vec3(field.model[2]))});
        if (volume.Outside(v.centre, v.radius)) continue;
        v.depth = (viewMatrix * field.model[3]).z;
        (field.color.a >= 1.f ? opaque_ : seeThrough_).push_back(v);
    }
    std::sort(opaque_.begin(), opaque_.begin() + static_cast<std::ptrdiff_t>(opaqueMeshes),
              [](const Visible& a, const Visible& b) { return a.depth < b.depth; });
    for (const Visible& v : opaque_)
        draw(v);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Visible& v : seeThrough_)
        draw(v);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    if (view.target) view.target->MarkRendered();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::SameAsKept(const ViewDesc& view, const std::vector<DrawItem>& items,
                          const std::vector<StreakDraw>& streaks, const std::vector<LightItem>& lights,
                          const SceneLook& look, int screenW, int screenH) const {
    if (!kept_.valid || !(view == kept_.view) || screenW != kept_.screenW || screenH != kept_.screenH ||
        !(look == kept_.look) || lights != kept_.lights || streaks != kept_.streaks || items != kept_.items)
        return false;
    // A screen showing a camera's picture changes with every render of it.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].renderTexture && items[i].renderTexture->renderCount() != kept_.screenRenders[i])
            return false;
    return true;
}

void Renderer::BoxAround(const glm::mat4& model, glm::vec3 half, Visible& v) {
    glm::vec3 lengths{0.f};
    for (int k = 0; k < 3; ++k) {
        lengths[k] = glm::length(glm::vec3(model[k]));
        if (!(lengths[k] > 1e-12f)) return;  // flattened to nothing, or not a number: the sphere serves
        v.axes[k] = glm::vec3(model[k]) / lengths[k];
    }
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (std::abs(glm::dot(v.axes[a], v.axes[b])) > 1e-4f) return;  // sheared: the sphere serves
    v.half = half * lengths;
    v.boxed = true;
}

bool Renderer::Reaches(const PackedLight& light, const Visible& visible) {
    if (light.type == LightType::Directional) return true;
    const glm::vec3 centre = visible.centre;
    const float radius = visible.radius;
    const glm::vec3 d = centre - light.position;
    const float distance = glm::length(d);
    if (distance >= light.range + radius) return false;  // the falloff is zero from the range on
    if (visible.boxed) {
        float gap = 0.f;  // from the light to the nearest point of the box, squared
        for (int k = 0; k < 3; ++k) {
            const float out = std::abs(glm::dot(d, visible.axes[k])) - visible.half[k];
            if (out > 0.f) gap += out * out;
        }
        if (gap >= light.range * light.range) return false;
    }
    if (light.type == LightType::Point || distance <= radius) return true;
    // A sphere is outside a cone when its centre is further than its radius from the cone's side.
    const float along = glm::dot(d, light.direction);
    const float across = std::sqrt(std::max(distance * distance - along * along, 0.f));
    return light.cone.x * across - light.sinOuter * along <= radius;
}

void Renderer::UseLightsFor(const Visible& visible) {
    // Directional lights first, then the nearest that reach the mesh, up to the shader's limit.
    chosen_.clear();
    for (int i = 0; i < static_cast<int>(lights_.size()); ++i)
        if (Reaches(lights_[i], visible)) chosen_.push_back(i);
    auto distance = [&](int i) {
        return lights_[i].type == LightType::Directional ? -1.f
                                                         : glm::distance(lights_[i].position, visible.centre);
    };
    if (chosen_.size() > static_cast<size_t>(kMaxLights)) {
        std::stable_sort(chosen_.begin(), chosen_.end(),
                         [&](int a, int b) { return distance(a) < distance(b); });
        chosen_.resize(kMaxLights);
    }
    // By kind, as the shader's loops take them.
    std::stable_sort(chosen_.begin(), chosen_.end(),
                     [&](int a, int b) { return lights_[a].type < lights_[b].type; });
    if (chosen_ == uploadedLights_) return;
    uploadedLights_ = chosen_;
    glm::vec4 packed[kMaxLights * 3];
    int ends[3] = {0, 0, 0};
    const auto count = static_cast<int>(chosen_.size());
    for (int k = 0; k < count; ++k) {
        const PackedLight& l = lights_[chosen_[k]];
        packed[3 * k] = {l.position, l.type == LightType::Directional ? 0.f : 1.f / l.range};
        packed[3 * k + 1] = {l.direction, l.cone.x};
        packed[3 * k + 2] = {l.color, l.cone.y};
        for (int kind = static_cast<int>(l.type); kind < 3; ++kind)
            ends[kind] = k + 1;
    }
    glUniform3i(lit_.Location("uLightEnds"), ends[0], ends[1], ends[2]);
    if (count > 0) glUniform4fv(lit_.Location("uLight"), count * 3, glm::value_ptr(packed[0]));
}

void Renderer::BeginUi(int screenW, int screenH) {
    uiW_ = std::max(screenW, 1);
    uiH_ = std::max(screenH, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, uiW_, uiH_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui_.Use();
    glUniform2f(ui_.Location("uScreen"), static_cast<float>(uiW_), static_cast<float>(uiH_));
    glUniform1i(ui_.Location("uTexture"), 0);
    uiVertices_.clear();
    uiTexture_ = white_.id();
}

void Renderer::DrawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 color, unsigned texture, glm::vec2 uvMin,
                        glm::vec2 uvMax) {
    if (color.a <= 0.f) return;
    unsigned tex = texture ? texture : white_.id();
    if (tex != uiTexture_) {
        FlushUi();
        uiTexture_ = tex;
    }
    const float quad[6][4] = {{min.x, min.y, uvMin.x, uvMin.y}, {max.x, min.y, uvMax.x, uvMin.y},
                              {max.x, max.y, uvMax.x, uvMax.y}, {min.x, min.y, uvMin.x, uvMin.y},
                              {max.x, max.y, uvMax.x, uvMax.y}, {min.x, max.y, uvMin.x, uvMax.y}};
    for (const auto& v : quad)
        uiVertices_.insert(uiVertices_.end(), {v[0], v[1], v[2], v[3], color.r, color.g, color.b, color.a});
}

void Renderer::DrawText(std::string_view text, float fontSize, glm::vec2 boxMin, glm::vec2 boxSize,
                        glm::vec4 color, TextAlign align, TextVAlign valign, bool wrap) {
    const GlyphAtlas* font = Font();
    if (!font || color.a <= 0.f) return;
    for (const GlyphQuad& q : font->Layout(text, fontSize, boxMin, boxSize, align, valign, wrap))
        DrawQuad(q.min, q.max, color, fontTexture_.id(), q.uvMin, q.uvMax);
}

void Renderer::DrawTextRun(std::string_view text, float fontSize, glm::vec2 baseline, glm::vec4 color,
                           bool bold) {
    const GlyphAtlas* font = Font();
    if (!font || color.a <= 0.f) return;
    const float offset = std::max(1.f, fontSize / 24.f);
    for (int pass = 0; pass < (bold ? 2 : 1); ++pass)
        for (const GlyphQuad& q :
             font->LayoutRun(text, fontSize, baseline + glm::vec2(offset * pass * 0.5f, 0)))
            DrawQuad(q.min, q.max, color, fontTexture_.id(), q.uvMin, q.uvMax);
}

void Renderer::FlushUi() {
    if (uiVertices_.empty()) return;
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(float)),
                 uiVertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uiTexture_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVertices_.size() / kUiFloatsPerVertex));
    ++drawCalls_;
    uiVertices_.clear();
}

void Renderer::EndUi() {
    FlushUi();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

Bitmap Renderer::CaptureScreen(int screenW, int screenH) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    return ReadFramebuffer(0, 0, screenW, screenH);
}

int Renderer::TakeReusedViews() {
    return std::exchange(reusedViews_, 0);
}

int Renderer::TakeDrawCalls() {
    int n = drawCalls_;
    drawCalls_ = 0;
    return n;
}

std::vector<std::string> Renderer::TakeErrors() {
    return std::exchange(errors_, {});
}

}  // namespace Engine
