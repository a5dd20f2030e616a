#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/files/AssetFolder.h"
#include "engine/scene/SceneManager.h"
#include "tests/TestPaths.h"
#include "tests/engine/audio/AudioTestKit.h"

using namespace Engine;
using AudioTest::Wav;

namespace {

// Takes ints so that values such as 0xFF can be listed without narrowing errors, and appends one
// by one so that zero bytes are kept.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s.push_back(char(v));
    return s;
}

struct DecodeCase {
    const char* what;
    std::string file;
    int channels, rate;
    std::vector<int16_t> samples;
};

TEST(AudioClipDecode, PcmFormatsBecomeSixteenBit) {
    float half = 0.5f, minusOne = -1.f;
    std::string floats(8, '\0');
    std::memcpy(floats.data(), &half, 4);
    std::memcpy(floats.data() + 4, &minusOne, 4);
    const DecodeCase cases[] = {
        {"16-bit mono", Wav(1, 1, 22050, 16, Bytes({0x34, 0x12, 0x00, 0x80})), 1, 22050, {0x1234, -32768}},
        {"8-bit is unsigned", Wav(1, 1, 8000, 8, Bytes({0x80, 0xFF, 0x00})), 1, 8000, {0, 127 << 8, -32768}},
        {"24-bit keeps the top bytes", Wav(1, 1, 48000, 24, Bytes({0x00, 0x34, 0x12})), 1, 48000, {0x1234}},
        {"32-bit too", Wav(1, 1, 48000, 32, Bytes({0x78, 0x56, 0x34, 0x12})), 1, 48000, {0x1234}},
        {"32-bit float", Wav(3, 1, 44100, 32, floats), 1, 44100, {16384, -32767}},
        {"stereo, odd sample dropped", Wav(1, 2, 44100, 16, Bytes({1, 0, 2, 0, 3, 0})), 2, 44100, {1, 2}},
        {"mu-law, expanded by SDL", Wav(7, 1, 8000, 8, Bytes({0x00, 0xFF})), 1, 8000, {-32124, 0}},
    };
    for (const auto& c : cases) {
        std::string error;
        AudioClipPtr clip = AudioClip::Decode(c.file, "x", &error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->sampleRate(), c.rate) << c.what;
        EXPECT_EQ(clip->samples(), c.samples) << c.what;
    }
}

