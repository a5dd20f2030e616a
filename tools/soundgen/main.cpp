// brevmoor_soundgen OUTPUT_DIR [QUALITY]: writes the game's sounds as Ogg Vorbis files into
// OUTPUT_DIR (libvorbis VBR quality, -0.1..1; default kQuality).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/soundgen/OggVorbis.h"
#include "tools/soundgen/Synth.h"

namespace {
// About 45 kbit/s for 22 kHz mono; the creaks and drones smear audibly below it.
constexpr float kQuality = 0.3f;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: brevmoor_soundgen OUTPUT_DIR [QUALITY]\n";
        return 2;
    }
    float quality = argc == 3 ? std::strtof(argv[2], nullptr) : kQuality;
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "brevmoor_soundgen: cannot create " << dir << ": " << ec.message() << "\n";
        return 1;
    }
    for (const SoundGen::Sound& s : SoundGen::MakeAll()) {
        std::filesystem::path path = dir / s.file;
        std::string error;
        std::string bytes = SoundGen::EncodeOgg(s.samples, SoundGen::kRate, quality, &error);
        if (bytes.empty()) {
            std::cerr << "brevmoor_soundgen: " << path << ": " << error << "\n";
            return 1;
        }
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        if (!out) {
            std::cerr << "brevmoor_soundgen: cannot write " << path << "\n";
            return 1;
        }
        // Builds from before the sounds were Ogg left WAV copies that would still ship.
        std::filesystem::path old = path;
        std::filesystem::remove(old.replace_extension(".wav"), ec);
    }
    return 0;
}
