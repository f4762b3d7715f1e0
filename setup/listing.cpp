#include "setup/listing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "data/directory_lock.h"
#include "data/merge.h"
#include "data/records.h"
#include "data/store.h"
#include "data/text_field.h"

namespace {

// The text of a field in UTF-8, each byte as the code page shows it; tabs
// and line breaks become spaces, so a text never splits a row or a cell.
std::string shown_text(std::string_view text) {
    std::string shown;
    for (const char byte : text) {
        if (byte == '\t' || byte == '\n' || byte == '\r') {
            shown += ' ';
            continue;
        }
        // Every character of the code page lies below U+10000.
        const char32_t c = cp437_to_unicode(static_cast<unsigned char>(byte));
        if (c < 0x80) {
            shown += static_cast<char>(c);
        } else if (c < 0x800) {
            shown += static_cast<char>(0xC0 | (c >> 6));
            shown += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            shown += static_cast<char>(0xE0 | (c >> 12));
            shown += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            shown += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return shown;
}

using Json = nlohmann::ordered_json;

// The value of a field for an entry, read from the record's bytes: a number
// as the record stores it, or a text in UTF-8. A field of one value
// (users.dat's num_players) belongs to the whole file and shows on every row.
Json cell(std::span<const std::byte> record, const FieldArray& field, std::size_t entry) {
    const std::size_t value = field.count == 1 ? 0 : entry;
    const std::byte* at = record.data() + field.offset + value * field.width;
    switch (field.kind) {
        case FieldKind::int16: {
            std::int16_t number;
            std::memcpy(&number, at, sizeof number);
            return number;
        }
        case FieldKind::uint32: {
            std::uint32_t number;
            std::memcpy(&number, at, sizeof number);
            return number;
        }
        case FieldKind::text:
            return shown_text(field_text({reinterpret_cast<const char*>(at), field.width}));
    }
    return nullptr;
}

// The columns that number a row, before the fields.
enum class Numbering {
    none,     // the one row of config.dat
    entry,    // the entry's number from 0, as the editors show it
    monster,  // the level and the monster within it, from 1, as the editor shows them
};

// What one table is made of: the file (with its fields, every one in the
// layout's order, so that none is left out) and how its rows are numbered.
struct Listing {
    GameFile file;
    std::size_t entries;
    Numbering numbering;
    const char* number_name = nullptr;  // the number's column, for Numbering::entry
};

Listing listing_of(ListTable table, Records& records) {
    switch (table) {
        case ListTable::players:
            return {users_file(records.userbase), player_slots, Numbering::entry, "slot"};
        case ListTable::monsters:
            return {monsters_file(records.monsters), monster_levels * monsters_per_level,
                    Numbering::monster};
        case ListTable::weapons:
            return {weapons_file(records.weapon), weapon_entries, Numbering::entry, "weapon"};
        case ListTable::armours:
            return {armour_file(records.armour), armour_entries, Numbering::entry, "armour"};
        case ListTable::classes:
            return {clas_file(records.clas), class_entries, Numbering::entry, "class"};
        case ListTable::bar:
            return {converse_file(records.converse), converse_lines, Numbering::entry, "line"};
        case ListTable::options:
            break;
    }
    return {config_file(records.configuration), 1, Numbering::none};
}

// The rows of a listing, as an array of objects whose keys are the fields'
// names, in their order.
Json rows_of(const Listing& listing) {
    Json rows = Json::array();
    for (std::size_t entry = 0; entry < listing.entries; ++entry) {
        Json& row = rows.emplace_back(Json::object());
        if (listing.numbering == Numbering::entry) row[listing.number_name] = entry;
        if (listing.numbering == Numbering::monster) {
            row["level"] = entry / monsters_per_level + 1;
            row["monster"] = entry % monsters_per_level + 1;
        }
        for (const FieldArray& field : listing.file.fields)
            row[field.name] = cell(listing.file.record, field, entry);
    }
    return rows;
}

// A header row of the names, then a row of values for each entry.
void print_tsv(const Json& rows) {
    const char* separator = "";
    for (const auto& item : rows.front().items()) {
        std::printf("%s%s", separator, item.key().c_str());
        separator = "\t";
    }
    std::printf("\n");
    for (const Json& row : rows) {
        separator = "";
        for (const Json& value : row) {
            const std::string shown =
                value.is_string() ? value.get_ref<const std::string&>() : value.dump();
            std::printf("%s%s", separator, shown.c_str());
            separator = "\t";
        }
        std::printf("\n");
    }
}

}  // namespace

int print_listing(const ListRequest& request) {
    Records records{};
    const Listing listing = listing_of(request.table, records);
    // Not while another of our tools writes the file in place.
    const DirectoryLock lock(LockMode::shared);
    if (lock.timed_out()) {
        std::fprintf(stderr, "embsetup: %s\n",
                     StoreError{listing.file.name, 0, directory_locked_reason}.message().c_str());
        return 1;
    }
    const LoadResult read = read_record(listing.file);
    if (read.outcome == LoadOutcome::failed) {
        std::fprintf(stderr, "embsetup: %s\n", read.error->message().c_str());
        return 1;
    }
    const Json rows = rows_of(listing);
    if (request.format == ListFormat::json) {
        std::fputs(rows.dump(2).c_str(), stdout);
        std::fputc('\n', stdout);
    } else {
        print_tsv(rows);
    }
    return 0;
}
