#pragma once
// The brevmoor command line (see README.md, "Command line"). Parsing never exits or throws: a bad
// option sets `error`, and main prints it with the usage.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct CommandLine {
    enum class Mode { Play, Validate, Schema, Help, Version };
    Mode mode = Mode::Play;

    bool headless = false;
    std::optional<double> seconds;     // --seconds S: quit after S seconds of run time (Runner.h)
    std::optional<long long> frames;   // --frames N
    std::string scene;                 // --scene NAME: start here instead of list index 0
    std::string untilScene;            // --until-scene NAME: quit after the first frame that shows it
    std::string inputFile;             // --input FILE
    int width = 1280, height = 720;    // --window WxH
    std::optional<float> renderScale;  // --render-scale S: the 3D view's share of the window size
    int safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;  // --safe-area L,T,R,B (pixels)
    std::string assets, prefs, log, lang;
    std::optional<uint64_t> seed;
    bool mute = false, touch = false, gles = false;
    std::string ads = "sandbox";  // sandbox | off | fail
    std::vector<std::string> validateFiles;
    std::string schemaFile;  // "" for stdout

    std::string error;  // "" when the command line is good
    bool ok() const { return error.empty(); }

    static CommandLine Parse(const std::vector<std::string>& args);  // without the program name
    static CommandLine Parse(int argc, char** argv);
    static std::string Usage();

    /// The options the app was started with (defaults until main sets them).
    static const CommandLine& Current();
    static void SetCurrent(const CommandLine& options);
};

}  // namespace Engine
