/*
 * Exercises two static helpers of App, the filter for addresses that may be opened and the
 * window-size parser, without creating an App object. The inputs are mostly tables of good and bad
 * strings, and the same refusal is also followed through OpenUrl to its log line.
 */
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

TEST(App, OpensOnlyHttpAndHttpsAddresses) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"http://example.com/a?b=c#d", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:///path-without-host", false},
        {"https://example.com/a b", false},       // a space would split a shell word
        {"https://example.com/\n--flag", false},  // a control byte
        {"ftp://example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::IsOpenableUrl(c.url), c.openable) << c.url;

    // The capture has to exist before OpenUrl runs, since the refusal is checked through the
    // logged message as well as the result.
    LogCapture log;
    EXPECT_FALSE(App::OpenUrl("file:///etc/passwd"));  // refused before any browser is asked
    EXPECT_TRUE(log.Contains("[App] Refused to open 'file:///etc/passwd'"));
}

TEST(App, ParsesWindowSizes) {
    int w = 0, h = 0;
    EXPECT_TRUE(App::ParseSize("1280x720", w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The whole string must match: "1280x720 " fails on its trailing space alone, and "99999x10"
    // is well formed but too large.
    for (const char* bad : {"1280", "x720", "1280x", "0x720", "1280x-1", "12a0x720", "1280x720 ", "99999x10"})
        EXPECT_FALSE(App::ParseSize(bad, w, h)) << bad;
    EXPECT_EQ(w, 1280);  // a refused size leaves the old one
}

}  // namespace
}  // namespace Engine