TEST(AudioClipDecode, BadFilesSayWhatIsWrong) {
    std::string good = Wav(1, 1, 22050, 16, Bytes({0, 0}));
    std::string noData = good.substr(0, good.find("data"));
    std::string shortFmt = good;
    shortFmt[16] = 10;  // fmt size 10
    const std::pair<std::string, std::string> cases[] = {
        {"", "not a RIFF WAVE file"},
        {"RIFF\x04\0\0\0AVI ", "not a RIFF WAVE file"},
        {noData, "not a readable WAV file (Missing data chunk in WAVE file)"},
        // A 10-byte fmt puts the next chunk header inside it: the data chunk is never reached.
        {shortFmt, "not a readable WAV file (Missing data chunk in WAVE file)"},
        {Wav(1, 3, 22050, 16, Bytes({0, 0, 0, 0, 0, 0})), "unsupported channel count 3 (1 or 2 are read)"},
        {Wav(2, 1, 22050, 4, Bytes({0})), "not a readable WAV file (Invalid block alignment)"},
        {Wav(1, 1, 0, 16, Bytes({0, 0})), "not a readable WAV file (Invalid sample rate)"},
        {Wav(1, 1, 500, 16, Bytes({0, 0})), "unsupported sample rate 500"},
        {Wav(5, 1, 22050, 16, Bytes({0, 0})), "not a readable WAV file (Unknown WAVE format tag: 0x0005)"},
        {"OggS" + std::string(60, 'x'), "not a readable Ogg Vorbis file"},
    };
    for (const auto& [bytes, expected] : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::Decode(bytes, "bad", &error), nullptr) << expected;
        EXPECT_EQ(error.substr(0, expected.size()), expected);
    }
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Damaged Ogg files: one crashed the decoder the game used before, another took gigabytes.
TEST(AudioClipDecode, DamagedOrOverlongOggIsRefusedAndACutOneKeepsWhatIsThere) {
    const std::string rain = FileBytes(Tests::AssetsDir() + "/sounds/rain.ogg");
    ASSERT_GT(rain.size(), 10000u);
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;  // nullptr: decodes
    };
    const Case cases[] = {
        {"damaged headers",
         FileBytes(Tests::SourceDir() + "/tests/fuzz/corpus/audio_clip/regress-damaged-header.ogg"),
         "not a readable Ogg Vorbis file ("},
        {"cut inside its headers", rain.substr(0, 1000), "not a readable Ogg Vorbis file ("},
        {"eleven minutes", FileBytes(Tests::SourceDir() + "/tests/sounds/ElevenMinutesOfSilence.ogg"),
         "longer than a clip may be (more than 28800000 samples, 5 minutes of 48 kHz stereo)"},
        {"cut in half", rain.substr(0, rain.size() / 2), nullptr},
    };
    const AudioClipPtr whole = AudioClip::Decode(rain, "rain", nullptr);
    ASSERT_TRUE(whole);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        std::string error;
        AudioClipPtr clip = AudioClip::Decode(c.bytes, "x", &error);
        if (c.error) {
            EXPECT_EQ(clip, nullptr);
            EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
            continue;
        }
        ASSERT_TRUE(clip) << error;
        EXPECT_GT(clip->frameCount(), whole->frameCount() / 4);
        EXPECT_LT(clip->frameCount(), whole->frameCount());
    }
}

// A whole Ogg stream is decoded at the first use of its samples, to the same samples and length
// as a file that must be decoded at once (here the same stream with a stray byte after its end).
TEST(AudioClipDecode, AWholeOggStreamDecodesAtFirstUseToTheSameSamples) {
    const std::string rain = FileBytes(Tests::AssetsDir() + "/sounds/rain.ogg");
    std::string error;
    AudioClipPtr later = AudioClip::Decode(rain, "rain", &error);
    ASSERT_TRUE(later) << error;
    AudioClipPtr now = AudioClip::Decode(rain + '\0', "rain", &error);
    ASSERT_TRUE(now) << error;
    EXPECT_FALSE(later->decoded());
    EXPECT_TRUE(now->decoded());
    EXPECT_EQ(later->frameCount(), now->frameCount());
    EXPECT_EQ(later->length(), now->length());
    EXPECT_EQ(later->samples(), now->samples());
    EXPECT_TRUE(later->decoded());
    EXPECT_TRUE(later->DecodeNow(&error)) << error;
}

TEST(AudioClipDecode, TruncatedDataChunkKeepsWhatIsThere) {
    const std::string wav = Wav(1, 1, 22050, 16, Bytes({1, 0, 2, 0, 3, 0}));
    std::string streamed = wav;  // written without knowing its length
    streamed.replace(wav.find("data") + 4, 4, "\xff\xff\xff\xff");
    const DecodeCase cases[] = {
        {"cut off mid-sample", wav.substr(0, wav.size() - 3), 1, 22050, {1}},
        {"data size 4 GB", streamed, 1, 22050, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        std::string error;
        AudioClipPtr clip = AudioClip::Decode(c.file, "cut", &error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->samples(), c.samples) << c.what;
    }
}

// Gives each test its own asset root on disk with one good and one broken clip, and restores the
// previous root afterwards.
class AssetDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "brevmoor-audio-XXXXXX").string();
        // mkdtemp creates the directory and replaces the X's in place, so it needs a writable
        // string.
        root_ = mkdtemp(tmpl.data());
        previous_ = AssetFolder::Root();
        AssetFolder::SetRoot(root_);
        std::filesystem::create_directories(root_ + "/sounds");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any test reads it.
        std::ofstream(root_ + "/sounds/click.wav", std::ios::binary)
            << Wav(1, 1, 22050, 16, Bytes({1, 0, 2, 0}));
        std::ofstream(root_ + "/sounds/broken.wav", std::ios::binary) << "RIFF";
    }
    void TearDown() override {
        // Each test uses the same relative paths, so a clip left in the cache could be handed to
        // the next test in place of its own file.
        AudioClip::ClearCache(true);
        AssetFolder::SetRoot(previous_);
        std::filesystem::remove_all(root_);
    }
    std::string root_, previous_;
};

