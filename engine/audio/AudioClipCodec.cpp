#include "engine/audio/AudioClipCodec.h"

#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/files/AssetFolder.h"

namespace Engine {

void Codec<AudioClipPtr>::Read(const Json& j, AudioClipPtr& v, ReadContext& ctx, const JsonPath& path) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string())
        return ctx.Fail(path, fmt::format("expected an audio clip path, got {}", JsonTypeName(j)));
    std::string asset = j.get<std::string>();
    std::string reason;
    if (!ctx.loadAssets) {
        if (!AssetFolder::Resolve(asset, &reason))
            return ctx.Fail(path, fmt::format("audio clip '{}': {}", asset, reason));
        if (!AssetFolder::Exists(asset))
            return ctx.Fail(path, fmt::format("audio clip '{}' is not in the asset folder", asset));
        return;
    }
    v = AudioClip::Load(asset, &reason);
    if (v) return;
    // A path that names nothing is the scene's fault; a sound that is there but does not load
    // (damaged, too long, not a regular file) is the file's: the scene plays without it.
    std::error_code ec;
    auto file = AssetFolder::Resolve(asset);
    if (!file || std::filesystem::symlink_status(*file, ec).type() == std::filesystem::file_type::not_found)
        return ctx.Fail(path, fmt::format("audio clip '{}': {}", asset, reason));
    Log::Error(fmt::format("[Audio] Cannot load clip '{}': {}; playing on without it", asset, reason));
}

Json Codec<AudioClipPtr>::Write(const AudioClipPtr& v) {
    if (!v) return nullptr;
    if (!v->path().empty()) return v->path();
    return v->name();
}

}  // namespace Engine
