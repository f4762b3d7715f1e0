// The two ways an editor reads a new value: text entry and number entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "data/text_field.h"

// Reads one line, echoed at the cursor and editable (Backspace, Ctrl-U)
// until Enter, holding at most max_chars characters: further typing is
// refused. Enter moves the cursor to the next row.
std::string read_line(Console& console, std::size_t max_chars);

// Text entry into a field of N bytes: the line becomes the field's text, at
// most N-1 characters; the bytes behind its zero byte are kept.
template <std::size_t N>
void text_entry(Console& console, char (&field)[N]) {
    set_field_text(field, read_line(console, N - 1));
}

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
// after it are the number, wrapped to the field's width; no digit gives no
// value; the rest of the line is dropped.
std::optional<int16_t> number_entry_int16(Console& console);
std::optional<uint32_t> number_entry_uint32(Console& console);
