// The fast event reader against the JSON library's own: the same events for what it reads, and a
// refusal (never another reading) for what it leaves to the exact one or what is not JSON.
#include "engine/files/JsonEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/files/JsonEventLog.h"

namespace {

using Engine::JsonRead;
using IoTest::JsonEventLog;

struct Read {
    JsonRead result;
    std::vector<std::string> events;
};

Read Fast(const std::string& text) {
    JsonEventLog log;
    JsonRead r = Engine::ReadJsonEvents(text, log);
    return {r, log.events};
}

Read Exact(const std::string& text) {
    JsonEventLog log;
    JsonRead r = Engine::ReadJsonEventsExactly(text, log);
    return {r, log.events};
}

TEST(JsonEvents, TheFastReaderGivesTheLibrarysEvents) {
    const std::string texts[] = {
        R"({})",
        R"([])",
        " \t\r\n[ 1 , -1 , 0 , -0 , 1.5 , -2.25e-3 , 6E2 , 1e+2 ] ",
        R"([18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809,
            123456789012345678, 1234567890123456789, 99999999999999999999999, 5e-324, 1.7976931348623157e308])",
        R"({"a": {"b": [true, false, null, {}], "": ""}, "a": 2})",
        R"(["\"\\\/\b\f\n\r\t", "\u0000\u001f\u00e9\u20AC\ud83d\ude00", "plain ascii", "Новая игра", "日本語 😀"])",
        R"({"objects": [{"name": "Door", "position": [0.5, 1, -2], "components": [{"type": "Light"}]}]})",
        "\"a string alone\"",
        "42",
        std::string(128, '[') + std::string(128, ']'),
    };
    for (const auto& text : texts) {
        Read fast = Fast(text), exact = Exact(text);
        ASSERT_EQ(exact.result, JsonRead::Done) << text;
        EXPECT_EQ(fast.result, JsonRead::Done) << text;
        EXPECT_EQ(fast.events, exact.events) << text;
    }
}

TEST(JsonEvents, WhatIsNotJsonIsRefusedByBoth) {
    const std::string texts[] = {
        "",
        "   ",
        "[",
        "]",
        "{",
        "[1,]",
        "[,1]",
        "{\"a\"}",
        "{\"a\":}",
        "{\"a\" 1}",
        "{1: 2}",
        "[1 2]",
        "01",
        "-",
        "-x",
        "1.",
        ".5",
        "1e",
        "1e+",
        "+1",
        "0x10",
        "NaN",
        "Infinity",
        "[tru]",
        "nul",
        "[1]]",
        "{}{}",
        "[1] x",
        "\"unterminated",
        "\"bad \\x escape\"",
        "\"\\u12\"",
        "\"\\uD800\"",
        "\"\\uDC00\"",
        "\"\\uD800\\u0041\"",
        "\"tab\there\"",
        std::string("\"nul\0byte\"", 10),
        "\"\xff\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xe2\x82\"",
        "[1e400]",
        "// comment\n{}",
        "{\"a\": 1,}",
    };
    for (const auto& text : texts) {
        EXPECT_EQ(Fast(text).result, JsonRead::Refused) << text;
        EXPECT_EQ(Exact(text).result, JsonRead::Refused) << text;
    }
}

TEST(JsonEvents, TheFastReaderLeavesTheUnusualToTheExactOne) {
    const std::string texts[] = {
        "\xEF\xBB\xBF{\"bom\": 1}",                     // a byte order mark
        "[1e-400, 2.5e-310]",                           // numbers below a double's range
        std::string(129, '[') + std::string(129, ']'),  // deeper than the reader goes
    };
    for (const auto& text : texts) {
        EXPECT_EQ(Fast(text).result, JsonRead::Refused) << text;
        EXPECT_EQ(Exact(text).result, JsonRead::Done) << text;
    }
}

TEST(JsonEvents, AHandlerStopsTheRead) {
    JsonEventLog log;
    log.stopAfter = 3;
    EXPECT_EQ(Engine::ReadJsonEvents("[1, 2, 3, 4]", log), JsonRead::Stopped);
    EXPECT_EQ(log.events.size(), 3u);
    JsonEventLog exact;
    exact.stopAfter = 3;
    EXPECT_EQ(Engine::ReadJsonEventsExactly("[1, 2, 3, 4]", exact), JsonRead::Stopped);
}

}  // namespace
