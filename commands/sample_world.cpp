/*
 * Fills a new game's records from tables of constants. The tables are checked while compiling:
 * every_text_fits measures each text against the field it is meant for, and the assertions after
 * it bound the row counts, so the fill functions can copy without checks of their own. One
 * template serves both shops, and fill_sample_world hands each call a different record, so none
 * depends on another having run.
 */
#include "commands/sample_world.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "data/configuration.h"
#include "data/text_field.h"

namespace {

struct Gear {
    const char* name;
    int16_t strength;  // an armour's defense, a weapon's strength
    uint32_t price;
};

constexpr Gear sample_armours[] = {
    {"Patched Smock", 1, 40},         {"Quilted Wool Vest", 3, 150},
    {"Eelskin Jerkin", 5, 420},       {"Riveted Hide Coat", 8, 1100},
    {"Bronze Ring Shirt", 12, 2800},  {"Lacquered Reed Plates", 17, 6500},
    {"Tidesteel Hauberk", 23, 14000}, {"Mirrorglass Mantle", 30, 32000},
};

constexpr Gear sample_weapons[] = {
    {"Ash Walking Staff", 2, 30},     {"Fishgutting Knife", 4, 120},
    {"Tinker's Hammer", 6, 380},      {"Hooked Bill", 9, 950},
    {"Saltforged Cutlass", 13, 2400}, {"Twin-Moon Glaive", 18, 5800},
    {"Emberwood Longbow", 24, 13000}, {"Starfall Warblade", 31, 30000},
};

// The start values come first, then the gains, both in the order att, def, hp, mp. Rows are filled
// by position, so two swapped numbers would compile unnoticed.
struct ClassValues {
    const char* name;
    int16_t startatt, startdef, starthp, startmp;
    int16_t attup, defup, hpup, mpup;
};

// One row too many would not compile; one too few would leave a null name, which every_text_fits
// cannot evaluate while compiling, so that fails too.
constexpr ClassValues sample_classes[class_entries] = {
    {"Hedge Warden", 6, 5, 22, 4, 2, 2, 6, 1}, {"Lamplighter", 4, 4, 18, 10, 1, 1, 4, 3},
    {"Bellwright", 7, 3, 20, 2, 3, 1, 5, 0},   {"Fen Runner", 5, 6, 16, 6, 2, 2, 4, 2},
    {"Cinder Monk", 6, 4, 18, 8, 2, 1, 5, 2},
};

// Four monsters on each of the ten levels; their values grow with the level.
constexpr const char* sample_monster_names[monster_levels][4] = {
    {"Lint Gremlin", "Puddle Newt", "Ditch Crow", "Rag Sprite"},
    {"Burrow Hog", "Thistle Imp", "Mire Leech", "Bandit Lad"},
    {"Bog Lantern", "Tallow Ghoul", "Stone Badger", "Cutpurse Captain"},
    {"Weir Serpent", "Hollow Scarecrow", "Chalk Hound", "Ember Moth Swarm"},
    {"Peat Shade", "Iron Boar", "Saltmarsh Hag", "Rusted Sentinel"},
    {"Howling Cairn", "Gloom Stag", "Quarry Troll", "Ash Widow"},
    {"Tide Revenant", "Bramble Colossus", "Pitch Wyrmling", "Grave Tollman"},
    {"Frost Jackal Pack", "Lantern Eater", "Hex Mason", "Drowned Bellman"},
    {"Cinder Behemoth", "Vault Warden", "Eclipse Owl", "Thornmother"},
    {"Ashen Tyrant", "The Moulted King", "Starless Leviathan", "Grief Engine"},
};

struct BarLine {
    const char* text;
    int16_t said_by;  // a player slot: one of the first that players take
};

constexpr BarLine sample_bar_lines[] = {
    {"Who left a newt in my ale again?", 2},        {"The Moulted King stirs on level ten.", 0},
    {"Fen Runners never pay for their drinks.", 4}, {"I'd trade my staff for a warm bed.", 5},
    {"Mind the Ditch Crows, they bite.", 1},        {"A round for the house! On Oswin.", 3},
    {"Lamplighters see what others miss.", 1},      {"Anyone seen my other boot?", 2},
    {"The Vault Warden never sleeps.", 0},          {"Saltmarsh Hags hate a good song.", 3},
};

// Every text fits its field whole, so set_field_text never cuts one short.
consteval bool every_text_fits() {
    // Strictly less, so at least one byte of the field stays free: a field of 20 bytes takes up to
    // 19 characters.
    const auto fits = [](const char* text, std::size_t field) {
        return std::string_view(text).size() < field;
    };
    bool ok = true;
    for (const Gear& gear : sample_armours) ok = ok && fits(gear.name, sizeof Armour{}.name[0]);
    for (const Gear& gear : sample_weapons) ok = ok && fits(gear.name, sizeof Weapon{}.name[0]);
    for (const ClassValues& c : sample_classes) ok = ok && fits(c.name, sizeof Clas{}.name[0]);
    for (const auto& level : sample_monster_names)
        for (const char* name : level) ok = ok && fits(name, sizeof Monsters{}.name[0][0]);
    // The speaker is checked as well, since it has to be a slot from 0 to player_slots - 1.
    for (const BarLine& line : sample_bar_lines)
        ok = ok && fits(line.text, sizeof Converse{}.text[0]) && line.said_by >= 0 &&
             line.said_by < player_slots;
    return ok;
}
static_assert(every_text_fits());
// Fewer rows than entries are fine; more would make fill_shop write past the record's arrays.
static_assert(std::size(sample_armours) <= armour_entries &&
              std::size(sample_weapons) <= weapon_entries);
// fill_bar has no limit of its own and relies on this one.
static_assert(std::size(sample_bar_lines) <= converse_lines);

// A shop's table, armours or weapons: each entry's name, strength field
// (an armour's def, a weapon's str) and price.
template <typename Shop, typename Strength, std::size_t N>
void fill_shop(Shop& shop, Strength Shop::*strength, const Gear (&gear)[N]) {
    // N comes from the gear table, not the shop; entries from N on keep what they held, which is
    // zero in a new game.
    for (std::size_t i = 0; i < N; ++i) {
        set_field_text(shop.name[i], gear[i].name);
        (shop.*strength)[i] = gear[i].strength;
        shop.price[i] = gear[i].price;
    }
}

void fill_classes(Clas& clas) {
    for (int c = 0; c < class_entries; ++c) {
        const ClassValues& v = sample_classes[c];
        set_field_text(clas.name[c], v.name);
        clas.startatt[c] = v.startatt;
        clas.startdef[c] = v.startdef;
        clas.starthp[c] = v.starthp;
        clas.startmp[c] = v.startmp;
        clas.attup[c] = v.attup;
        clas.defup[c] = v.defup;
        clas.hpup[c] = v.hpup;
        clas.mpup[c] = v.mpup;
    }
}

void fill_monsters(Monsters& monsters) {
    for (int level = 0; level < monster_levels; ++level) {
        for (int n = 0; n < 4; ++n) {
            // The rank runs on across the levels, so each level starts one step above the end of
            // the one before: level 2 ends at 4 * 2 + 3 = 11 and level 3 starts at 12.
            const int rank = 4 * level + n;  // 0..39, weakest first
            set_field_text(monsters.name[level][n], sample_monster_names[level][n]);
            monsters.att[level][n] = static_cast<int16_t>(3 + 3 * rank);
            monsters.def[level][n] = static_cast<int16_t>(1 + 2 * rank);
            // The square makes hp climb faster towards the end. The last monster, rank 39, gets 8
            // + 234 + 380 = 622, as 1521 / 4 is cut to 380; its att is 120 and its def 79, so all
            // three fit int16_t.
            monsters.hp[level][n] = static_cast<int16_t>(8 + 6 * rank + rank * rank / 4);
            // Rewards grow with both rank and level, which counts from 0, hence the + 1. Rank 4,
            // the first at level 1, gives 10 + 25 * 4 * 2 = 210 exp and 5 + 12 * 4 * 2 = 101 gold;
            // rank 0 gives just 10 and 5.
            monsters.exp[level][n] = static_cast<uint32_t>(10 + 25 * rank * (level + 1));
            monsters.gold[level][n] = static_cast<uint32_t>(5 + 12 * rank * (level + 1));
        }
    }
}

void fill_bar(Converse& converse) {
    int line = 0;
    for (const BarLine& bar : sample_bar_lines) {
        set_field_text(converse.text[line], bar.text);
        converse.pl[line] = bar.said_by;
        ++line;
    }
}

void fill_configuration(Configuration& configuration) {
    // The defaults go in first, so that the settings below have the last word.
    set_new_configuration_defaults(configuration);
    set_field_text(configuration.sysname, "Marit Oakhollow");
    set_field_text(configuration.bbsname, "The Quiet Lantern BBS");
    configuration.ftsday = 20;
    configuration.maxpotions = 10;
}

}  // namespace

void fill_sample_world(Records& records) {
    fill_configuration(records.configuration);
    fill_monsters(records.monsters);
    fill_shop(records.weapon, &Weapon::str, sample_weapons);
    fill_shop(records.armour, &Armour::def, sample_armours);
    fill_bar(records.converse);
    fill_classes(records.clas);
}
