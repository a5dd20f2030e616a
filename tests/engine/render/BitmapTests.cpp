#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Bitmap.h"
#include "engine/render/RenderTexture.h"

namespace Engine {
namespace {

TEST(Bitmap, PngKeepsBottomRowFirstAndBadFilesNameThePath) {
    Bitmap img(4, 3);
    img.Set(0, 0, {255, 0, 0, 255});  // bottom-left
    img.Set(3, 2, {0, 0, 255, 128});  // top-right
    auto dir = std::filesystem::temp_directory_path();
    std::string error;
    const std::string path = (dir / "brevmoor-image-test.png").string();
    ASSERT_TRUE(SavePng(img, path, error)) << error;
    auto back = LoadImageFile(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rgba, img.rgba);
    std::filesystem::remove(path);

    const std::string junk = (dir / "brevmoor-junk.png").string();
    std::ofstream(junk) << "not a png";
    for (const std::string& bad : {junk, std::string("/nonexistent/x.png")}) {
        error.clear();
        EXPECT_FALSE(LoadImageFile(bad, error));
        EXPECT_EQ(error.rfind(bad + ": ", 0), 0u) << error;
    }
    std::filesystem::remove(junk);
    EXPECT_FALSE(SavePng(img, "/nonexistent/dir/out.png", error));
    EXPECT_FALSE(SavePng(Bitmap(), (dir / "empty.png").string(), error));
}

TEST(RenderTexture, DeclareFindAndRedeclareKeepOneObject) {
    EXPECT_EQ(RenderTexture::Find("image-test-none"), nullptr);
    RenderTexture* a = RenderTexture::Declare("image-test-cctv", 256, 128);
    EXPECT_EQ(RenderTexture::Find("image-test-cctv"), a);
    EXPECT_EQ(a->width(), 256);
    RenderTexture* again = RenderTexture::Declare("image-test-cctv", 64, 0);  // a reloaded scene
    EXPECT_EQ(again, a);  // references held by components stay valid
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->height(), 1);
    EXPECT_EQ(RenderTexture::Declare("image-test-huge", 100000, 16)->width(), 4096);
}

}  // namespace
}  // namespace Engine
