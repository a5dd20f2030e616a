// The brevmoor executable: play (window or headless), validate data files, --help, --version.
// The command line is described in README.md.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/ads/SandboxConfig.h"
#include "engine/app/App.h"
#include "engine/app/BrowserPage.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Runner.h"
#include "engine/core/Reflect.h"
#include "engine/io/AssetFolder.h"
#include "engine/io/LocalFile.h"
#include "engine/io/Validate.h"
#include "game/Localization/LanguageFileCheck.h"

namespace {

// The ad sandbox's settings (ads/sandbox.json), checked by the reader the sandbox itself uses.
Engine::Validator::Kind AdConfigKind() {
    constexpr const char* kConfig = "ads/sandbox.json";
    Engine::Validator::Kind kind;
    kind.name = "ad config";
    kind.claimsAssetPath = [](const std::string& assetPath) { return assetPath == kConfig; };
    kind.claimsFile = [](const std::filesystem::path& file) {
        return file.parent_path().filename() == "ads" && file.extension() == ".json";
    };
    kind.folderFiles = [] {
        // A missing file means the defaults, as in the game.
        std::vector<Engine::Validator::Entry> entries;
        if (auto path = Engine::AssetFolder::Resolve(kConfig); path && Engine::AssetFolder::Exists(kConfig))
            entries.push_back({kConfig, *path});
        return entries;
    };
    kind.check = [](const std::vector<Engine::Validator::Entry>& entries, std::ostream& out) {
        int errors = 0;
        for (auto& e : entries) {
            auto read = Engine::LocalFile::Read(e.path, 1 << 20, true);
            std::vector<std::string> lines;
            if (!read.text)
                lines.push_back(e.name + ": cannot read the file: " + read.error);
            else
                lines = Engine::Ads::ParseSandboxConfig(*read.text, e.name).errors;
            for (auto& line : lines)
                out << line << "\n";
            errors += static_cast<int>(lines.size());
        }
        return errors;
    };
    return kind;
}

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
    // The build's asset folder unless --assets or $BREVMOOR_ASSETS says otherwise.
    const char* envAssets = std::getenv("BREVMOOR_ASSETS");
    if (options.assets.empty() && !(envAssets && *envAssets))
        Engine::AssetFolder::SetRoot(BREVMOOR_DEFAULT_ASSETS);
    CommandLine::SetCurrent(options);
    if (!Engine::ApplyCommonOptions(options)) return 1;
    Engine::Registry::Build();  // two component classes under one name stop the program here

    if (options.mode == CommandLine::Mode::Validate) {
        Engine::Validator validator;
        validator.AddKind(Brevmoor::Localization::LanguageFileKind());
        validator.AddKind(AdConfigKind());
        int errors = validator.Run(options.validateFiles, std::cout);
        std::cout << "validate: " << errors << (errors == 1 ? " error" : " errors") << "\n";
        return errors == 0 ? 0 : 1;
    }
    // In a browser page the browser's frame loop plays the game (under Node the web build runs
    // here, headless, as on a desktop).
    if (Engine::BrowserPage::active()) return Engine::BrowserPage::Run(options);
    // One runner for both modes; a window run has the window as its frontend.
    std::unique_ptr<Engine::Frontend> window;
    if (!options.headless) window = std::make_unique<Engine::App>(Engine::AppOptions::From(options));
    return Engine::Runner(options, std::move(window)).Run();
}
