// brevmoor_soak: the soak from the command line (README.md). Prints the report and exits 0 when
// the run passed, 1 when it failed, 2 on a bad command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/Register.h"
#include "game/Register.h"
#include "tests/soak/SoakRun.h"

namespace {

constexpr const char* kUsage =
    "usage: brevmoor_soak [--seconds S] [--seed N] [--window] [--warmup S] [--every S]\n"
    "                     [--assets DIR] [--work DIR] [--report FILE] [--lang CODE]\n"
    "  --seconds S  run time to play (default 300)\n"
    "  --seed N     everything random comes from it (default 1)\n"
    "  --window     in a window (needs a display; xvfb-run -a gives one), else headless\n"
    "  --warmup S   memory counts as flat when, from here on, the later half of the samples stands\n"
    "               at most 5 % above the earlier half (default 180)\n"
    "  --every S    seconds of run time between memory samples (default 10)\n"
    "  --assets DIR the asset folder (default: the build's)\n"
    "  --work DIR   where the run's log and preferences go (default: a new temporary folder)\n"
    "  --report FILE  also write the report here\n";

// The whole text must be a number: "12x" stops at the x and fails, as do an empty text, a negative
// number and "nan", which fails the comparison. `out` is overwritten even when the result is
// false.
bool Number(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    // No sound card is needed, as in the tests.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::Register();
    Brevmoor::Register();
    Soak::SoakRun::Options options;
    options.assets = BREVMOOR_SOAK_ASSETS;
    std::string report;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](double& out) {
            if (i + 1 >= argc || !Number(argv[i + 1], out)) {
                std::fprintf(stderr, "brevmoor_soak: %s needs a number\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            ++i;
        };
        auto text = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brevmoor_soak: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        double n = 0.0;
        if (a == "--seconds") {
            value(options.seconds);
        } else if (a == "--seed") {
            value(n);
            options.seed = static_cast<uint64_t>(n);
        } else if (a == "--window") {
            options.window = true;
        } else if (a == "--warmup") {
            value(options.warmupSeconds);
        } else if (a == "--every") {
            value(options.sampleEverySeconds);
            if (options.sampleEverySeconds <= 0.0) {
                std::fprintf(stderr, "brevmoor_soak: --every must be above 0\n");
                return 2;
            }
        } else if (a == "--assets") {
            options.assets = text();
        } else if (a == "--work") {
            options.workDir = text();
        } else if (a == "--report") {
            report = text();
        } else if (a == "--lang") {
            options.lang = text();
        } else if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else {
            std::fprintf(stderr, "brevmoor_soak: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (options.workDir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "brevmoor-soak-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("brevmoor_soak: mkdtemp");
            return 1;
        }
        options.workDir = tmpl;
    }
    Soak::SoakRun::Report result = Soak::SoakRun(options).Run();
    std::string text = result.Text();
    std::cout << text;
    if (!report.empty()) std::ofstream(report) << text;
    return result.Failures().empty() ? 0 : 1;
}
