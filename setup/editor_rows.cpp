#include "setup/editor_rows.h"

#include <string>

#include "console/line_entry.h"
#include "data/field_value.h"
#include "data/text_field.h"
#include "setup/text_entry.h"

void FieldValue::print(Console& console, const ValueFormat& line) const {
    if (kind == FieldKind::text) {
        const std::string text(
            field_text(std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        console.print_value(line, FormatArgument::of(text.c_str()));
    } else if (kind == FieldKind::uint32) {
        console.print_value(
            line, FormatArgument::of(static_cast<unsigned long>(number_in<uint32_t>(bytes))));
    } else if (reading == Reading::yes_flag) {
        console.print_value(line,
                            FormatArgument::of(number_in<int16_t>(bytes) == 1 ? "Yes" : "No"));
    } else {
        const int16_t stored = number_in<int16_t>(bytes);
        const auto shown = reading == Reading::level ? static_cast<int16_t>(stored + 1) : stored;
        console.print_value(line, FormatArgument::of(shown));
    }
}

void FieldValue::enter(Console& console) const {
    if (kind == FieldKind::text) {
        text_entry(console, std::span(reinterpret_cast<char*>(bytes.data()), bytes.size()));
    } else if (kind == FieldKind::uint32) {
        if (const auto value = number_entry_uint32(console)) store_number(bytes, *value);
    } else if (reading == Reading::yes_flag) {
        store_number(bytes, static_cast<int16_t>(console.getch() == 'Y' ? 1 : 0));
    } else if (const auto value = number_entry_int16(console)) {
        store_number(bytes, reading == Reading::level ? static_cast<int16_t>(*value - 1) : *value);
    }
}
