// The layouts of the seven data files, each once, as a table of its
// fields: name, offset, width, count, kind, and what a value may hold.
// The store, the merge, the listing, the import and the editors read them.
//
// A field is one value of a layout: one player's gold, one monster's name
// (all n bytes of a text field, the bytes after its zero byte included),
// the SysOp's name. The fields of a record are given as arrays of values of
// one width, in the order of the layout, and together they cover every byte
// of the record once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "data/armour.h"
#include "data/clas.h"
#include "data/configuration.h"
#include "data/converse.h"
#include "data/monsters.h"
#include "data/userbase.h"
#include "data/weapon.h"

// What the values of a field are.
enum class FieldKind { int16, uint32, text };

// count values of width bytes each, the first at offset; in the tables
// below also the field's name in the layout and what its values are.
struct FieldArray {
    std::size_t offset;
    std::size_t width;
    std::size_t count;
    FieldKind kind = FieldKind::int16;
    const char* name = "";

    constexpr std::size_t end() const { return offset + width * count; }
    // What one value may hold: a number's range, a text's room (its
    // characters, before the zero byte that ends it).
    constexpr std::int64_t lowest() const { return kind == FieldKind::int16 ? INT16_MIN : 0; }
    constexpr std::int64_t highest() const {
        return kind == FieldKind::int16 ? INT16_MAX : kind == FieldKind::uint32 ? UINT32_MAX : 0;
    }
    constexpr std::size_t room() const { return kind == FieldKind::text ? width - 1 : 0; }
    // Two arrays are the same when they lie on the same bytes.
    friend constexpr bool operator==(const FieldArray& a, const FieldArray& b) {
        return a.offset == b.offset && a.width == b.width && a.count == b.count;
    }
};

// Whether the arrays cover bytes 0 to size-1, one after another, each byte
// once: no gap, no overlap, no empty array.
constexpr bool tiles(std::span<const FieldArray> fields, std::size_t size) {
    std::size_t next = 0;
    for (const FieldArray& array : fields) {
        if (array.offset != next || array.width == 0 || array.count == 0) return false;
        next = array.end();
    }
    return next == size;
}

// The array of values that a member of a record holds. A text is one value
// of all its bytes (the last extent of a char array); a number is one value
// of its own size, whatever the rank of its array.
template <typename Member>
constexpr FieldArray field_array(std::size_t offset, const char* name) {
    using Element = std::remove_all_extents_t<Member>;
    static_assert(std::is_same_v<Element, char> || std::is_same_v<Element, std::int16_t> ||
                  std::is_same_v<Element, std::uint32_t>);
    constexpr std::size_t width = [] {
        if constexpr (std::is_same_v<Element, char> && std::rank_v < Member >> 0)
            return std::extent_v<Member, std::rank_v<Member> - 1>;
        else
            return sizeof(Element);
    }();
    constexpr FieldKind kind = std::is_same_v<Element, char>           ? FieldKind::text
                               : std::is_same_v<Element, std::int16_t> ? FieldKind::int16
                                                                       : FieldKind::uint32;
    return {offset, width, sizeof(Member) / width, kind, name};
}

