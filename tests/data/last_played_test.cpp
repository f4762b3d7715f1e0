// The dates of users.dat's player_lastplayed, MM/DD/YY, and the century rule.
#include "data/last_played.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono;

// Runs last_played_date over a table of texts and compares each result with a date or nullopt. The
// accepted rows pin the century split: year 69 gives 2069, year 70 gives 1970. The refused rows
// hold impossible dates, missing digits, a sign, other separators or a four-digit year.
TEST(LastPlayed, ReadsMonthDayYearWithTheCenturyRule) {
    struct Case {
        const char* text;
        std::optional<year_month_day> date;
    };
    const Case cases[] = {
        {"12/18/25", 2025y / 12 / 18},
        {"01/01/00", 2000y / 1 / 1},
        {"12/31/69", 2069y / 12 / 31},
        {"01/01/70", 1970y / 1 / 1},
        {"02/29/24", 2024y / 2 / 29},
        {"02/29/25", std::nullopt},  // no leap year
        {"00/10/25", std::nullopt},
        {"13/10/25", std::nullopt},
        {"04/31/25", std::nullopt},
        {"1/18/25", std::nullopt},
        {"12-18-25", std::nullopt},
        {"12/18/2025", std::nullopt},
        {"12/18/2", std::nullopt},
        {"+1/18/25", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(last_played_date(c.text), c.date) << c.text;
}
