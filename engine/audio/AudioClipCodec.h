#pragma once
// Scene-file fields of type AudioClipPtr: a path inside the asset folder, or null. Include from
// the .cpp that describes a component with clip fields.
#include "engine/audio/AudioClip.h"
#include "engine/core/Reflect.h"

namespace Engine {

template <>
struct Codec<AudioClipPtr> {
    static void Read(const Json& j, AudioClipPtr& v, ReadContext& ctx, const JsonPath& path);
    static Json Write(const AudioClipPtr& v);
    static Json Schema() {
        return {{"type", {"string", "null"}},
                {"description", "a WAV or Ogg Vorbis file in the asset folder"}};
    }
};

}  // namespace Engine