#define EMBRITH_FIELD(Record, member) \
    field_array<decltype(Record::member)>(offsetof(Record, member), #member)

inline constexpr std::array userbase_fields = {
    EMBRITH_FIELD(Userbase, num_players),
    EMBRITH_FIELD(Userbase, player_no),
    EMBRITH_FIELD(Userbase, player_gender),
    EMBRITH_FIELD(Userbase, player_status),
    EMBRITH_FIELD(Userbase, player_armour_no),
    EMBRITH_FIELD(Userbase, player_weapon_no),
    EMBRITH_FIELD(Userbase, player_maxhp),
    EMBRITH_FIELD(Userbase, player_hp),
    EMBRITH_FIELD(Userbase, player_maxmp),
    EMBRITH_FIELD(Userbase, player_mp),
    EMBRITH_FIELD(Userbase, player_fights),
    EMBRITH_FIELD(Userbase, player_level),
    EMBRITH_FIELD(Userbase, player_startatt),
    EMBRITH_FIELD(Userbase, player_att),
    EMBRITH_FIELD(Userbase, player_addatt),
    EMBRITH_FIELD(Userbase, player_startdef),
    EMBRITH_FIELD(Userbase, player_def),
    EMBRITH_FIELD(Userbase, player_adddef),
    EMBRITH_FIELD(Userbase, player_class),
    EMBRITH_FIELD(Userbase, player_room),
    EMBRITH_FIELD(Userbase, player_drank),
    EMBRITH_FIELD(Userbase, player_potions),
    EMBRITH_FIELD(Userbase, player),
    EMBRITH_FIELD(Userbase, player_handle),
    EMBRITH_FIELD(Userbase, player_lastplayed),
    EMBRITH_FIELD(Userbase, player_bank),
    EMBRITH_FIELD(Userbase, player_hands),
    EMBRITH_FIELD(Userbase, player_exp),
    EMBRITH_FIELD(Userbase, player_base),
    EMBRITH_FIELD(Userbase, player_baseatt),
    EMBRITH_FIELD(Userbase, player_basedef),
};

inline constexpr std::array configuration_fields = {
    EMBRITH_FIELD(Configuration, ftsday),   EMBRITH_FIELD(Configuration, maxpotions),
    EMBRITH_FIELD(Configuration, reserved), EMBRITH_FIELD(Configuration, sysname),
    EMBRITH_FIELD(Configuration, bbsname),  EMBRITH_FIELD(Configuration, secword),
    EMBRITH_FIELD(Configuration, secwep1),  EMBRITH_FIELD(Configuration, secwep2),
    EMBRITH_FIELD(Configuration, secarm1),  EMBRITH_FIELD(Configuration, secarm2),
    EMBRITH_FIELD(Configuration, pcboard),
};

inline constexpr std::array monsters_fields = {
    EMBRITH_FIELD(Monsters, name), EMBRITH_FIELD(Monsters, hp),   EMBRITH_FIELD(Monsters, att),
    EMBRITH_FIELD(Monsters, exp),  EMBRITH_FIELD(Monsters, gold), EMBRITH_FIELD(Monsters, def),
};

inline constexpr std::array weapon_fields = {
    EMBRITH_FIELD(Weapon, name),
    EMBRITH_FIELD(Weapon, str),
    EMBRITH_FIELD(Weapon, price),
};

inline constexpr std::array armour_fields = {
    EMBRITH_FIELD(Armour, name),
    EMBRITH_FIELD(Armour, def),
    EMBRITH_FIELD(Armour, price),
};

inline constexpr std::array converse_fields = {
    EMBRITH_FIELD(Converse, text),
    EMBRITH_FIELD(Converse, pl),
};

inline constexpr std::array clas_fields = {
    EMBRITH_FIELD(Clas, name),    EMBRITH_FIELD(Clas, startatt), EMBRITH_FIELD(Clas, startdef),
    EMBRITH_FIELD(Clas, starthp), EMBRITH_FIELD(Clas, startmp),  EMBRITH_FIELD(Clas, attup),
    EMBRITH_FIELD(Clas, defup),   EMBRITH_FIELD(Clas, hpup),     EMBRITH_FIELD(Clas, mpup),
};

#undef EMBRITH_FIELD

// A member left out of a table, or one added to a struct and not to its
// table, leaves a gap here.
static_assert(tiles(userbase_fields, sizeof(Userbase)));
static_assert(tiles(configuration_fields, sizeof(Configuration)));
static_assert(tiles(monsters_fields, sizeof(Monsters)));
static_assert(tiles(weapon_fields, sizeof(Weapon)));
static_assert(tiles(armour_fields, sizeof(Armour)));
static_assert(tiles(converse_fields, sizeof(Converse)));
static_assert(tiles(clas_fields, sizeof(Clas)));

// The field table of a record's file.
template <typename Record>
inline constexpr std::span<const FieldArray> fields_of{};
template <>
inline constexpr std::span<const FieldArray> fields_of<Userbase> = userbase_fields;
template <>
inline constexpr std::span<const FieldArray> fields_of<Configuration> = configuration_fields;
template <>
inline constexpr std::span<const FieldArray> fields_of<Monsters> = monsters_fields;
template <>
inline constexpr std::span<const FieldArray> fields_of<Weapon> = weapon_fields;
template <>
inline constexpr std::span<const FieldArray> fields_of<Armour> = armour_fields;
template <>
inline constexpr std::span<const FieldArray> fields_of<Converse> = converse_fields;
template <>
inline constexpr std::span<const FieldArray> fields_of<Clas> = clas_fields;

// Where the field that has this name stands in a table; the table's size
// when none has it. (A place, not a pointer: GCC's undefined-behaviour
// checks do not let a constant expression compare a pointer with null.)
constexpr std::size_t place_of(std::span<const FieldArray> fields, std::string_view name) {
    std::size_t at = 0;
    while (at < fields.size() && fields[at].name != name) ++at;
    return at;
}

// The field of a table that has this name; none when it has none.
inline const FieldArray* find_field(std::span<const FieldArray> fields, std::string_view name) {
    const std::size_t at = place_of(fields, name);
    return at < fields.size() ? &fields[at] : nullptr;
}

// The field of Record's layout that has this name. A name the layout does
// not have throws, so in a constant expression (an editor's table) it does
// not compile.
template <typename Record>
constexpr const FieldArray& field_named(std::string_view name) {
    const std::size_t at = place_of(fields_of<Record>, name);
    if (at == fields_of<Record>.size()) throw "the layout has no field of this name";
    return fields_of<Record>[at];
}
