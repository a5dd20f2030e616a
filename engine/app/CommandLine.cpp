#include "engine/app/CommandLine.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/NumberText.h"
#include "engine/render/RenderScale.h"

namespace Engine {

namespace {
CommandLine& Stored() {
    // Allocated once and not deleted, so it can still be read while other static objects are being
    // destroyed at exit.
    static CommandLine* c = new CommandLine;
    return *c;
}

template <class T>
bool ParseNumber(const std::string& s, T& out) {
    return Engine::ParseNumber(s, out);
}
}  // namespace

CommandLine CommandLine::Parse(int argc, char** argv) {
    std::vector<std::string> args;
    // Index 0 is the program name.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Parse(args);
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine c;
    size_t i = 0;
    if (!args.empty() && args[0] == "validate") {
        c.mode = Mode::Validate;
        ++i;
    } else if (!args.empty() && args[0] == "schema") {
        c.mode = Mode::Schema;
        ++i;
    }
    auto value = [&](const std::string& opt) -> const std::string* {
        if (i + 1 >= args.size()) {
            c.error = fmt::format("{} needs a value", opt);
            return nullptr;
        }
        return &args[++i];
    };
    for (; i < args.size() && c.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            c.mode = Mode::Help;
        } else if (a == "--version") {
            c.mode = Mode::Version;
        } else if (a == "--headless") {
            c.headless = true;
        } else if (a == "--mute") {
            c.mute = true;
        } else if (a == "--touch") {
            c.touch = true;
        } else if (a == "--gles") {
            c.gles = true;
        } else if (a == "--seconds") {
            double s;
            if (auto v = value(a); v && (!ParseNumber(*v, s) || !std::isfinite(s) || s < 0))
                c.error = fmt::format("--seconds expects a number of seconds, got '{}'", *v);
            else if (v)
                c.seconds = s;
        } else if (a == "--frames") {
            long long n;
            if (auto v = value(a); v && (!ParseNumber(*v, n) || n < 0))
                c.error = fmt::format("--frames expects a whole number, got '{}'", *v);
            else if (v)
                c.frames = n;
        } else if (a == "--seed") {
            uint64_t n;
            if (auto v = value(a); v && !ParseNumber(*v, n))
                c.error = fmt::format("--seed expects a whole number, got '{}'", *v);
            else if (v)
                c.seed = n;
        } else if (a == "--window") {
            if (auto v = value(a)) {
                auto x = v->find('x');
                int w = 0, h = 0;
                if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) ||
                    !ParseNumber(v->substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384)
                    c.error = fmt::format("--window expects WxH (e.g. 1280x720), got '{}'", *v);
                else
                    c.width = w, c.height = h;
            }
        } else if (a == "--render-scale") {
            if (auto v = value(a)) {
                c.renderScale = RenderScale::Parse(*v);
                if (!c.renderScale)
                    c.error = fmt::format("--render-scale expects a number from 0.5 to 1, got '{}'", *v);
            }
        } else if (a == "--safe-area") {
            if (auto v = value(a)) {
                int inset[4] = {0, 0, 0, 0};
                bool good = true;
                size_t start = 0;
                for (int i = 0; i < 4 && good; ++i) {
                    size_t comma = v->find(',', start);
                    if ((i < 3) != (comma != std::string::npos)) good = false;
                    std::string part = v->substr(start, i < 3 ? comma - start : std::string::npos);
                    good = good && ParseNumber(part, inset[i]) && inset[i] >= 0 && inset[i] <= 16384;
                    start = comma + 1;
                }
                if (!good)
                    c.error = fmt::format(
                        "--safe-area expects four pixel insets L,T,R,B (e.g. 0,0,0,0), got '{}'", *v);
                else
                    c.safeLeft = inset[0], c.safeTop = inset[1], c.safeRight = inset[2],
                    c.safeBottom = inset[3];
            }
        } else if (a == "--ads") {
            if (auto v = value(a)) {
                if (*v != "sandbox" && *v != "off" && *v != "fail")
                    c.error = fmt::format("--ads expects sandbox, off or fail, got '{}'", *v);
                else
                    c.ads = *v;
            }
        } else if (a == "--scene" || a == "--until-scene" || a == "--input" || a == "--assets" ||
                   a == "--prefs" || a == "--log" || a == "--lang") {
            if (auto v = value(a)) {
                if (v->empty()) {
                    c.error = fmt::format("{} needs a value", a);
                    continue;
                }
                std::string& target = a == "--scene"         ? c.scene
                                      : a == "--until-scene" ? c.untilScene
                                      : a == "--input"       ? c.inputFile
                                      : a == "--assets"      ? c.assets
                                      : a == "--prefs"       ? c.prefs
                                      : a == "--log"         ? c.log
                                                             : c.lang;
                target = *v;
            }
        } else if (c.mode == Mode::Validate && !a.starts_with("--")) {
            c.validateFiles.push_back(a);
        } else if (c.mode == Mode::Schema && !a.starts_with("--") && c.schemaFile.empty()) {
            c.schemaFile = a;
        } else {
            c.error = fmt::format("unknown option '{}'", a);
        }
    }
    return c;
}

std::string CommandLine::Usage() {
    return "usage: brevmoor [options]            play, from the boot scene (scene list index 0)\n"
           "  --headless                  no window, silent audio, fixed frame time, as fast as possible\n"
           "  --seconds S / --frames N    quit after S seconds of run time / N frames\n"
           "  --scene NAME                start from another scene\n"
           "  --until-scene NAME          quit after the first frame that shows scene NAME (start-up "
           "timing)\n"
           "  --input FILE                replay an input script\n"
           "  --window WxH                window or headless screen size (default 1280x720)\n"
           "  --render-scale S            draw the 3D view at S (0.5 to 1) of the window size, the UI at "
           "full\n"
           "                              size (default: the saved setting, else 0.75)\n"
           "  --safe-area L,T,R,B         screen insets in pixels that the UI keeps clear (a phone's notch)\n"
           "  --assets DIR  --prefs FILE  --log FILE  --lang CODE  --seed N  --mute  --touch  --gles\n"
           "  --ads sandbox|off|fail      which ad SDK to use (default sandbox)\n"
           "       brevmoor validate [FILES]     check the data files as the game reads them (scenes, the\n"
           "                                     scene list, language files, sounds, fonts, ad settings),\n"
           "                                     print every error, exit 1 on any\n"
           "       brevmoor schema [FILE]        write the JSON Schema of scene files (to FILE, or stdout)\n"
           "       brevmoor --help | --version\n";
}

const CommandLine& CommandLine::Current() {
    return Stored();
}

void CommandLine::SetCurrent(const CommandLine& options) {
    Stored() = options;
}

}  // namespace Engine
