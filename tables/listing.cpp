#include "tables/listing.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "data/field_value.h"
#include "data/text_field.h"
#include "tables/json_text.h"
#include "tables/table.h"

namespace {

// What each byte of a text shows as inside a JSON string: its glyph,
// escaped where JSON requires it.
const std::array<std::string, 256>& json_glyphs() {
    static const auto glyphs = [] {
        std::array<std::string, 256> made;
        for (int byte = 0; byte < 256; ++byte) {
            std::string quoted;
            append_json_string(quoted, shown_glyph(static_cast<unsigned char>(byte)));
            made[byte] = quoted.substr(1, quoted.size() - 2);
        }
        return made;
    }();
    return glyphs;
}

template <typename Number>
void append_number(std::string& out, Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// A field's value for an entry, read from the record's bytes: a number as
// the record stores it, or a text by its glyphs (in JSON, in quotes).
void append_cell(std::string& out, const Table& table, const FieldArray& field, std::size_t entry,
                 bool json) {
    const std::span<const std::byte> bytes = value_bytes(table.file.record, field, entry);
    switch (field.kind) {
        case FieldKind::int16:
            append_number(out, number_in<std::int16_t>(bytes));
            return;
        case FieldKind::uint32:
            append_number(out, number_in<std::uint32_t>(bytes));
            return;
        case FieldKind::text:
            break;
    }
    const std::string_view text =
        field_text({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!json) {
        for (const char byte : text) out += shown_glyph(static_cast<unsigned char>(byte));
        return;
    }
    out += '"';
    for (const char byte : text) out += json_glyphs()[static_cast<unsigned char>(byte)];
    out += '"';
}

// A header row of the names, then a row of values for each entry.
void append_tsv(std::string& out, const Table& table) {
    const std::vector<KeyColumn> keys = key_columns(table);
    const char* separator = "";
    for (const KeyColumn& key : keys) {
        out += separator;
        out += key.name;
        separator = "\t";
    }
    for (const FieldArray& field : table.file.fields) {
        out += separator;
        out += field.name;
        separator = "\t";
    }
    out += '\n';
    for (std::size_t entry = 0; entry < table.entries; ++entry) {
        separator = "";
        for (const std::size_t number : key_numbers(table, entry)) {
            out += separator;
            append_number(out, number);
            separator = "\t";
        }
        for (const FieldArray& field : table.file.fields) {
            out += separator;
            append_cell(out, table, field, entry, false);
            separator = "\t";
        }
        out += '\n';
    }
}

// The rows as a JSON array of objects, each of the numbering columns and
// then the fields by their names, indented by two spaces a level from
// indent on, as the JSON library prints them.
void append_json_rows(std::string& out, const Table& table, std::size_t indent) {
    if (table.entries == 0) {
        out += "[]";
        return;
    }
    const std::string row_indent(indent + 2, ' ');
    const std::string member_indent(indent + 4, ' ');
    // Each member's beginning: its indent and its name.
    const auto member_start = [&](std::string_view name) {
        std::string start = member_indent;
        append_json_string(start, name);
        return start + ": ";
    };
    const std::vector<KeyColumn> keys = key_columns(table);
    std::vector<std::string> key_starts;
    for (const KeyColumn& key : keys) key_starts.push_back(member_start(key.name));
    std::vector<std::string> field_starts;
    for (const FieldArray& field : table.file.fields)
        field_starts.push_back(member_start(field.name));

    out += "[\n";
    for (std::size_t entry = 0; entry < table.entries; ++entry) {
        if (entry) out += ",\n";
        out += row_indent;
        out += "{\n";
        const char* separator = "";
        const std::vector<std::size_t> numbers = key_numbers(table, entry);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            out += separator;
            out += key_starts[i];
            append_number(out, numbers[i]);
            separator = ",\n";
        }
        for (std::size_t i = 0; i < table.file.fields.size(); ++i) {
            out += separator;
            out += field_starts[i];
            append_cell(out, table, table.file.fields[i], entry, true);
            separator = ",\n";
        }
        out += '\n';
        out += row_indent;
        out += '}';
    }
    out += '\n';
    out.append(indent, ' ');
    out += ']';
}

}  // namespace

std::string listing_of(const ListRequest& request, Records& records) {
    std::string out;
    // The world in JSON takes under 300 kB: room for it without growing.
    out.reserve(std::size_t{320} << 10);
    if (request.table == ListTable::world) {
        out += "{\n";
        const char* separator = "";
        for (const ListTable member : world_tables) {
            const Table table = table_of(member, records);
            out += separator;
            out += "  ";
            append_json_string(out, table.name);
            out += ": ";
            append_json_rows(out, table, 2);
            separator = ",\n";
        }
        out += "\n}\n";
    } else if (request.format == ListFormat::json) {
        append_json_rows(out, table_of(request.table, records), 0);
        out += '\n';
    } else {
        append_tsv(out, table_of(request.table, records));
    }
    return out;
}
