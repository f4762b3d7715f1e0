// The date a player last played, as users.dat keeps it: MM/DD/YY.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// The date that text spells as MM/DD/YY, two digits each; YY 00 to 69 is
// 2000 to 2069, 70 to 99 is 1970 to 1999. Nothing for anything else or a
// day that the month does not have.
std::optional<std::chrono::year_month_day> last_played_date(std::string_view text);
