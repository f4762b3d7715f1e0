/*
 * Describes the world's tables over a set of records and converts texts between code page 437 and
 * UTF-8. table_of picks the file, the number of entries and the numbering; key_columns,
 * key_numbers and entry_of then work from that numbering, the last two undoing each other. Texts
 * go out through an array of glyphs and come back through a map built with the same conversion, so
 * both directions agree except for the bytes that are shown as blanks.
 */
#include "tables/table.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>

#include "console/cp437.h"
#include "data/field_value.h"
#include "data/text_field.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace {

// Each byte's glyph in UTF-8; a tab or a line break a blank.
const std::array<std::string, 256>& glyphs() {
    // Made on the first call and kept, so the view that shown_glyph returns outlives the call.
    static const auto made = [] {
        std::array<std::string, 256> each_byte;
        for (int byte = 0; byte < 256; ++byte)
            each_byte[byte] = byte == '\t' || byte == '\n' || byte == '\r'
                                  ? " "
                                  : utf8_of(cp437_to_unicode(static_cast<unsigned char>(byte)));
        return each_byte;
    }();
    return made;
}

}  // namespace

std::string_view shown_glyph(unsigned char byte) {
    return glyphs()[byte];
}

std::string shown_text(std::string_view text) {
    const std::array<std::string, 256>& glyph = glyphs();
    std::string shown;
    // The cast matters where char is signed: byte 0x80 would otherwise index as -128.
    for (const char byte : text) shown += glyph[static_cast<unsigned char>(byte)];
    return shown;
}

bool shows_as(std::string_view text, std::string_view shown) {
    const std::array<std::string, 256>& glyph = glyphs();
    // Each byte's glyph is taken off the front of shown, and whatever is left at the end is too
    // much. A tab matches a blank; "A" against "AB" leaves "B" and fails.
    for (const char byte : text) {
        const std::string& next = glyph[static_cast<unsigned char>(byte)];
        if (!shown.starts_with(next)) return false;
        shown.remove_prefix(next.size());
    }
    return shown.empty();
}

namespace {

// The name stays empty for table_of to fill in.
Table unnamed_table_of(ListTable table, Records& records) {
    switch (table) {
        case ListTable::players:
            return {"", users_file(records.userbase), player_slots, Numbering::entry, "slot"};
        case ListTable::monsters:
            // The monsters of all levels are one run of entries, which key_numbers splits into
            // level and monster.
            return {"", monsters_file(records.monsters), monster_levels * monsters_per_level,
                    Numbering::monster};
        case ListTable::weapons:
            return {"", weapons_file(records.weapon), weapon_entries, Numbering::entry, "weapon"};
        case ListTable::armours:
            return {"", armour_file(records.armour), armour_entries, Numbering::entry, "armour"};
        case ListTable::classes:
            return {"", clas_file(records.clas), class_entries, Numbering::entry, "class"};
        case ListTable::bar:
            return {"", converse_file(records.converse), converse_lines, Numbering::entry, "line"};
        case ListTable::options:
        case ListTable::world:
            break;
    }
    return {"", config_file(records.configuration), 1, Numbering::none};
}

}  // namespace

Table table_of(ListTable table, Records& records) {
    Table named = unnamed_table_of(table, records);
    named.name = name_of(list_tables, table);
    return named;
}

std::vector<KeyColumn> key_columns(const Table& table) {
    switch (table.numbering) {
        case Numbering::entry:
            return {{table.number_name, 0, table.entries}};
        case Numbering::monster:
            return {{"level", 1, monster_levels}, {"monster", 1, monsters_per_level}};
        case Numbering::none:
            break;
    }
    return {};
}

std::vector<std::size_t> key_numbers(const Table& table, std::size_t entry) {
    switch (table.numbering) {
        case Numbering::entry:
            return {entry};
        case Numbering::monster:
            // With more than two monsters to a level, entry monsters_per_level + 2 is level 2,
            // monster 3.
            return {entry / monsters_per_level + 1, entry % monsters_per_level + 1};
        case Numbering::none:
            break;
    }
    return {};
}

// The numbers must lie in the ranges that key_columns gives: a level of 0 would wrap around in the
// unsigned subtraction. A table without numbers has the one entry 0.
std::size_t entry_of(const Table& table, const std::vector<std::size_t>& numbers) {
    if (table.numbering == Numbering::monster)
        return (numbers[0] - 1) * monsters_per_level + (numbers[1] - 1);
    return numbers.empty() ? 0 : numbers[0];
}

namespace {

// A text's bytes by the UTF-8 form of their glyphs: every byte but the zero
// byte (shown as a blank, the same as 0x20) and the tab and line breaks,
// which a listing shows as blanks.
const std::map<std::string, char, std::less<>>& bytes_by_glyph() {
    static const auto bytes = [] {
        std::map<std::string, char, std::less<>> by_glyph;
        for (int byte = 1; byte <= 0xFF; ++byte) {
            if (byte == '\t' || byte == '\n' || byte == '\r') continue;
            // emplace leaves a glyph that is already there alone, so the lowest byte would win if
            // two shared one.
            by_glyph.emplace(utf8_of(cp437_to_unicode(static_cast<unsigned char>(byte))),
                             static_cast<char>(byte));
        }
        return by_glyph;
    }();
    return bytes;
}

std::string code_point_name(unsigned value) {
    char name[16];
    // Four digits at least, so 0x1B reads U+001B; even eight digits fit the 16 characters.
    std::snprintf(name, sizeof name, "U+%04X", value);
    return name;
}

}  // namespace

// Takes one character at a time and gives up at the first that cannot be stored, dropping the
// bytes gathered so far. An empty text is stored as an empty one, without a problem.
StoredText stored_text(std::string_view shown) {
    StoredText stored;
    while (!shown.empty()) {
        const Utf8Decoded decoded = utf8_decode(shown);
        if (decoded.error != Utf8Error::none) return {"", "is not UTF-8"};
        const std::string_view glyph = shown.substr(0, decoded.length);
        shown.remove_prefix(decoded.length);
        // U+00A0 is the first code after the second block of controls, so it goes on to the
        // lookup.
        if (const char32_t c = decoded.code_point; c < 0x20 || (c >= 0x7F && c < 0xA0))
            return {"", "holds a control character (" + code_point_name(c) + ")"};
        if (const auto found = bytes_by_glyph().find(glyph); found != bytes_by_glyph().end()) {
            stored.bytes += found->second;
            continue;
        }
        // The map leaves these three bytes out, so their glyphs end up here and get a reason of
        // their own instead of being called foreign to the code page.
        for (const char byte : {'\t', '\n', '\r'})
            if (glyph == utf8_of(cp437_to_unicode(static_cast<unsigned char>(byte))))
                return {"", "'" + printable(glyph) +
                                "' stands for a tab or a line break, which a text does not take"};
        return {"", "'" + printable(glyph) + "' is not in code page 437"};
    }
    return stored;
}
