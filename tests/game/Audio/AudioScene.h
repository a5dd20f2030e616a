#pragma once
// A World for the audio components: its own asset folder with two WAV loops, a scene file built
// and activated into it, and a kinematic "Player" capsule moved by teleporting its transform, so
// the real Bullet trigger pairs reach the zones.
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"
#include "engine/scene/SceneFile.h"
#include "tests/engine/audio/AudioTestKit.h"
#include "tests/game/StoryTestSupport.h"

namespace AudioSceneTest {

constexpr float kFrame = 1.f / 60.f;

/// Mono 16-bit WAV bytes of a sine lasting `seconds`.
inline std::string ToneWav(double seconds, double hz) {
    auto clip = AudioTest::Tone(seconds, 0.8f, hz);
    const auto& s = clip->samples();
    std::string data(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(int16_t));
    return AudioTest::Wav(1, 1, AudioTest::kRate, 16, data);
}

class AudioScene : public StoryTest::StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        Engine::Audio::UseSilentBackend();
        WriteAsset("sounds/wind.wav", ToneWav(1.0, 441.0));
        WriteAsset("sounds/rain.wav", ToneWav(1.0, 882.0));
        WriteAsset("sounds/creak.wav", ToneWav(0.1, 300.0));
    }
    void TearDown() override {
        Engine::Audio::Shutdown();
        StoryWorld::TearDown();
    }
    /// Builds and activates a scene file; fails the test on any error.
    void Load(const std::string& text) {
        auto result = Engine::BuildSceneFromText(world, text, "Audio.json", "Audio", 0);
        ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
        world.SetActiveScene(*result.scene);
        world.ActivateScene(*result.scene);
    }
    Engine::SceneObject& Object(const std::string& id) {
        auto* o = world.FindByIdOrPath(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    template <class T>
    T& Get(const std::string& id) {
        auto* c = Object(id).GetComponent<T>();
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    /// Teleports an object; its trigger pairs change at the next fixed step.
    void MoveTo(const std::string& id, Engine::Vec3 p) { Object(id).transform().SetPosition(p); }
    void Frames(int n) { world.StepFrames(n, kFrame); }
    void Seconds(double s) { world.StepSeconds(s, kFrame); }
};

}  // namespace AudioSceneTest
