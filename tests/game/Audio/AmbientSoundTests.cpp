#include <cmath>
#include <functional>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Audio/AmbientSoundController.h"
#include "game/Audio/IndoorZone.h"
#include "tests/game/Audio/AudioScene.h"

using AudioSceneTest::kFrame;
using Brevmoor::Audio::AmbientSoundController;
using Brevmoor::Audio::IndoorZone;

namespace {

// A house (indoor zone) at the origin, a porch (inverted zone) at x = 10, the player and an
// untagged crate out in the open.
std::string WalkScene(const char* playerPosition = "[-10, 0, 0]") {
    return std::string(R"({"objects": [
      {"name": "Weather", "id": "weather", "components": [
        {"type": "AmbientSoundController", "windClip": "sounds/wind.wav", "rainClip": "sounds/rain.wav",
         "fadeDuration": 1}]},
      {"name": "House", "id": "house", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}, {"type": "IndoorZone"}]},
      {"name": "Porch", "id": "porch", "position": [10, 0, 0], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
        {"type": "IndoorZone", "isIndoor": false}]},
      {"name": "Crate", "id": "crate", "position": [-20, 0, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
      {"name": "Player", "id": "player", "tag": "Player", "position": )") +
           playerPosition + R"(, "components": [
        {"type": "Rigidbody", "isKinematic": true},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]}
    ]})";
}

class AmbientSound : public AudioSceneTest::AudioScene {
protected:
    AmbientSoundController* ambient = nullptr;
    Engine::AudioSource* wind = nullptr;
    Engine::AudioSource* rain = nullptr;

    void LoadWalk(const char* playerPosition = "[-10, 0, 0]") {
        Load(WalkScene(playerPosition));
        ambient = &Get<AmbientSoundController>("weather");
        wind = ambient->windSource.get();
        rain = ambient->rainSource.get();
        ASSERT_TRUE(wind && rain && wind != rain);
        Frames(2);
    }
    /// Steps until `done`; the game time it took, or a negative value after five seconds.
    double TimeUntil(const std::function<bool()>& done) {
        const double start = world.time();
        while (!done()) {
            if (world.time() - start > 5.0) return -1.0;
            world.Step(kFrame);
        }
        return world.time() - start;
    }
    double CrossInto(const char* where, Engine::Vec3 p, bool indoorsAfter) {
        MoveTo("player", p);
        double t = TimeUntil([&] { return ambient->IsIndoors() == indoorsAfter; });
        EXPECT_GE(t, 0.0) << where;
        return t;
    }
    void ExpectPair(float w, float r) {
        EXPECT_FLOAT_EQ(wind->volume, w);
        EXPECT_FLOAT_EQ(rain->volume, r);
    }
};

TEST_F(AmbientSound, WalkingThroughTheZonesFadesBetweenThePairs) {
    LoadWalk();
    // Set up silent: both loops on 2D sources, nothing playing yet.
    EXPECT_EQ(wind->clip->path(), "sounds/wind.wav");
    EXPECT_EQ(rain->clip->path(), "sounds/rain.wav");
    EXPECT_TRUE(wind->loop && rain->loop);
    EXPECT_EQ(wind->spatialBlend, 0.f);
    ExpectPair(0.f, 0.f);
    EXPECT_FALSE(wind->isPlaying());
    EXPECT_EQ(&ambient->object().scene(), &world.persistentScene());

    ambient->StartAmbientSounds();
    ExpectPair(0.6f, 0.5f);  // at once, no fade in
    EXPECT_TRUE(wind->isPlaying() && rain->isPlaying());

    MoveTo("crate", {0, 0, 0});  // only the player's collider counts
    Frames(6);
    EXPECT_FALSE(ambient->IsIndoors());
    ExpectPair(0.6f, 0.5f);

    CrossInto("house", {0, 0, 0}, true);
    Frames(30);
    EXPECT_GT(wind->volume, 0.3f);
    EXPECT_LT(wind->volume, 0.5f);
    const double fade = TimeUntil([&] { return wind->volume == 0.2f; }) + 30 * kFrame;
    EXPECT_NEAR(fade, 1.0, 1.5 * kFrame);
    ExpectPair(0.2f, 0.1f);

    // Out and back in before the outward fade ends: the last crossing wins.
    CrossInto("outside", {-10, 0, 0}, false);
    Frames(12);
    const float dipped = wind->volume;
    EXPECT_GT(dipped, 0.2f);
    EXPECT_LT(dipped, 0.6f);
    CrossInto("house again", {0, 0, 0}, true);
    Seconds(1.1);
    ExpectPair(0.2f, 0.1f);

    // The porch works inverted: walking in says outdoors, walking out says indoors.
    CrossInto("porch", {10, 0, 0}, false);
    Seconds(1.1);
    ExpectPair(0.6f, 0.5f);
    CrossInto("away from the porch", {-10, 0, 0}, true);
    Seconds(1.1);
    ExpectPair(0.2f, 0.1f);
    EXPECT_EQ(Engine::Registry::Dump(*ambient)["state"]["isIndoors"], true);
}

