// The brevmoor executable: play (window or headless), validate data files, --help, --version.
// The command line is described in README.md.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "engine/Register.h"
#include "engine/ads/SandboxConfig.h"
#include "engine/app/App.h"
#include "engine/app/BrowserPage.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Runner.h"
#include "engine/audio/SoundFileCheck.h"
#include "engine/core/Reflect.h"
#include "engine/files/AssetFolder.h"
#include "engine/files/LocalFile.h"
#include "engine/render/FontFileCheck.h"
#include "engine/scene/SceneSchema.h"
#include "engine/scene/Validate.h"
#include "game/Localization/LanguageFileCheck.h"
#include "game/Register.h"

namespace {
#ifdef BREVMOOR_WEB_PAGE
// The browser page ships without the developer commands (a download's worth of code the player
// never runs): brevmoor-node, the same program under Node, has them.
int RunTool(const Engine::CommandLine& options) {
    std::fprintf(stderr, "brevmoor: %s is not in the browser page: run it through brevmoor-node\n",
                 options.mode == Engine::CommandLine::Mode::Schema ? "schema" : "validate");
    return 2;
}
#else
int RunTool(const Engine::CommandLine& options) {
    if (options.mode == Engine::CommandLine::Mode::Schema) {
#ifdef BREVMOOR_SHIPPED
        // The schema is for scene editors (docs/scene.schema.json has it): the package a player
        // downloads leaves its writer out, a development build writes it.
        std::fprintf(stderr,
                     "brevmoor: schema is not in the shipped game: run it from a development build\n");
        return 2;
#else
        const std::string schema = Engine::SceneSchemaText();
        if (options.schemaFile.empty()) {
            std::cout << schema;
            return std::cout ? 0 : 1;
        }
        std::ofstream out(options.schemaFile, std::ios::binary | std::ios::trunc);
        out << schema;
        out.close();
        if (!out) {
            std::fprintf(stderr, "brevmoor: cannot write %s\n", options.schemaFile.c_str());
            return 1;
        }
        return 0;
#endif
    }
    Engine::Validator validator;
    validator.AddKind(Brevmoor::Localization::LanguageFileKind());
    validator.AddKind(Engine::Ads::SandboxConfigKind());
    validator.AddKind(Engine::SoundFileKind());
    validator.AddKind(Engine::FontFileKind());
    int errors = validator.Run(options.validateFiles, std::cout);
    std::cout << "validate: " << errors << (errors == 1 ? " error" : " errors") << "\n";
    return errors == 0 ? 0 : 1;
}
#endif
}  // namespace

int main(int argc, char** argv) {
    using Engine::CommandLine;
    CommandLine options = CommandLine::Parse(argc, argv);
    if (!options.ok()) {
        std::fprintf(stderr, "brevmoor: %s\n%s", options.error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (options.mode == CommandLine::Mode::Help) {
        std::printf("%s", CommandLine::Usage().c_str());
        return 0;
    }
    if (options.mode == CommandLine::Mode::Version) {
        std::printf("brevmoor %s\n", BREVMOOR_VERSION);
        return 0;
    }
    // The asset folder beside the executable (the shipped package's), else the build's, unless
    // --assets or $BREVMOOR_ASSETS says otherwise.
    const char* envAssets = std::getenv("BREVMOOR_ASSETS");
    if (options.assets.empty() && !(envAssets && *envAssets)) {
        std::error_code ec;
        const auto beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "assets";
        Engine::AssetFolder::SetRoot(!ec && std::filesystem::is_regular_file(beside / "scenes.json", ec)
                                         ? beside.string()
                                         : std::string(BREVMOOR_DEFAULT_ASSETS));
    }
    CommandLine::SetCurrent(options);
    if (!Engine::ApplyCommonOptions(options)) return 1;

    // Start-up, in order: what each folder of the engine, then of the game, adds to the program
    // (component classes, the systems every World makes, validation rules, start-up hooks; see
    // engine/Register.h and game/Register.h). Nothing registers itself before main.
    Engine::Register();
    Brevmoor::Register();
    Engine::Registry::Build();  // two component classes under one name stop the program here

    if (options.mode == CommandLine::Mode::Schema || options.mode == CommandLine::Mode::Validate)
        return RunTool(options);
    // In a browser page the browser's frame loop plays the game (under Node the web build runs
    // here, headless, as on a desktop).
    if (Engine::BrowserPage::active()) return Engine::BrowserPage::Run(options);
    // One runner for both modes; a window run has the window as its frontend.
    std::unique_ptr<Engine::Frontend> window;
    if (!options.headless) window = std::make_unique<Engine::App>(Engine::AppOptions::From(options));
    return Engine::Runner(options, std::move(window)).Run();
}
