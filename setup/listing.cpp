#include "setup/listing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "console/cp437.h"
#include "data/merge.h"
#include "data/records.h"
#include "data/store.h"
#include "data/text_field.h"

namespace {

enum class Kind { int16, uint32, text };

// One field of a layout as the listing shows it: its name in the layout,
// where its values lie and what they are.
struct Column {
    const char* name;
    FieldArray field;
    Kind kind;
};

template <typename Member>
constexpr Kind kind_of() {
    using Element = std::remove_all_extents_t<Member>;
    if constexpr (std::is_same_v<Element, char>)
        return Kind::text;
    else if constexpr (std::is_same_v<Element, std::int16_t>)
        return Kind::int16;
    else {
        static_assert(std::is_same_v<Element, std::uint32_t>);
        return Kind::uint32;
    }
}

#define EMBRITH_COLUMN(Record, member)                                              \
    Column {                                                                        \
#member, field_array < decltype(Record::member)>(offsetof(Record, member)), \
            kind_of < decltype(Record::member)>()                                   \
    }

constexpr std::array userbase_columns = {
    EMBRITH_COLUMN(Userbase, num_players),
    EMBRITH_COLUMN(Userbase, player_no),
    EMBRITH_COLUMN(Userbase, player_gender),
    EMBRITH_COLUMN(Userbase, player_status),
    EMBRITH_COLUMN(Userbase, player_armour_no),
    EMBRITH_COLUMN(Userbase, player_weapon_no),
    EMBRITH_COLUMN(Userbase, player_maxhp),
    EMBRITH_COLUMN(Userbase, player_hp),
    EMBRITH_COLUMN(Userbase, player_maxmp),
    EMBRITH_COLUMN(Userbase, player_mp),
    EMBRITH_COLUMN(Userbase, player_fights),
    EMBRITH_COLUMN(Userbase, player_level),
    EMBRITH_COLUMN(Userbase, player_startatt),
    EMBRITH_COLUMN(Userbase, player_att),
    EMBRITH_COLUMN(Userbase, player_addatt),
    EMBRITH_COLUMN(Userbase, player_startdef),
    EMBRITH_COLUMN(Userbase, player_def),
    EMBRITH_COLUMN(Userbase, player_adddef),
    EMBRITH_COLUMN(Userbase, player_class),
    EMBRITH_COLUMN(Userbase, player_room),
    EMBRITH_COLUMN(Userbase, player_drank),
    EMBRITH_COLUMN(Userbase, player_potions),
    EMBRITH_COLUMN(Userbase, player),
    EMBRITH_COLUMN(Userbase, player_handle),
    EMBRITH_COLUMN(Userbase, player_lastplayed),
    EMBRITH_COLUMN(Userbase, player_bank),
    EMBRITH_COLUMN(Userbase, player_hands),
    EMBRITH_COLUMN(Userbase, player_exp),
    EMBRITH_COLUMN(Userbase, player_base),
    EMBRITH_COLUMN(Userbase, player_baseatt),
    EMBRITH_COLUMN(Userbase, player_basedef),
};

constexpr std::array configuration_columns = {
    EMBRITH_COLUMN(Configuration, ftsday),   EMBRITH_COLUMN(Configuration, maxpotions),
    EMBRITH_COLUMN(Configuration, reserved), EMBRITH_COLUMN(Configuration, sysname),
    EMBRITH_COLUMN(Configuration, bbsname),  EMBRITH_COLUMN(Configuration, secword),
    EMBRITH_COLUMN(Configuration, secwep1),  EMBRITH_COLUMN(Configuration, secwep2),
    EMBRITH_COLUMN(Configuration, secarm1),  EMBRITH_COLUMN(Configuration, secarm2),
    EMBRITH_COLUMN(Configuration, pcboard),
};

constexpr std::array monsters_columns = {
    EMBRITH_COLUMN(Monsters, name), EMBRITH_COLUMN(Monsters, hp),   EMBRITH_COLUMN(Monsters, att),
    EMBRITH_COLUMN(Monsters, exp),  EMBRITH_COLUMN(Monsters, gold), EMBRITH_COLUMN(Monsters, def),
};

constexpr std::array weapon_columns = {
    EMBRITH_COLUMN(Weapon, name),
    EMBRITH_COLUMN(Weapon, str),
    EMBRITH_COLUMN(Weapon, price),
};

constexpr std::array armour_columns = {
    EMBRITH_COLUMN(Armour, name),
    EMBRITH_COLUMN(Armour, def),
    EMBRITH_COLUMN(Armour, price),
};

constexpr std::array converse_columns = {
    EMBRITH_COLUMN(Converse, text),
    EMBRITH_COLUMN(Converse, pl),
};

constexpr std::array clas_columns = {
    EMBRITH_COLUMN(Clas, name),    EMBRITH_COLUMN(Clas, startatt), EMBRITH_COLUMN(Clas, startdef),
    EMBRITH_COLUMN(Clas, starthp), EMBRITH_COLUMN(Clas, startmp),  EMBRITH_COLUMN(Clas, attup),
    EMBRITH_COLUMN(Clas, defup),   EMBRITH_COLUMN(Clas, hpup),     EMBRITH_COLUMN(Clas, mpup),
};

#undef EMBRITH_COLUMN

// Whether the columns are the record's fields, every one in the layout's
// order, so that no field of a file is left out of its listing.
template <std::size_t N, std::size_t M>
constexpr bool are_fields(const std::array<Column, N>& columns,
                          const std::array<FieldArray, M>& fields) {
    if (N != M) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (!(columns[i].field == fields[i])) return false;
    return true;
}

static_assert(are_fields(userbase_columns, userbase_fields));
static_assert(are_fields(configuration_columns, configuration_fields));
static_assert(are_fields(monsters_columns, monsters_fields));
static_assert(are_fields(weapon_columns, weapon_fields));
static_assert(are_fields(armour_columns, armour_fields));
static_assert(are_fields(converse_columns, converse_fields));
static_assert(are_fields(clas_columns, clas_fields));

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

// The value of a column for an entry, read from the record's bytes: a number
// as the record stores it, or a text in UTF-8. A field of one value
// (users.dat's num_players) belongs to the whole file and shows on every row.
Json cell(std::span<const std::byte> record, const Column& column, std::size_t entry) {
    const FieldArray& field = column.field;
    const std::size_t value = field.count == 1 ? 0 : entry;
    const std::byte* at = record.data() + field.offset + value * field.width;
    switch (column.kind) {
        case Kind::int16: {
            std::int16_t number;
            std::memcpy(&number, at, sizeof number);
            return number;
        }
        case Kind::uint32: {
            std::uint32_t number;
            std::memcpy(&number, at, sizeof number);
            return number;
        }
        case Kind::text:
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

// What one table is made of: the file, its fields and how its rows are numbered.
struct Listing {
    GameFile file;
    std::span<const Column> columns;
    std::size_t entries;
    Numbering numbering;
    const char* number_name = nullptr;  // the number's column, for Numbering::entry
};

Listing listing_of(ListTable table, Records& records) {
    switch (table) {
        case ListTable::players:
            return {users_file(records.userbase), userbase_columns, player_slots, Numbering::entry,
                    "slot"};
        case ListTable::monsters:
            return {monsters_file(records.monsters), monsters_columns,
                    monster_levels * monsters_per_level, Numbering::monster};
        case ListTable::weapons:
            return {weapons_file(records.weapon), weapon_columns, weapon_entries, Numbering::entry,
                    "weapon"};
        case ListTable::armours:
            return {armour_file(records.armour), armour_columns, armour_entries, Numbering::entry,
                    "armour"};
        case ListTable::classes:
            return {clas_file(records.clas), clas_columns, class_entries, Numbering::entry,
                    "class"};
        case ListTable::bar:
            return {converse_file(records.converse), converse_columns, converse_lines,
                    Numbering::entry, "line"};
        case ListTable::options:
            break;
    }
    return {config_file(records.configuration), configuration_columns, 1, Numbering::none};
}

// The rows of a listing, as an array of objects whose keys are the columns'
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
        for (const Column& column : listing.columns)
            row[column.name] = cell(listing.file.record, column, entry);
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