TEST_F(AmbientSound, PlayerWhoStartsIndoorsHearsTheIndoorPairFromTheStart) {
    LoadWalk("[0, 0, 0]");
    EXPECT_TRUE(ambient->IsIndoors());  // the zone's enter came with the first fixed step
    Seconds(3.0);                       // the intro runs before the sound starts
    ExpectPair(0.2f, 0.1f);             // the silent sources were faded there already
    EXPECT_FALSE(wind->isPlaying());

    ambient->StartAmbientSounds();
    EXPECT_TRUE(ambient->IsIndoors());
    ExpectPair(0.2f, 0.1f);
    EXPECT_TRUE(wind->isPlaying());
    Frames(10);
    ExpectPair(0.2f, 0.1f);

    CrossInto("outside", {-10, 0, 0}, false);
    Seconds(1.1);
    ExpectPair(0.6f, 0.5f);
}

TEST_F(AmbientSound, SecondStartAndSecondStopDoNothing) {
    LoadWalk();
    ambient->StartAmbientSounds();
    CrossInto("house", {0, 0, 0}, true);
    Frames(10);
    const float midFade = wind->volume;
    ambient->StartAmbientSounds();  // already playing: the fade goes on, nothing jumps
    EXPECT_EQ(wind->volume, midFade);
    Seconds(1.1);
    ExpectPair(0.2f, 0.1f);

    ambient->StopAmbientSounds();
    EXPECT_FALSE(ambient->IsPlaying());
    Frames(30);
    EXPECT_NEAR(wind->volume, 0.1f, 0.01f);
    ambient->StopAmbientSounds();  // not playing any more: no second fade
    const double rest = TimeUntil([&] { return !wind->isPlaying(); });
    EXPECT_NEAR(rest + 30 * kFrame, 1.0, 1.5 * kFrame);
    EXPECT_FALSE(rain->isPlaying());
    ExpectPair(0.f, 0.f);

    ambient->StartAmbientSounds();  // accepted after a stop, at the pair of where the player is
    ExpectPair(0.2f, 0.1f);
    EXPECT_TRUE(wind->isPlaying());
}

TEST_F(AmbientSound, StartDuringTheFadeOutKeepsTheLoopsPlaying) {
    LoadWalk();
    ambient->StartAmbientSounds();
    Frames(5);
    ambient->StopAmbientSounds();
    Seconds(0.5);
    EXPECT_NEAR(wind->volume, 0.3f, 0.02f);
    ambient->StartAmbientSounds();
    ExpectPair(0.6f, 0.5f);
    Seconds(2.0);  // well past the end of the fade-out that was cut short
    ExpectPair(0.6f, 0.5f);
    EXPECT_TRUE(wind->isPlaying() && rain->isPlaying());
    EXPECT_TRUE(ambient->IsPlaying());
}

TEST_F(AmbientSound, SecondControllerRemovesItselfAndConfiguredSourcesAreKept) {
    auto& speakers = world.CreateObject("Speakers");
    auto* ownWind = speakers.AddComponent<Engine::AudioSource>();
    ownWind->loop = false;
    ownWind->volume = 1.f;
    ownWind->spatialBlend = 1.f;
    auto& first = world.CreateObject("Weather");
    first.SetActive(false);
    auto* a = first.AddComponent<AmbientSoundController>();
    a->windSource = ownWind;
    first.SetActive(true);
    EXPECT_EQ(AmbientSoundController::Instance(), a);
    EXPECT_EQ(a->windSource.get(), ownWind);
    EXPECT_TRUE(ownWind->loop);
    EXPECT_EQ(ownWind->volume, 0.f);
    EXPECT_EQ(ownWind->spatialBlend, 0.f);
    ASSERT_NE(a->rainSource.get(), nullptr);
    EXPECT_EQ(&a->rainSource->object(), &first);  // the missing one made on its own object

    auto& second = world.CreateObject("Weather (next scene)");
    second.AddComponent<AmbientSoundController>();
    EXPECT_TRUE(second.destroyed());
    EXPECT_EQ(AmbientSoundController::Instance(), a);
    world.Destroy(first);
    EXPECT_EQ(AmbientSoundController::Instance(), nullptr);
}