TEST_F(AssetDir, LoadSharesOneClipPerPathAndReportsTheFile) {
    AudioClipPtr a = AudioClip::Load("sounds/click.wav");
    ASSERT_TRUE(a);
    // Compares pointers, not contents: the second load must return the very same clip.
    EXPECT_EQ(a, AudioClip::Load("sounds/click.wav"));
    EXPECT_EQ(a->name(), "click");
    EXPECT_EQ(a->path(), "sounds/click.wav");

    LogCapture log;
    EXPECT_EQ(AudioClip::Load("sounds/broken.wav"), nullptr);
    ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(log.Messages(LogLevel::Error)[0],
              "[Audio] Cannot load clip 'sounds/broken.wav': not a RIFF WAVE file");
    std::string error;
    // With an error string passed in, the reason comes back through it.
    EXPECT_EQ(AudioClip::Load("../outside.wav", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(AssetDir, SceneFieldReadsPathsAndNamesBadOnes) {
    // With loadAssets off, the good path leaves the clip null, yet the missing file and the wrong
    // type must still be reported.
    for (bool loadAssets : {true, false}) {
        ReadContext ctx;
        ctx.loadAssets = loadAssets;
        // none starts with a clip so that the null check below proves that a JSON null clears the
        // field.
        AudioClipPtr clip, missing, wrongType, none = AudioTest::Tone(0.1);
        Codec<AudioClipPtr>::Read(Json("sounds/click.wav"), clip, ctx, "objects[0].components[0].clip");
        Codec<AudioClipPtr>::Read(Json("sounds/nope.wav"), missing, ctx, "objects[1].components[0].clip");
        Codec<AudioClipPtr>::Read(Json(3), wrongType, ctx, "objects[2].components[0].clip");
        Codec<AudioClipPtr>::Read(Json(nullptr), none, ctx, "objects[3].components[0].clip");
        EXPECT_EQ(static_cast<bool>(clip), loadAssets);
        EXPECT_EQ(none, nullptr);
        // Only the missing file and the number count as errors; a null is a valid empty field.
        ASSERT_EQ(ctx.errors.size(), 2u) << "loadAssets " << loadAssets;
        EXPECT_EQ(ctx.errors[0].path, "objects[1].components[0].clip");
        EXPECT_NE(ctx.errors[0].message.find("sounds/nope.wav"), std::string::npos) << ctx.errors[0].message;
        EXPECT_EQ(ctx.errors[1].message, "expected an audio clip path, got a number");
        if (loadAssets) {
            EXPECT_EQ(Codec<AudioClipPtr>::Write(clip), Json("sounds/click.wav"));
        }
    }
}

TEST_F(AssetDir, ABackgroundLoadDecodesItsClipsOnTheWorkerAndTheBuildReportsBadOnesAndPlaysOn) {
    std::ofstream(root_ + "/scenes.json") << R"(["scenes/Room.json"])";
    std::filesystem::create_directories(root_ + "/scenes");
    std::ofstream(root_ + "/scenes/Room.json") << R"({"objects": [
        {"name": "Radio", "components": [{"type": "AudioSource", "clip": "sounds/click.wav"}]},
        {"name": "Dead Radio", "components": [{"type": "AudioSource", "clip": "sounds/broken.wav"}]}]})";
    World world;
    SceneManager manager(world);
    ASSERT_TRUE(manager.LoadSceneList());
    LogCapture log;
    AsyncLoad load = SceneManager::LoadSceneAsync("Room");
    load.WaitUntilParsed();
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << "the worker keeps quiet about the broken clip";

    // Decoded before any frame: with the file gone, the clip still comes, from the cache.
    std::filesystem::remove(root_ + "/sounds/click.wav");
    AudioClipPtr clip = AudioClip::Load("sounds/click.wav");
    ASSERT_TRUE(clip);
    for (int i = 0; i < 100 && !load.isDone() && !load.failed(); ++i)
        world.Step(1.f / 60);
    ASSERT_TRUE(load.isDone()) << "a damaged sound costs only itself: the scene plays without it";
    EXPECT_EQ(
        log.Messages(LogLevel::Error),
        std::vector<std::string>{
            "[Audio] Cannot load clip 'sounds/broken.wav': not a RIFF WAVE file; playing on without it"});
    int withClip = 0;
    for (auto* source : world.FindAll<AudioSource>(Include::Inactive))
        withClip += source->clip != nullptr;
    EXPECT_EQ(world.FindAll<AudioSource>(Include::Inactive).size(), 2u);
    EXPECT_EQ(withClip, 1) << "the radio has its clip, the dead radio none";
}

