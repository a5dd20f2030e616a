// A desktop player's mouse, for real: the game in a window on the X display, its pointer moved and
// clicked by xdotool as a mouse moves the X pointer. Every move is relative, from where the
// pointer really is, to a button's place as the game lays it out; every click lands where the
// pointer then is. Two interstitials closed by the mouse (the loading screen's, and one during play
// over the locked cursor, asked for as the ad runner asks), the front door opened by a click into
// the locked view, the pause left by its Resume with the look back at once, and the final screen's
// Restart. The keys come from the test (the mouse is what is tried here); the ending is switched
// on as the hide does it. Needs an X display and xdotool (scripts/install-deps installs it).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/ads/SandboxOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "game/Environment/DoorOpening.h"
#include "game/Environment/SimpleFPSController.h"
#include "game/Meta/Ads/Services.h"
#include "game/UI/PausePanel.h"
#include "tests/playthrough/WindowRunFolder.h"

using Brevmoor::Environment::DoorOpening;
using Brevmoor::UI::PausePanel;
using Engine::Input;
using Engine::Vec2;

namespace {

constexpr int kWidth = 640, kHeight = 360;
/// Long enough for the slowest wait (the intro, some twenty seconds of game time), in frames.
constexpr int kStepFrames = 60 * 60;
const std::string kCloseButton = std::string("/") + Engine::Ads::SandboxOverlay::kRootName + "/CloseButton";

/// One beat of the run: wait until `ready` holds after a frame, then `act` once.
struct Beat {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

class DesktopPointer : public Tests::WindowRunFolder {
protected:
    Engine::World* world = nullptr;

    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

    Engine::SceneObject* Shown(const std::string& idOrPath) const {
        Engine::SceneObject* o = world->FindByIdOrPath(idOrPath);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    std::string Active() const { return world->activeScene().name(); }

    /// The real X pointer, in the game's screen pixels (origin bottom-left).
    static Vec2 RealPointer() {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(SDL_GL_GetCurrentWindow(), &wx, &wy);
        return {static_cast<float>(gx - wx), static_cast<float>(kHeight - (gy - wy))};
    }
    /// Where the middle of an object's rect is on the screen.
    Vec2 Middle(const std::string& idOrPath) const {
        const auto corners =
            world->FindByIdOrPath(idOrPath)->GetComponent<Engine::UiRect>()->GetWorldCorners();
        const Engine::Vec3 mid = Engine::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
        return {mid.x, mid.y};
    }
    /// Moves the pointer by what lies between it and `target`, and clicks where it has come to.
    void MoveAndClick(const Vec2& target) {
        const Vec2 by = target - RealPointer();
        ASSERT_TRUE(Run("xdotool mousemove_relative -- " + std::to_string(std::lround(by.x)) + " " +
                        std::to_string(std::lround(-by.y))));
        ASSERT_TRUE(Run("xdotool click 1"));
    }
    void ClickHere() { ASSERT_TRUE(Run("xdotool click 1")); }
    static void PressKey(const char* key) {
        Input::InjectKey(key, true);
        Input::InjectKey(key, false);
    }
    void ExpectCursorFree(const std::string& where) {
        EXPECT_FALSE(Input::cursorLocked()) << where;
        EXPECT_TRUE(Input::cursorVisible()) << where;
        EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE) << where;
    }
    float Yaw() const { return world->FindByIdOrPath("player")->transform().eulerAngles().y; }
    PausePanel* Pause() const { return world->FindFirst<PausePanel>(); }
    bool Playing() const {
        auto* c = world->FindFirst<SimpleFPSController>();
        return Active() == "Game" && !Shown(kCloseButton) && c && c->enabled() && Input::cursorLocked();
    }
};

TEST_F(DesktopPointer, TheMouseClosesTwoAdsActsResumesAndRestarts) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (make test runs one)";
    ASSERT_TRUE(Run("command -v xdotool >/dev/null")) << "xdotool is missing: run scripts/install-deps";
    std::unique_ptr<Engine::Runner> run =
        WindowRun({"--window", std::to_string(kWidth) + "x" + std::to_string(kHeight)});
    ASSERT_TRUE(run);
    Engine::Runner& runner = *run;
    std::vector<bool> pauses;
    Engine::Ads::SetPauseListener([&](bool paused) { pauses.push_back(paused); });
    Engine::LogCapture log;
    ASSERT_TRUE(runner.Start());
    world = &runner.world();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");

