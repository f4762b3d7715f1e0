// The two ways an editor reads a new value: text entry and number entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

// Reads one line, echoed at the cursor and edited as in a shell until Enter:
// typing and pasting insert at the cursor; Left, Right, Home, End (and
// Ctrl-B, Ctrl-F, Ctrl-A, Ctrl-E) move it; Backspace and Delete (Ctrl-D)
// erase; Ctrl-U and Ctrl-K erase to the start and to the end. The line holds
// at most max_chars characters: further typing is refused. Escape ends the
// entry without a line (empty result). Enter or Escape moves the cursor to
// the next row.
std::optional<std::string> read_line(Console& console, std::size_t max_chars);

// What one typed line gives a number entry: blank (the entry waits for the
// next line), or the number that an optional sign and the digits after it
// make, modulo 2^32, or no value when no digit follows. The rest of the line
// is ignored.
struct NumberLine {
    bool blank;
    std::optional<uint32_t> value;
};
NumberLine parse_number_line(std::string_view line);

// Number entry: blank lines are passed over; an optional sign and the digits
// after it are the number, wrapped to the field's width; no digit, or
// Escape, gives no value; the rest of the line is dropped.
std::optional<int16_t> number_entry_int16(Console& console);
std::optional<uint32_t> number_entry_uint32(Console& console);