TEST_F(AmbientSound, ZoneThatGoesAwayWithThePlayerInsideChangesNothing) {
    LoadWalk("[0, 0, 0]");
    ambient->StartAmbientSounds();
    ASSERT_TRUE(ambient->IsIndoors());
    // Switched off with the player inside: he is still indoors, the weather stays soft.
    Object("house").SetActive(false);
    EXPECT_TRUE(ambient->IsIndoors());
    Seconds(1.1);
    ExpectPair(0.2f, 0.1f);
    Object("house").SetActive(true);  // a fresh enter, to the same state
    Seconds(1.1);
    EXPECT_TRUE(ambient->IsIndoors());
    EXPECT_EQ(Engine::Registry::Dump(Get<IndoorZone>("house"))["state"]["playersInside"], 1);
    ExpectPair(0.2f, 0.1f);

    // Zones without a controller do nothing.
    world.Destroy(ambient->object());
    MoveTo("player", {-10, 0, 0});
    Frames(3);
    EXPECT_EQ(AmbientSoundController::Instance(), nullptr);
}

// A restart made indoors: the loops fade out from where they are while the scene with the zone
// goes away, never louder on the way; the next scene starts its weather at the gate, outdoors.
TEST_F(AmbientSound, RestartMadeIndoorsFadesOutFromTheIndoorPairAndStartsOutdoors) {
    LoadWalk("[0, 0, 0]");
    ambient->StartAmbientSounds();
    ambient->StopAmbientSounds();
    world.Destroy(Object("house"));  // unloaded with its scene
    MoveTo("player", {-10, 0, 0});   // the next scene's player, at the gate
    float last = wind->volume;
    EXPECT_NEAR(last, 0.2f, 0.01f) << "from the indoor pair";
    const double silent = TimeUntil([&] {
        EXPECT_LE(wind->volume, last + 1e-6f) << "the fade-out went up";
        last = wind->volume;
        return !wind->isPlaying();
    });
    EXPECT_NEAR(silent, 1.0, 1.5 * kFrame) << "silent within the fade";
    ExpectPair(0.f, 0.f);
    ambient->StartAmbientSounds();
    EXPECT_FALSE(ambient->IsIndoors());
    ExpectPair(0.6f, 0.5f);
}

// The same crossings on OpenAL's loopback device: what the player hears.
class AmbientLoopback : public AudioTest::LoopbackWorld {
protected:
    static constexpr float kWind = 0.8f, kRain = 0.8f;
    AmbientSoundController* ambient = nullptr;
    Engine::SceneObject* player = nullptr;

    void SetUp() override {
        LoopbackWorld::SetUp();
        Engine::Log::SetEchoToStderr(false);
        auto& weather = world.CreateObject("Weather");
        weather.SetActive(false);
        ambient = weather.AddComponent<AmbientSoundController>();
        ambient->windClip = AudioTest::Tone(1.0, kWind, 441.0);
        ambient->rainClip = AudioTest::Tone(1.0, kRain, 882.0);
        ambient->fadeDuration = 0.5f;
        weather.SetActive(true);
        auto& house = world.CreateObject("House");
        auto* box = house.AddComponent<Engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({4, 4, 4});
        house.AddComponent<IndoorZone>();
        player = &world.CreateObject("Player");
        player->SetTag("Player");
        player->transform().SetPosition({-10, 0, 0});
        player->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        player->AddComponent<Engine::CapsuleCollider>();
    }
    void TearDown() override {
        Engine::Log::SetEchoToStderr(true);
        LoopbackWorld::TearDown();
    }
    /// The level over the next six frames.
    double Level() {
        std::vector<float> all;
        for (int i = 0; i < 6; ++i) {
            auto f = Frame();
            all.insert(all.end(), f.begin(), f.end());
        }
        return AudioTest::Rms(all);
    }
    static double Expected(float wind, float rain) {
        return std::sqrt((wind * kWind) * (wind * kWind) / 2 + (rain * kRain) * (rain * kRain) / 2);
    }
};

TEST_F(AmbientLoopback, OutdoorIndoorFadeOutAndAStartDuringIt) {
    Frames(3);
    EXPECT_LT(Level(), 1e-4);
    ambient->StartAmbientSounds();
    EXPECT_NEAR(Level(), Expected(0.6f, 0.5f), Expected(0.6f, 0.5f) * 0.05);

    player->transform().SetPosition({0, 0, 0});
    Frames(40);
    EXPECT_TRUE(ambient->IsIndoors());
    EXPECT_NEAR(Level(), Expected(0.2f, 0.1f), Expected(0.2f, 0.1f) * 0.05);

    ambient->StopAmbientSounds();
    Frames(40);
    EXPECT_LT(Level(), 1e-4);

    ambient->StartAmbientSounds();
    Frames(10);
    ambient->StopAmbientSounds();
    Frames(10);
    ambient->StartAmbientSounds();  // the fade-out is cancelled: the loops keep playing
    Frames(60);
    EXPECT_NEAR(Level(), Expected(0.2f, 0.1f), Expected(0.2f, 0.1f) * 0.05);
}

}  // namespace
