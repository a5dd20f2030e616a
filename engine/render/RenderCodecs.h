#pragma once
// Scene-file codecs for render types: a render texture field is the name of a texture declared
// in the file's "renderTextures"; light types and mesh names are their lower-case words.
// Include from .cpp files only (it brings the registry and JSON).
#include "engine/core/Reflect.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/View.h"

namespace Engine {

template <>
struct Codec<RenderTexture*> {
    static void Read(const Json& j, RenderTexture*& v, ReadContext& ctx, const JsonPath& path) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) return ctx.Fail(path, "expected a render texture name, got " + JsonTypeName(j));
        const std::string name = j.get<std::string>();
        auto known = ctx.knownNames.find("renderTexture");
        bool declared =
            known != ctx.knownNames.end() ? known->second(name) : RenderTexture::Find(name) != nullptr;
        if (!declared)
            return ctx.Fail(path, "unknown render texture '" + name + "' (declare it in \"renderTextures\")");
        if (ctx.loadAssets) {
            // The loader declares the file's textures before its objects; look up once they exist.
            ctx.Defer([&v, name] { v = RenderTexture::Find(name); });
        }
    }
    static Json Write(RenderTexture* const& v) { return v ? Json(v->name()) : Json(nullptr); }
    static Json Schema() {
        return {{"type", {"string", "null"}},
                {"description", "a render texture declared in \"renderTextures\""}};
    }
};

template <>
struct EnumNames<LightType> {
    static constexpr std::pair<const char*, LightType> values[] = {
        {"directional", LightType::Directional}, {"point", LightType::Point}, {"spot", LightType::Spot}};
};

template <>
struct EnumNames<MeshKind> {
    static constexpr std::pair<const char*, MeshKind> values[] = {
        {"box", MeshKind::Box},       {"plane", MeshKind::Plane},       {"quad", MeshKind::Quad},
        {"sphere", MeshKind::Sphere}, {"cylinder", MeshKind::Cylinder}, {"capsule", MeshKind::Capsule}};
};

}  // namespace Engine
