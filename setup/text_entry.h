// Text entry into a text field of a record.
#pragma once

#include <cstddef>
#include <span>

#include "console/console.h"
#include "console/line_entry.h"
#include "data/text_field.h"

// Text entry into a field of N bytes: the line becomes the field's text, at
// most N-1 characters; the bytes behind its zero byte are kept. Escape
// leaves the field as it was.
inline void text_entry(Console& console, std::span<char> field) {
    if (field.empty()) return;
    if (const auto line = read_line(console, field.size() - 1)) set_field_text(field, *line);
}

template <std::size_t N>
void text_entry(Console& console, char (&field)[N]) {
    text_entry(console, std::span<char>(field));
}
