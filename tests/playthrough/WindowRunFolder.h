#pragma once
// A fixture for a whole run of the game in a window (FixedStepWindow paces it): a temporary working
// folder holding a copy of the build's asset folder, with a sandbox ad network that fills every
// request at once and never fails a show (so an interstitial is there whenever the game asks),
// whose close button shows after half a second and which nothing closes but a tap. Screenshots
// land in the folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/MediationSdk.h"
#include "engine/app/App.h"
#include "engine/app/Runner.h"
#include "engine/files/AssetFolder.h"
#include "engine/render/Bitmap.h"
#include "tests/TestPaths.h"

namespace Tests {

/// The window, with the frame time fixed: everything else is the App's.
class FixedStepWindow : public Engine::Frontend {
public:
    explicit FixedStepWindow(Engine::AppOptions options) : app_(std::move(options)) {}
    bool Open(Engine::World& world, std::string& error) override { return app_.Open(world, error); }
    Engine::FrameStart BeginFrame() override {
        Engine::FrameStart frame = app_.BeginFrame();
        frame.frameTime = Engine::Runner::kFrameTime;
        return frame;
    }
    void EndFrame() override { app_.EndFrame(); }
    bool reproducible() const override { return true; }

private:
    Engine::App app_;
};

struct WindowRunFolder : ::testing::Test {
    static constexpr const char* kSandbox =
        R"({"initDelaySeconds": 0.2, "fillRate": 1, "loadLatencySeconds": [0.2, 0.2],
  "precacheShare": 0, "showFailureRate": 0, "closeButtonDelaySeconds": 0.5, "autoCloseSeconds": null,
  "seed": 7})";

    std::filesystem::path dir;
    std::filesystem::path oldCwd = std::filesystem::current_path();
    std::string oldAssets = Engine::AssetFolder::Root();

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "brevmoor-window-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "assets");
        // The whole asset folder, so whatever a scene names (sounds, sprites, fonts) is there.
        fs::copy(AssetsDir(), dir / "assets", fs::copy_options::recursive);
        std::ofstream(dir / "assets" / "ads" / "sandbox.json") << kSandbox;
        fs::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd);
        Engine::AssetFolder::SetRoot(oldAssets);
        Engine::Ads::SetPauseListener(nullptr);
        Engine::Ads::Install(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// A run of the game in the window on this folder's assets and preferences, in English;
    /// `args` adds the rest (the window's size, an input script). Empty when the options fail.
    std::unique_ptr<Engine::Runner> WindowRun(std::vector<std::string> args) {
        args.insert(args.end(), {"--assets", (dir / "assets").string(), "--prefs",
                                 (dir / "prefs.json").string(), "--lang", "en"});
        Engine::CommandLine options = Engine::CommandLine::Parse(args);
        EXPECT_TRUE(options.ok()) << options.error;
        if (!options.ok() || !Engine::ApplyCommonOptions(options)) return nullptr;
        Engine::AppOptions window = Engine::AppOptions::From(options);
        window.vsync = false;
        return std::make_unique<Engine::Runner>(options, std::make_unique<FixedStepWindow>(window));
    }

    /// How many colours a screenshot holds on a 4-pixel grid: a blank or one-colour frame has few.
    static size_t DistinctColours(const Engine::Bitmap& shot) {
        std::set<uint32_t> colours;
        for (int y = 0; y < shot.height; y += 4)
            for (int x = 0; x < shot.width; x += 4) {
                auto c = shot.At(x, y);
                colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        return colours.size();
    }
};

}  // namespace Tests
