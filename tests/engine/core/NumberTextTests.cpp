#include "engine/core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

using Engine::ParseNumber;

namespace {

// The web build reads floats with strtod, natively from_chars: both must take and refuse alike.
struct DoubleCase {
    std::string_view text;
    bool ok;
    double value;
};

constexpr DoubleCase kDoubles[] = {
    {"0.1", true, 0.1},
    {"-2.5e3", true, -2500.0},
    {"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
    {"5e-324", true, std::numeric_limits<double>::denorm_min()},  // subnormal: strtod says ERANGE
    {"2.2250738585072011e-308", true, 2.2250738585072011e-308},
    {"1e-400", false, 0},  // underflows to zero
    {"1e400", false, 0},   // overflows
    {"", false, 0},
    {"+1", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"0x10", false, 0},
    {"--1", false, 0},
    {"1.5x", false, 0},
};

TEST(NumberText, DoublesAreTakenWholeAndOutOfRangeOnesRefused) {
    for (const DoubleCase& c : kDoubles) {
        double out = -7;
        EXPECT_EQ(ParseNumber(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -7) << c.text << ": a refusal leaves the value alone";
    }
}

TEST(NumberText, FloatsAndIntegersKeepToTheirTypesRange) {
    float f = 0;
    EXPECT_TRUE(ParseNumber("1e-45", f));  // the smallest subnormal float
    EXPECT_EQ(f, std::numeric_limits<float>::denorm_min());
    EXPECT_FALSE(ParseNumber("1e39", f));
    EXPECT_EQ(f, std::numeric_limits<float>::denorm_min());
    int i = 0;
    EXPECT_TRUE(ParseNumber("-2147483648", i));
    EXPECT_EQ(i, -2147483648);
    EXPECT_FALSE(ParseNumber("2147483648", i));
    EXPECT_FALSE(ParseNumber("1.0", i));
}

}  // namespace