// A background load decodes an Ogg clip on its worker only when it will be heard; behind the
// silent backend it waits, and a device that plays it later decodes it then and sounds it.
TEST_F(AssetDir, ABackgroundLoadDecodesOggClipsOnlyForAnOutputThatPlaysThem) {
    if (::Tests::kUnderNode) GTEST_SKIP() << "Emscripten's OpenAL (the web build) has no loopback device";
    std::filesystem::copy_file(Tests::AssetsDir() + "/sounds/rain.ogg", root_ + "/sounds/rain.ogg");
    std::ofstream(root_ + "/scenes.json") << R"(["scenes/Room.json"])";
    std::filesystem::create_directories(root_ + "/scenes");
    std::ofstream(root_ + "/scenes/Room.json") << R"({"objects": [
        {"name": "Window", "components": [{"type": "AudioSource", "clip": "sounds/rain.ogg", "loop": true}]}]})";
    for (bool heard : {false, true}) {
        SCOPED_TRACE(heard ? "a device" : "the silent backend");
        AudioClip::ClearCache(true);
        std::string error;
        if (heard) {
            auto backend = OpenAlBackend::OpenLoopback(AudioTest::kRate, 1, &error);
            ASSERT_TRUE(backend) << error;
            Audio::UseBackend(std::move(backend));
        } else {
            Audio::UseSilentBackend();
        }
        World world;
        SceneManager manager(world);
        ASSERT_TRUE(manager.LoadSceneList());
        AsyncLoad load = SceneManager::LoadSceneAsync("Room");
        load.WaitUntilParsed();
        AudioClipPtr clip = AudioClip::Load("sounds/rain.ogg");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->decoded(), heard);
        EXPECT_NEAR(clip->length(), 6.0, 0.01);
        if (!heard) {
            auto backend = OpenAlBackend::OpenLoopback(AudioTest::kRate, 1, &error);
            ASSERT_TRUE(backend) << error;
            Audio::UseBackend(std::move(backend));
        }
        auto* loopback = static_cast<OpenAlBackend*>(&Audio::Backend());
        for (int i = 0; i < 100 && !load.isDone(); ++i)
            world.Step(1.f / 60);
        ASSERT_TRUE(load.isDone());
        world.StepFrames(30);  // the source plays on awake; the rain has its quiet moments
        EXPECT_TRUE(clip->decoded());
        EXPECT_GT(AudioTest::Rms(loopback->Render(AudioTest::kRate / 2)), 0.01);
        Audio::Shutdown();
    }
}

}  // namespace
