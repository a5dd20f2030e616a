// Programs kept between runs: taken when the driver and the sources are the same, compiled
// afresh (and kept again) when the file is stale or damaged, never a failure.
#include "engine/render/backend/ShaderCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/backend/GlContext.h"
#include "engine/render/backend/GlShader.h"
#include "engine/render/backend/Renderer.h"
#include "tests/Platform.h"
#include "tests/TestPaths.h"

namespace Engine {
namespace {

const char* kVertex =
    "layout(location = 0) in vec3 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 1.0); }\n";
const char* kFragment = "out vec4 fragColor;\nuniform vec4 uColor;\nvoid main() { fragColor = uColor; }\n";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ShaderCacheGl : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        BREVMOOR_NEEDS_WINDOW();
        GlContextOptions opt;
        opt.width = 64;
        opt.height = 64;
        opt.gles = GetParam();
        opt.vsync = false;
        opt.resizable = false;
        std::string error;
        ctx = GlContext::Create(opt, error);
        ASSERT_TRUE(ctx) << error;
        ShaderCache::SetFolder((std::filesystem::path(folder.path()) / "shader-cache").string());
        if (!ShaderCache::Usable()) GTEST_SKIP() << "this driver offers no program binaries";
    }
    void TearDown() override {
        ShaderCache::SetFolder("");
        ctx.reset();
    }
    /// Builds the test program; whether it came from the cache (no compile: the file's time stays).
    bool Build(GlShader& shader, const char* fragment = kFragment) {
        std::string error;
        EXPECT_TRUE(shader.Build("flat", kVertex, fragment, GetParam(), error)) << error;
        return shader.program() != 0;
    }
    std::string File() const { return ShaderCache::FileFor("flat"); }

    Tests::TempFolder folder;
    std::unique_ptr<GlContext> ctx;
};

TEST_P(ShaderCacheGl, AProgramIsKeptAndTakenBackForTheSameSourcesAndDriver) {
    GlShader first;
    ASSERT_TRUE(Build(first));
    ASSERT_TRUE(std::filesystem::exists(File()));
    const uint64_t key =
        ShaderCache::Key(GlShader::Header(GetParam()) + kVertex, GlShader::Header(GetParam()) + kFragment);
    GLuint kept = ShaderCache::Load("flat", key);
    EXPECT_NE(kept, 0u);
    GLint linked = 0;
    glGetProgramiv(kept, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    EXPECT_NE(glGetUniformLocation(kept, "uColor"), -1);
    glDeleteProgram(kept);
    // Another source is another key: the file there is stale, not taken, and replaced.
    EXPECT_EQ(ShaderCache::Load("flat", key + 1), 0u);
    LogCapture log;
    GlShader changed;
    ASSERT_TRUE(Build(changed, "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n"));
    EXPECT_EQ(log.Messages(LogLevel::Warning), std::vector<std::string>{}) << "a stale file is no fault";
    EXPECT_EQ(ShaderCache::Load("flat", key), 0u) << "the file now holds the changed program";
}

struct Damage {
    const char* what;
    std::function<std::string(std::string)> apply;
    const char* reason;  // in the warning
};

TEST_P(ShaderCacheGl, ADamagedFileIsCompiledAfreshWithAWarningAndKeptAgain) {
    const Damage damages[] = {
        {"empty", [](std::string) { return std::string(); }, "shorter than its header"},
        {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }, "its length does not match"},
        {"a byte of the binary flipped",
         [](std::string b) {
             b[b.size() - 7] = static_cast<char>(b[b.size() - 7] ^ 0x5a);
             return b;
         },
         "its checksum does not match"},
        {"another file's bytes", [](std::string b) { return std::string(b.size(), 'x'); },
         "not a program file"},
    };
    GlShader original;
    ASSERT_TRUE(Build(original));
    const std::string good = ReadAll(File());
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        WriteAll(File(), d.apply(good));
        LogCapture log;
        GlShader shader;
        ASSERT_TRUE(Build(shader));
        const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(File()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(d.reason), std::string::npos) << warnings[0];
        EXPECT_EQ(ReadAll(File()), good) << "kept again, whole";
    }
}

TEST_P(ShaderCacheGl, TheRendererDrawsTheSameFromKeptPrograms) {
    std::string error;
    std::vector<uint8_t> pictures[2];
    for (auto& picture : pictures) {
        auto renderer = Renderer::Create(GetParam(), error);
        ASSERT_TRUE(renderer) << error;
        DrawItem box;
        box.model = glm::translate(glm::mat4(1.f), {0, 0, 3});
        box.color = {0.2f, 0.8f, 0.4f, 1.f};
        LightItem lamp;
        lamp.position = {0, 1, 1};
        renderer->RenderView(ViewDesc{}, {box}, {lamp}, SceneLook{}, 64, 64);
        Bitmap shot = renderer->CaptureScreen(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 4; ++c)
                    picture.push_back(shot.At(x, y)[c]);
    }
    EXPECT_TRUE(std::filesystem::exists(ShaderCache::FileFor("lit")));
    EXPECT_EQ(pictures[0], pictures[1]);
}

INSTANTIATE_TEST_SUITE_P(Contexts, ShaderCacheGl, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles30" : "Gl33"; });

}  // namespace
}  // namespace Engine
