// brevmoor_soundgen OUTPUT_DIR: writes the game's sounds as WAV files into OUTPUT_DIR.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/soundgen/Synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: brevmoor_soundgen OUTPUT_DIR\n";
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "brevmoor_soundgen: cannot create " << dir << ": " << ec.message() << "\n";
        return 1;
    }
    for (const SoundGen::Sound& s : SoundGen::MakeAll()) {
        std::filesystem::path path = dir / s.file;
        std::ofstream out(path, std::ios::binary);
        out << SoundGen::EncodeWav(s.samples);
        if (!out) {
            std::cerr << "brevmoor_soundgen: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
