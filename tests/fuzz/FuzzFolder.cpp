/*
 * Creates one folder per process on first use and hands fuzz targets the paths of files written in
 * it; failing to make the folder aborts.
 */
#include "tests/fuzz/FuzzFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

const std::string& FuzzFolder::Path() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brevmoor-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        // The exit handler cannot capture, so it needs a static copy. Built before atexit
        // registers the handler, the copy is destroyed only after the handler runs.
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return pattern;
    }();
    return path;
}

std::string FuzzFolder::Write(const std::string& name, std::string_view data) {
    std::string file = Path() + "/" + name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::perror(file.c_str());
        std::abort();
    }
    return file;
}