    float yawBefore = 0.f;
    int gameScenes = 0;
    auto countGames = [&] { return static_cast<int>(log.Count("[SceneManager] Scene activated: Game")); };
    auto closeTheAd = [&] {
        ExpectCursorFree("over the ad");
        MoveAndClick(Middle(kCloseButton));
    };
    const std::vector<Beat> beats = {
        {"the main menu", [&] { return Active() == "MainMenu" && Shown("newGameButton"); },
         [&] { MoveAndClick(Middle("newGameButton")); }},
        {"the first interstitial's close button", [&] { return Shown(kCloseButton) != nullptr; }, closeTheAd},
        {"the controls given, the cursor locked", [&] { return Playing(); },
         [&] {
             EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
             Meta::Ads::Services::AdsController()->ShowInterstitialAsync().Forget();
         }},
        {"an interstitial during play", [&] { return Shown(kCloseButton) != nullptr; },
         [&] {
             // Freed from the lock, the cursor stands where the crosshair was.
             EXPECT_NEAR(RealPointer().x, kWidth / 2, 2);
             EXPECT_NEAR(RealPointer().y, kHeight / 2, 2);
             closeTheAd();
         }},
        {"back to play, the cursor locked again", [&] { return Playing(); },
         [&] {
             EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
             Input::InjectKey("W", true);
         }},
        {"the front door's zone", [&] { return DoorOpening::CurrentNearby() != nullptr; },
         [&] {
             Input::InjectKey("W", false);
             ClickHere();  // wherever the hidden pointer is: a click into the view
         }},
        {"the front door opened by the click",
         [&] { return DoorOpening::CurrentNearby() && DoorOpening::CurrentNearby()->IsOpened(); },
         [&] { PressKey(PausePanel::kPauseKey); }},
        {"the pause panel", [&] { return Pause()->IsPaused() && Shown("pause/resume"); },
         [&] {
             ExpectCursorFree("paused");
             MoveAndClick(Middle("pause/resume"));
         }},
        {"resumed, the cursor locked again", [&] { return !Pause()->IsPaused() && Input::cursorLocked(); },
         [&] {
             EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
             yawBefore = Yaw();
             ASSERT_TRUE(Run("xdotool mousemove_relative -- 100 0"));
         }},
        {"the view turned by the mouse at once", [&] { return std::abs(Yaw() - yawBefore) > 1.f; },
         [&] {
             runner.StepFrame();  // any motion still on its way
             // 100 pixels at 0.1 a pixel, twice over (the controller's look speed).
             EXPECT_NEAR(std::remainder(Yaw() - yawBefore, 360.f), 20.f, 0.5f);
             gameScenes = countGames();
             world->FindByIdOrPath("ending")->SetActive(true);  // as the hide does
         }},
        {"the final screen", [&] { return Shown("restartButton") != nullptr; },
         [&] {
             ExpectCursorFree("on the final screen");
             EXPECT_FALSE(Shown("pause/button"));
             PressKey(PausePanel::kPauseKey);
         }},
        {"Escape left the final screen as it was", [&] { return true; },
         [&] {
             runner.StepFrame();
             EXPECT_FALSE(Pause()->IsPaused());
             EXPECT_TRUE(Shown("restartButton"));
             MoveAndClick(Middle("restartButton"));
         }},
        {"the Game scene started over", [&] { return countGames() > gameScenes; },
         [&] { world->RequestQuit(); }},
    };

    for (const Beat& beat : beats) {
        SCOPED_TRACE(beat.what);
        int frames = 0;
        while (!beat.ready() && frames < kStepFrames && runner.StepFrame())
            ++frames;
        ASSERT_TRUE(beat.ready()) << "never came, after " << frames << " frames: " << beat.what;
        beat.act();
        if (HasFatalFailure()) return;
    }
    while (runner.StepFrame()) {
    }
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(log.Messages(Engine::LogLevel::Error), std::vector<std::string>{});
}

}  // namespace
