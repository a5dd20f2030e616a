#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Bitmap.h"
#include "engine/render/RenderTexture.h"
#include "tests/Platform.h"
#include "tests/TestPaths.h"

namespace Engine {
namespace {

TEST(Bitmap, ScreenshotBelowAFolderNeverFollowsALinkOrBlocks) {
    BREVMOOR_NEEDS_PROCESSES();
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("brevmoor-shots-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::path base = root / "work", outside = root / "outside";
    fs::create_directories(base / "sub");
    fs::create_directories(base / "dir.png");
    fs::create_directories(outside);
    std::ofstream(outside / "victim.png") << "keep";
    fs::create_directory_symlink(outside, base / "out");
    fs::create_symlink(outside / "victim.png", base / "link.png");
    fs::create_symlink(outside / "new.png", base / "dangling.png");
    ASSERT_EQ(mkfifo((base / "fifo.png").c_str(), 0644), 0);
    Bitmap img(2, 2);
    img.Set(1, 1, {10, 20, 30, 255});

    const std::pair<const char*, const char*> cases[] = {
        {"shot.png", nullptr},
        {"sub/./shot.png", nullptr},
        {"out/shot.png", "out/shot.png: 'out' is a symbolic link, not followed"},
        {"link.png", "link.png: 'link.png' is a symbolic link, not followed"},
        {"dangling.png", "dangling.png: 'dangling.png' is a symbolic link, not followed"},
        {"fifo.png", "fifo.png: 'fifo.png' is a FIFO, not followed"},
        {"dir.png", "dir.png: 'dir.png': Is a directory"},
        {"sub/../../x.png", "sub/../../x.png: the path may not climb out of the folder with '..'"},
        {"/tmp/x.png", "/tmp/x.png: the path must be relative to the folder"},
    };
    for (auto& [relative, expected] : cases) {
        std::string error;
        bool saved = SavePngBelow(img, base.string(), relative, error);
        EXPECT_EQ(saved, expected == nullptr) << relative << ": " << error;
        if (expected) {
            EXPECT_EQ(error, expected);
        } else {
            auto back = LoadImageFile((base / relative).string(), error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(back->rgba, img.rgba);
        }
    }
    std::ifstream victim(outside / "victim.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1)
        << "nothing was written outside the folder";
    fs::remove_all(root);
}

TEST(Bitmap, PngKeepsBottomRowFirstAndBadFilesNameThePath) {
    // Width and height differ and the two marked corners have different colours, so swapped axes
    // or reversed rows cannot pass unnoticed.
    Bitmap img(4, 3);
    img.Set(0, 0, {255, 0, 0, 255});  // bottom-left
    img.Set(3, 2, {0, 0, 255, 128});  // top-right
    Tests::TempFolder folder("brevmoor-image");
    auto dir = folder.path();
    std::string error;
    const std::string path = (dir / "brevmoor-image-test.png").string();
    ASSERT_TRUE(SavePng(img, path, error)) << error;
    auto back = LoadImageFile(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rgba, img.rgba);
    std::filesystem::remove(path);

    const std::string junk = (dir / "brevmoor-junk.png").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(junk) << "not a png";
    for (const std::string& bad : {junk, std::string("/nonexistent/x.png")}) {
        // Without this, the message from the junk file could still be there when the second path
        // is tried.
        error.clear();
        EXPECT_FALSE(LoadImageFile(bad, error));
        EXPECT_EQ(error.rfind(bad + ": ", 0), 0u) << error;
    }
    std::filesystem::remove(junk);
    EXPECT_FALSE(SavePng(img, "/nonexistent/dir/out.png", error));
    // The folder exists here, so the refusal comes from the bitmap having no pixels.
    EXPECT_FALSE(SavePng(Bitmap(), (dir / "empty.png").string(), error));
}

TEST(RenderTexture, DeclareFindAndRedeclareKeepOneObject) {
    // Find only looks up and does not create an entry. The names carry a prefix of their own
    // because declared textures outlive a single call.
    EXPECT_EQ(RenderTexture::Find("image-test-none"), nullptr);
    RenderTexture* a = RenderTexture::Declare("image-test-cctv", 256, 128);
    EXPECT_EQ(RenderTexture::Find("image-test-cctv"), a);
    EXPECT_EQ(a->width(), 256);
    RenderTexture* again = RenderTexture::Declare("image-test-cctv", 64, 0);  // a reloaded scene
    EXPECT_EQ(again, a);  // references held by components stay valid
    EXPECT_EQ(a->width(), 64);
    // The height asked for was 0 and is raised to 1, while the width of 100000 below is cut to
    // 4096.
    EXPECT_EQ(a->height(), 1);
    EXPECT_EQ(RenderTexture::Declare("image-test-huge", 100000, 16)->width(), 4096);
}

}  // namespace
}  // namespace Engine
