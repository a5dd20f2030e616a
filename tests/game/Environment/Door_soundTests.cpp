#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/backend/SilentBackend.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/Environment/Door_sound.h"
#include "tests/game/Environment/HouseFixture.h"

namespace {

// All 8000 samples hold 1000, so the clip has real content.
Engine::AudioClipPtr Sound(const char* name) {
    return std::make_shared<Engine::AudioClip>(name, 1, 8000, std::vector<int16_t>(8000, 1000));
}

TEST(Door_soundTest, EachIndexPlaysItsClipOnceOnTheDoorsSource) {
    struct Case {
        const char* name;
        long long index;  // as an animation event passes it
        bool clipSet;
        int oneShots;
    };
    const Case cases[] = {
        {"0: the first clip", 0, true, 1},
        {"1: the second clip", 1, true, 1},
        {"2: nothing", 2, true, 0},
        {"-1: nothing", -1, true, 0},
        {"0 without its clip: nothing", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Audio::UseSilentBackend();
        {
            Engine::World w;
            auto& o = w.CreateObject("Door");
            auto* source = o.AddComponent<Engine::AudioSource>();
            auto* sound = o.AddComponent<Door_sound>();
            if (c.clipSet) {
                sound->AudioEvent = Sound("creak");
                sound->AudioEvent_2 = Sound("slam");
            }
            sound->VolumeClip2 = 0.3f;
            // The assertion shows that the method was found and called, so a count of 0 means it
            // chose to play nothing.
            ASSERT_TRUE(Engine::Registry::Call(*sound, "AudioEvantPlay", c.index));
            EXPECT_EQ(Engine::Audio::OneShotCount(source), c.oneShots);
        }
        Engine::Audio::Shutdown();
    }
}

TEST(Door_soundTest, WithoutAnAudioSourceNothingPlays) {
    Engine::Audio::UseSilentBackend();
    {
        Engine::World w;
        auto* sound = w.CreateObject("Door").AddComponent<Door_sound>();
        sound->AudioEvent = Sound("creak");
        sound->AudioEvantPlay(0);
        EXPECT_EQ(Engine::Audio::OneShotCount(nullptr), 0);
    }
    Engine::Audio::Shutdown();
}

}  // namespace
