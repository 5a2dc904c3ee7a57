#include "game/detail/hud_format.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct FormatCase {
    float value;
    const char* whole;
    const char* percent;
};

class HudFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(HudFormat, roundsHalfAwayFromZeroAndNeverPrintsMinusZero) {
    EXPECT_EQ(detail::FormatWhole(GetParam().value), GetParam().whole);
    EXPECT_EQ(detail::FormatPercent(GetParam().value / 100.0f), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, HudFormat,
                         ::testing::Values(FormatCase{0.0f, "0", "0%"}, FormatCase{5.8f, "6", "6%"},
                                           FormatCase{5.5f, "6", "6%"}, FormatCase{5.49f, "5", "5%"},
                                           FormatCase{14.99f, "15", "15%"}, FormatCase{-0.2f, "0", "0%"},
                                           FormatCase{-1.5f, "-2", "-2%"}, FormatCase{100.0f, "100", "100%"},
                                           FormatCase{std::numeric_limits<float>::quiet_NaN(), "0", "0%"}));

TEST(HudFormatCharges, writesTheChargesLeftAfterAnX) {
    EXPECT_EQ(detail::FormatCharges(3), "x 3");
    EXPECT_EQ(detail::FormatCharges(0), "x 0");
}

} // namespace
