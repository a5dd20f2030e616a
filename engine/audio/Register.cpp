#include "engine/Register.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"
#include "engine/scene/SceneFile.h"

namespace Engine {
namespace {

// A background load reads its scene's clips on the worker that parsed it, and decodes them there
// when they will be heard: one Ogg clip takes longer than a frame's whole share of the build. (The
// silent backend needs only their lengths: they decode if ever a device plays them.)
void PreloadClip(const std::string& value) {
    // A clip path has a name before its extension: ".ogg" alone is some other string.
    if (value.size() <= 4 || !(value.ends_with(".ogg") || value.ends_with(".wav"))) return;
    std::string ignored;  // the build reports what does not load
    if (AudioClipPtr clip = AudioClip::Load(value, &ignored); clip && Audio::PlaysSamples())
        clip->DecodeNow();
}

}  // namespace

void RegisterAudio() {
    Registry::Add<AudioSource>();
    Registry::Add<AudioListener>();
    AddScenePreloader("audio clips", PreloadClip);
}

}  // namespace Engine
