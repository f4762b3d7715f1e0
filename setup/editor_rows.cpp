/*
 * Prints and reads one value directly in its record's bytes, choosing the conversion by the
 * field's kind first and then by the row's reading. The two directions mirror each other: a level
 * gains 1 when printed and loses 1 when stored. A refused number comes back as text, with the
 * bytes untouched.
 */
#include "setup/editor_rows.h"

#include <string>

#include "console/line_entry.h"
#include "data/field_value.h"
#include "data/out_of_range.h"
#include "data/text_field.h"
#include "setup/text_entry.h"

void FieldValue::print(Console& console, const ValueFormat& line) const {
    if (field->kind == FieldKind::text) {
        const std::string text(
            field_text(std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        console.print_value(line, FormatArgument::of(text.c_str()));
    } else if (field->kind == FieldKind::uint32) {
        console.print_value(
            line, FormatArgument::of(static_cast<unsigned long>(number_in<uint32_t>(bytes))));
    } else if (reading == Reading::yes_flag) {
        console.print_value(line,
                            FormatArgument::of(number_in<int16_t>(bytes) == 1 ? "Yes" : "No"));
    } else {
        const int16_t stored = number_in<int16_t>(bytes);
        // A stored 4 shows as 5. The sum is an int, and the cast wraps 32767 + 1 to -32768.
        const auto shown = reading == Reading::level ? static_cast<int16_t>(stored + 1) : stored;
        console.print_value(line, FormatArgument::of(shown));
    }
}

std::optional<std::string> FieldValue::enter(Console& console) const {
    if (field->kind == FieldKind::text) {
        text_entry(console, std::span(reinterpret_cast<char*>(bytes.data()), bytes.size()));
        return std::nullopt;
    }
    if (reading == Reading::yes_flag) {
        store_number(bytes, static_cast<int16_t>(console.getch() == 'Y' ? 1 : 0));
        return std::nullopt;
    }
    // A level is checked as it is entered and shown: counting from 1.
    const std::optional<TypedNumber> number = number_entry(console);
    // No number leaves the old value and gives no reason, so no notice follows.
    if (!number) return std::nullopt;
    // The check has to precede the narrowing casts below, which would silently cut a number too
    // large for the field.
    if (!number->within(field->lowest(), field->highest()))
        return out_of_range(number->named(), *field);
    if (field->kind == FieldKind::uint32)
        store_number(bytes, static_cast<uint32_t>(number->value));
    else if (reading == Reading::level)
        store_number(bytes, static_cast<int16_t>(number->value - 1));
    else
        store_number(bytes, static_cast<int16_t>(number->value));
    return std::nullopt;
}
