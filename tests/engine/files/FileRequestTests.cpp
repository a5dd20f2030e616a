#include "engine/files/FileRequest.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "tests/TempAssets.h"

using namespace Engine;

namespace {
constexpr std::size_t kLimit = 4u << 20;
}

TEST(FileRequest, ResultAppearsAtAFrameBoundary) {
    IoTest::TempAssets assets;
    assets.Write("Localization/en.json", "{\"ui.loading\": \"Loading\"}");
    World world;
    FileRequest request = FileRequest::Read("Localization/en.json", kLimit);
    EXPECT_FALSE(request.isDone()) << "never complete inside the call";
    int frames = 0;
    // The worker may need a few frames; step until the frame publishes it (bounded).
    while (!request.isDone() && frames < 1'000'000) {
        world.Step(1.f / 60);
        ++frames;
    }
    ASSERT_TRUE(request.succeeded());
    EXPECT_GE(frames, 1);
    EXPECT_EQ(request.text(), "{\"ui.loading\": \"Loading\"}");
    EXPECT_EQ(request.errorMessage(), "");
}

TEST(FileRequest, FailuresCarryACodeAndAMessage) {
    IoTest::TempAssets assets;
    assets.Write("scenes/Real.json", "{}");
    struct Case {
        const char* path;
        FileError error;
        const char* message;
    };
    const Case cases[] = {
        {"scenes/Missing.json", FileError::NotFound, "scenes/Missing.json: not found"},
        {"scenes", FileError::Unreadable, "scenes: not a regular file (a directory)"},
        {"../secret.txt", FileError::OutsideAssets,
         "../secret.txt: asset path leaves the asset folder: ../secret.txt"},
        {"scenes/../../secret.txt", FileError::OutsideAssets,
         "scenes/../../secret.txt: asset path leaves the asset folder: scenes/../../secret.txt"},
        {"/etc/passwd", FileError::OutsideAssets, "/etc/passwd: asset path is absolute: /etc/passwd"},
        {"", FileError::OutsideAssets, ": empty asset path"},
    };
    World world;
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileRequest r = FileRequest::Read(c.path, kLimit);
        r.Wait();
        ASSERT_TRUE(r.isDone());
        EXPECT_FALSE(r.succeeded());
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(r.errorMessage(), c.message);
        EXPECT_EQ(r.text(), "");
    }
}

TEST(FileRequest, LinkLeadingOutOfTheFolderIsRefused) {
    IoTest::TempAssets assets;
    IoTest::TempAssets outside;
    outside.Write("secret.txt", "secret");
    std::filesystem::create_symlink(outside.root() + "/secret.txt", assets.root() + "/link.txt");
    AssetFolder::SetRoot(assets.root());
    std::string why;
    EXPECT_FALSE(AssetFolder::ReadText("link.txt", kLimit, &why));
    EXPECT_EQ(why, "asset path leaves the asset folder: link.txt");
}

TEST(FileRequest, DroppingAPendingRequestIsSafe) {
    IoTest::TempAssets assets;
    assets.Write("big.txt", std::string(1 << 20, 'a'));
    World world;
    for (int i = 0; i < 20; ++i) {
        FileRequest r = FileRequest::Read("big.txt", kLimit);
    }  // every handle is gone before its worker ends
    FileRequest last = FileRequest::Read("big.txt", kLimit);
    last.Wait();
    world.StepFrames(3);
    EXPECT_EQ(last.text().size(), size_t{1} << 20);
}
