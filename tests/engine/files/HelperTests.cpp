#include <gtest/gtest.h>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/files/JsonRecord.h"
#include "engine/files/JsonText.h"
#include "tests/Platform.h"

using namespace Engine;

namespace {
struct Speaker {
    std::string name = "nobody";
    int age = 0;
    static void Describe(RecordBuilder<Speaker>& r) {
        r.Field("name", &Speaker::name);
        r.Field("age", &Speaker::age);
    }
};
struct Texts {
    std::string title = "untitled";
    float volume = 0.5f;
    std::vector<std::string> lines;
    Speaker speaker;
    static void Describe(RecordBuilder<Texts>& r) {
        r.Field("title", &Texts::title);
        r.Field("volume", &Texts::volume);
        r.Field("lines", &Texts::lines);
        r.Field("speaker", &Texts::speaker);
    }
};
}  // namespace

TEST(FromJson, MapsMembersKeepsDefaultsAndIgnoresUnknownKeys) {
    auto r =
        FromJson<Texts>(R"({"title": "Привет", "lines": ["a", "b"], "speaker": {"age": 40}, "extra": 1})");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.title, "Привет");
    EXPECT_FLOAT_EQ(r.value.volume, 0.5f);
    EXPECT_EQ(r.value.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.value.speaker.name, "nobody");
    EXPECT_EQ(r.value.speaker.age, 40);
}

TEST(FromJson, WrongTypesAndBadTextAreErrorsWithAMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"title": 5, "speaker": {"age": "old"}})",
         "title: expected a string, got a number; speaker.age: expected an integer, got a string"},
        {R"({"lines": ["a", 2]})", "lines[1]: expected a string, got a number"},
        {R"(["not", "an", "object"])", "$: expected an object, got an array"},
        {R"({"title": "x")", "line 1, column 14: malformed JSON: unexpected end of input; expected '}'"},
    };
    for (auto& [text, error] : cases) {
        auto r = FromJson<Texts>(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error, error) << text;
        EXPECT_EQ(r.value.title, "untitled") << "a failed mapping gives the defaults";
    }
}

TEST(DuplicateKeys, NamesEachKeyWrittenTwiceInOneObjectByItsPath) {
    EXPECT_EQ(DuplicateKeys(R"({"a": 1, "list": [{"n": 1}, [], {"n": 1, "m": {"n": 0}, "n": 2}], "a": 3})"),
              (std::vector<std::string>{"list[2].n", "a"}));
    EXPECT_EQ(DuplicateKeys(R"({"a": {"b": 1}, "c": {"b": 2}})"), std::vector<std::string>{});
    EXPECT_EQ(DuplicateKeys(R"({"a": 1, "a": )"), std::vector<std::string>{}) << "not JSON: nothing";
}

TEST(DateTime, ParsesTheGamesFormsAndRejectsOutOfRangeFields) {
    struct Case {
        const char* text;
        const char* formatted;  // nullptr: refused
    };
    const Case cases[] = {
        {"2023-10-14 23:59:58", "2023-10-14 23:59:58"},
        {"  2023-10-14 07:05:00 ", "2023-10-14 07:05:00"},
        {"2023-10-14T07:05:09", "2023-10-14 07:05:09"},
        {"2023-10-14T07:05:09.250Z", "2023-10-14 07:05:09"},
        {"2023-10-14T07:05:09+03:00", "2023-10-14 07:05:09"},
        {"2023-10-14 07:05", "2023-10-14 07:05:00"},
        {"2023-10-14", "2023-10-14 00:00:00"},
        {"2024-02-29 12:00:00", "2024-02-29 12:00:00"},
        {"2023-10-14 25:00:00", nullptr},
        {"2023-10-14 12:60:00", nullptr},
        {"2023-10-14 12:00:60", nullptr},
        {"2023-13-01 00:00:00", nullptr},
        {"2023-02-29 00:00:00", nullptr},
        {"2023-04-31 00:00:00", nullptr},
        {"0000-01-01 00:00:00", nullptr},
        {"2023-10-14 12:00:00 trailing", nullptr},
        {"14.10.2023 12:00:00", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        auto dt = DateTime::Parse(c.text);
        if (c.formatted) {
            ASSERT_TRUE(dt) << c.text;
            EXPECT_EQ(dt->Format("yyyy-MM-dd HH:mm:ss"), c.formatted) << c.text;
        } else {
            EXPECT_FALSE(dt) << c.text;
        }
    }
    EXPECT_EQ(DateTime::Parse("2023-10-14T07:05:09.250")->Format("HH:mm:ss.fff 'on' d/M/yy"),
              "07:05:09.250 on 14/10/23");
}

// Every zone form, after either separator, with or without seconds: the time stays as written.
TEST(DateTime, ZoneSuffixesAreReadAndTheWallClockKept) {
    const char* texts[] = {"2023-10-14T07:05:09Z",     "2023-10-14T07:05:09-03:30",
                           "2023-10-14 07:05:09+0300", "2023-10-14T07:05:09.000+03",
                           "2023-10-14T07:05+03:00",   "2023-10-14 07:05Z"};
    for (const char* text : texts) {
        auto dt = DateTime::Parse(text);
        ASSERT_TRUE(dt) << text;
        EXPECT_EQ(dt->Format("yyyy-MM-dd HH:mm"), "2023-10-14 07:05") << text;
    }
    for (const char* text : {"2023-10-14T07:05:09+", "2023-10-14T07:05:09Z+03:00", "2023-10-14T07:05:09 Z"})
        EXPECT_FALSE(DateTime::Parse(text)) << text;
}

TEST(DateTime, AddSecondsCarriesAcrossDaysMonthsYearsAndLeapDays) {
    const std::tuple<const char*, double, const char*> cases[] = {
        {"2023-10-14 23:59:59", 1, "2023-10-15 00:00:00"},
        {"2023-12-31 23:59:59", 1, "2024-01-01 00:00:00"},
        {"2024-02-28 23:59:59", 1, "2024-02-29 00:00:00"},
        {"2023-02-28 23:59:59", 1, "2023-03-01 00:00:00"},
        {"2023-03-01 00:00:00", -1, "2023-02-28 23:59:59"},
        {"2023-10-14 12:00:00", 86400 * 365, "2024-10-13 12:00:00"},
    };
    for (auto& [start, seconds, expected] : cases)
        EXPECT_EQ(DateTime::Parse(start)->AddSeconds(seconds).Format(), expected)
            << start << " + " << seconds;
    auto now = DateTime::Now();
    EXPECT_GE(now.year(), 2024);
    EXPECT_EQ(now.AddSeconds(1).ticks() - now.ticks(), 1000);
}

TEST(StackTrace, NamesTheCallingFunction) {
    std::string trace = Log::StackTrace();
    if (!Tests::kUnderNode) {  // WebAssembly's frames need not name the program's file
        EXPECT_NE(trace.find("test_engine_files"), std::string::npos) << trace;
    }
    EXPECT_NE(trace.find("NamesTheCallingFunction"), std::string::npos) << trace;
    EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 2);
}
