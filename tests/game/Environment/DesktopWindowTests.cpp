// The simple controller's desktop keys and mouse as a window delivers them: SDL events through the
// App's loop, the cursor locked in relative mode, Escape freeing it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Light.h"
#include "game/Environment/SimpleFPSController.h"
#include "tests/game/ControlsScene.h"

namespace {

SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

TEST(DesktopWindow, KeysMouseAndTheCursorThroughTheWindowsEvents) {
    Engine::Log::SetEchoToStderr(false);
    Engine::Input::Reset();
    Engine::World world;
    Engine::AppOptions o;
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    Engine::App app(o);
    std::string error;
    ASSERT_TRUE(app.Init(world, error)) << error;

    ASSERT_EQ(ControlsTest::LoadControlsScene(world, "Desktop.json"), "");
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(app.Frame());
    };
    // The loop measures real time: run it until this much game time has gone by.
    auto seconds = [&](double s) {
        double end = world.time() + s;
        for (int i = 0; i < 100000 && world.time() < end; ++i)
            ASSERT_TRUE(app.Frame());
    };
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    seconds(0.5);  // settled on the floor
    auto* controller = world.FindFirst<SimpleFPSController>();
    ASSERT_NE(controller, nullptr);
    Engine::SceneObject* player = world.FindByIdOrPath("player");
    // SDL's offscreen driver (no display) has no mouse to lock; a real or virtual display has.
    const bool hasMouse = std::string(SDL_GetCurrentVideoDriver()) != "offscreen";
    EXPECT_TRUE(Engine::Input::cursorLocked());
    if (hasMouse) {
        EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    }

    // W walks forward; letting go stops.
    Engine::Vec3 start = player->transform().position();
    push(Key(SDLK_w, true));
    seconds(0.2);
    EXPECT_TRUE(Engine::Input::GetKey("W")) << "let go early: did the window lose the focus?";
    push(Key(SDLK_w, false));
    seconds(0.05);
    Engine::Vec3 stopped = player->transform().position();
    EXPECT_GT(stopped.z - start.z, 0.9f);
    EXPECT_NEAR(stopped.x, start.x, 1e-3f);
    seconds(0.1);
    EXPECT_NEAR(player->transform().position().z, stopped.z, 1e-3f);

    // The mouse, moved up 50 pixels with the cursor locked, looks up 10 degrees.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.yrel = -50;
    push(motion);
    frames(1);
    EXPECT_FLOAT_EQ(controller->RotationX(), -10.f);

    // F switches the flashlight; E reaches the game as a key of its own.
    auto* light = world.FindByIdOrPath("flashlight")->GetComponent<Engine::Light>();
    push(Key(SDLK_f, true));
    push(Key(SDLK_e, true));
    frames(1);
    EXPECT_FALSE(light->enabled());
    EXPECT_TRUE(Engine::Input::GetKeyDown("E"));

    // Space jumps from the floor.
    push(Key(SDLK_SPACE, true));
    seconds(0.1);
    EXPECT_GT(player->transform().position().y, stopped.y + 0.01f);

    // Escape frees the cursor.
    push(Key(SDLK_ESCAPE, true));
    frames(1);
    EXPECT_FALSE(Engine::Input::cursorLocked());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    app.Shutdown();
    Engine::Input::Reset();
}

}  // namespace
