// The brevmoor executable. The command line grows with the engine; see README.md.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("brevmoor %s\n", BREVMOOR_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: brevmoor [--help] [--version]\n");
            return 0;
        }
    }
    return 0;
}
