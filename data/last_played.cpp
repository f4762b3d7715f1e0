/*
 * Turns an MM/DD/YY text into a calendar date, checking its shape first, then its digits, then the
 * calendar.
 */
#include "data/last_played.h"

namespace {

// The number of two digits at text[at]; nothing when they are not digits.
std::optional<int> two_digits(std::string_view text, std::size_t at) {
    const char tens = text[at], ones = text[at + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
    return (tens - '0') * 10 + (ones - '0');
}

}  // namespace

std::optional<std::chrono::year_month_day> last_played_date(std::string_view text) {
    // The size check comes first: text[2], text[5] and the reads in two_digits have no bounds
    // check of their own.
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
    const std::optional<int> month = two_digits(text, 0);
    const std::optional<int> day = two_digits(text, 3);
    const std::optional<int> year = two_digits(text, 6);
    if (!month || !day || !year) return std::nullopt;
    const std::chrono::year_month_day date{
        std::chrono::year{*year < 70 ? 2000 + *year : 1900 + *year},
        std::chrono::month{static_cast<unsigned>(*month)},
        std::chrono::day{static_cast<unsigned>(*day)}};
    // 02/30/24 has the right shape and digits but fails here.
    if (!date.ok()) return std::nullopt;
    return date;
}
