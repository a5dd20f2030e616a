#pragma once
// Where a test finds the project (the source folder and the build's asset folder, fixed when the
// test program is built), and a folder of its own for what it writes.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace Tests {

inline std::string SourceDir() {
    return BREVMOOR_TEST_SOURCE_DIR;
}
inline std::string AssetsDir() {
    return BREVMOOR_TEST_ASSETS_DIR;
}

/// A new empty folder under the system's temporary folder, unique to this test process (so the
/// same test run at once by another build or preset never shares it), removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "brevmoor-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace Tests
