#include "engine/audio/AudioClipCodec.h"

#include "engine/io/AssetFolder.h"

namespace Engine {

void Codec<AudioClipPtr>::Read(const Json& j, AudioClipPtr& v, ReadContext& ctx, const std::string& path) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) return ctx.Fail(path, "expected an audio clip path, got " + JsonTypeName(j));
    std::string asset = j.get<std::string>();
    std::string reason;
    if (!ctx.loadAssets) {
        if (!AssetFolder::Resolve(asset, &reason))
            return ctx.Fail(path, "audio clip '" + asset + "': " + reason);
        if (!AssetFolder::Exists(asset))
            return ctx.Fail(path, "audio clip '" + asset + "' is not in the asset folder");
        return;
    }
    v = AudioClip::Load(asset, &reason);
    if (!v) ctx.Fail(path, "audio clip '" + asset + "': " + reason);
}

Json Codec<AudioClipPtr>::Write(const AudioClipPtr& v) {
    if (!v) return nullptr;
    if (!v->path().empty()) return v->path();
    return v->name();
}

}  // namespace Engine
