// The two ways an editor reads a new value: text entry and number entry.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

// Reads one line, echoed at the cursor and edited as in a shell until Enter:
// typing and pasting insert at the cursor; Left, Right, Home, End (and
// Ctrl-B, Ctrl-F, Ctrl-A, Ctrl-E) move it; Backspace and Delete (Ctrl-D)
// erase; Ctrl-U and Ctrl-K erase to the start and to the end. The line holds
// at most max_chars characters: a character typed or pasted past them is
// refused, and the console rings its bell. Escape ends the entry without a
// line (empty result). Enter or Escape moves the cursor to the next row.
std::optional<std::string> read_line(Console& console, std::size_t max_chars);

// A number as typed: an optional sign and the decimal digits after it.
struct TypedNumber {
    std::string text;        // the sign and the digits, as typed
    long long value = 0;     // their value, unless too_large
    bool too_large = false;  // more than ten digits, leading zeros aside: no field holds it

    // Whether it lies from lowest to highest.
    bool within(long long lowest, long long highest) const {
        return !too_large && value >= lowest && value <= highest;
    }
    // The number as a message names it: its value, or as typed when too large.
    std::string named() const { return too_large ? text : std::to_string(value); }
};

// What one typed line gives a number entry: blank (the entry waits for the
// next line), or the number that an optional sign and the digits after it
// make, or no number when no digit follows. The rest of the line is ignored.
struct NumberLine {
    bool blank;
    std::optional<TypedNumber> number;
};
NumberLine parse_number_line(std::string_view line);

// Number entry: blank lines are passed over; an optional sign and the digits
// after it are the number; no digit, or Escape, gives none; the rest of the
// line is dropped. Whether the number fits is the caller's to check.
std::optional<TypedNumber> number_entry(Console& console);
