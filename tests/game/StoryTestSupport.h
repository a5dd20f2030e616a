#pragma once
// A World stepped by hand, with its own asset folder, preferences file and captured log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/Preferences.h"
#include "tests/TestPaths.h"

namespace StoryTest {

constexpr float kFrame = 1.f / 60.f;

class StoryWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEchoToStderr(false);
        dir = temp.path();
        std::filesystem::create_directories(dir / "assets" / "Localization");
        Engine::AssetFolder::SetRoot((dir / "assets").string());
        Engine::Preferences::SetFile((dir / "prefs.json").string());
        Engine::Preferences::Reload();
    }

    void WriteAsset(const std::string& relative, const std::string& text) {
        auto path = dir / "assets" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    /// Steps frames until the predicate holds. File reads finish on a worker thread, which a
    /// headless frame can outrun by far: the frames take no game time, so timings measured around
    /// the wait stay exact, and the bound is wall time (false after ten seconds).
    template <class Pred>
    static bool StepUntil(Engine::World& w, Pred pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            w.Step(0.f);
            std::this_thread::yield();
        }
        return pred();
    }
    template <class Pred>
    bool StepUntil(Pred pred) {
        return StepUntil(world, pred);
    }
    std::string SavedFile() {
        std::ifstream in(dir / "prefs.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    Tests::TempFolder temp{"brevmoor-story"};
    std::filesystem::path dir;
    Engine::World world;
    Engine::LogCapture log;
};

}  // namespace StoryTest
