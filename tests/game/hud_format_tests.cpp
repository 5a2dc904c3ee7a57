/*
 * Checks the text the HUD shows for numbers: whole values, percentages and charges left. Each case
 * in the table feeds one value to both number formatters, so their rounding has to agree.
 */
#include "game/detail/hud_format.hpp"
#include "tests/named_case.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct FormatCase : BwTesting::NamedCase {
    // Given on the scale of the printed number: `FormatWhole` takes it as it is and
    // `FormatPercent` takes a hundredth of it, so 5.8 goes in as 0.058 and is expected as "6%".
    float value;
    const char* whole;
    const char* percent;
};

// Test lists show a case by its name.
class HudFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(HudFormat, RoundsHalfAwayFromZeroAndNeverPrintsMinusZero) {
    EXPECT_EQ(detail::FormatWhole(GetParam().value), GetParam().whole);
    EXPECT_EQ(detail::FormatPercent(GetParam().value / 100.0f), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, HudFormat,
                         ::testing::Values(FormatCase{"Zero", 0.0f, "0", "0%"},
                                           FormatCase{"AFractionAboveHalfRoundsUp", 5.8f, "6", "6%"},
                                           FormatCase{"ExactlyHalfRoundsUp", 5.5f, "6", "6%"},
                                           FormatCase{"JustBelowHalfRoundsDown", 5.49f, "5", "5%"},
                                           FormatCase{"JustBelowAWholeRoundsUp", 14.99f, "15", "15%"},
                                           FormatCase{"ASmallNegativeShowsZero", -0.2f, "0", "0%"},
                                           FormatCase{"ANegativeHalfRoundsAwayFromZero", -1.5f, "-2", "-2%"},
                                           FormatCase{"AHundred", 100.0f, "100", "100%"},
                                           FormatCase{"NotANumberShowsZero",
                                                      std::numeric_limits<float>::quiet_NaN(), "0", "0%"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HudFormatCharges, WritesTheChargesLeftAfterAnX) {
    EXPECT_EQ(detail::FormatCharges(3), "x 3");
    EXPECT_EQ(detail::FormatCharges(0), "x 0");
}

} // namespace
