// make_demo_world: writes a small sample world, the seven data files of a
// game directory, so that a newcomer sees a living game in embsetup at once.
// Every name in it was made up for it.
//
// Usage: make_demo_world [--] DIRECTORY, or make_demo_world --help
// The directory is created if need be; a data file that already exists
// there is never written over. Any other option is refused, so that a
// mistyped one never becomes a directory of that name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>

#include "data/configuration.h"
#include "data/records.h"
#include "data/store.h"
#include "data/text_field.h"

namespace {

// One row shape serves both armours and weapons: fill_armours stores strength in def, and
// fill_weapons stores it in str.
struct Gear {
    const char* name;
    int16_t strength;  // an armour's defense, a weapon's strength
    uint32_t price;
};

// Row order is part of the data: fill_armours writes row i to slot i, so a row inserted in the
// middle renumbers those after it, and armour_no in demo_players has to follow.
constexpr Gear demo_armours[] = {
    {"Patched Smock", 1, 40},         {"Quilted Wool Vest", 3, 150},
    {"Eelskin Jerkin", 5, 420},       {"Riveted Hide Coat", 8, 1100},
    {"Bronze Ring Shirt", 12, 2800},  {"Lacquered Reed Plates", 17, 6500},
    {"Tidesteel Hauberk", 23, 14000}, {"Mirrorglass Mantle", 30, 32000},
};

// As with the armours, the row index becomes the slot in the record, which weapon_no in
// demo_players counts from 0.
constexpr Gear demo_weapons[] = {
    {"Ash Walking Staff", 2, 30},     {"Fishgutting Knife", 4, 120},
    {"Tinker's Hammer", 6, 380},      {"Hooked Bill", 9, 950},
    {"Saltforged Cutlass", 13, 2400}, {"Twin-Moon Glaive", 18, 5800},
    {"Emberwood Longbow", 24, 13000}, {"Starfall Warblade", 31, 30000},
};

// The rows of demo_classes fill these fields by position, so reordering the int16_t members would
// still compile but would move values to other fields.
struct ClassValues {
    const char* name;
    int16_t startatt, startdef, starthp, startmp;
    int16_t attup, defup, hpup, mpup;
};

// The array takes its length from class_entries. A row too few would leave a null name, which
// every_text_fits cannot read at compile time, so the build would stop; a row too many does not
// compile either.
constexpr ClassValues demo_classes[class_entries] = {
    {"Hedge Warden", 6, 5, 22, 4, 2, 2, 6, 1}, {"Lamplighter", 4, 4, 18, 10, 1, 1, 4, 3},
    {"Bellwright", 7, 3, 20, 2, 3, 1, 5, 0},   {"Fen Runner", 5, 6, 16, 6, 2, 2, 4, 2},
    {"Cinder Monk", 6, 4, 18, 8, 2, 1, 5, 2},
};

// Four monsters on each of the ten levels; their values grow with the level.
constexpr const char* demo_monster_names[monster_levels][4] = {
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

// The rows of demo_players name each field, and designated initialisers have to follow the order
// of declaration here. A field left out of a row becomes zero, which for armour_no and weapon_no
// means the first entry, not none.
struct Player {
    const char* name;
    const char* handle;
    const char* lastplayed;                   // MM/DD/YY
    int16_t status, gender, class_no, level;  // level counted from 0
    int16_t armour_no, weapon_no;             // -1 for none
    int16_t hp, maxhp, mp, maxmp;
    int16_t att, def, fights, potions;
    int16_t room, drank;
    uint32_t exp, bank, hands;
    int16_t base, baseatt, basedef;
    int16_t startatt, addatt;  // strength that embupdat will fold in
};

// Each player's values in groups, one group a line.
// clang-format off
constexpr Player demo_players[] = {
    {.name = "Oswin Tallowmere", .handle = "Wickburner", .lastplayed = "12/18/26",
     .status = 1, .gender = 0, .class_no = 0, .level = 4,
     .armour_no = 2, .weapon_no = 3,
     .hp = 58, .maxhp = 64, .mp = 9, .maxmp = 12,
     .att = 24, .def = 18, .fights = 12, .potions = 3,
     .room = 2, .drank = 0,
     .exp = 8450, .bank = 5200, .hands = 340,
     .base = 1, .baseatt = 40, .basedef = 35,
     .startatt = 2, .addatt = 1},
    {.name = "Ysolde Brackenridge", .handle = "Moth Queen", .lastplayed = "12/19/26",
     .status = 1, .gender = 1, .class_no = 1, .level = 6,
     .armour_no = 4, .weapon_no = 5,
     .hp = 81, .maxhp = 81, .mp = 32, .maxmp = 40,
     .att = 28, .def = 30, .fights = 15, .potions = 5,
     .room = 3, .drank = 0,
     .exp = 21300, .bank = 14800, .hands = 75,
     .base = 1, .baseatt = 65, .basedef = 70,
     .startatt = 0, .addatt = 0},
    {.name = "Piet Varnholm", .handle = "Grumblewick", .lastplayed = "12/19/26",
     .status = 1, .gender = 0, .class_no = 2, .level = 1,
     .armour_no = 1, .weapon_no = 2,
     .hp = 12, .maxhp = 30, .mp = 4, .maxmp = 4,
     .att = 11, .def = 8, .fights = 3, .potions = 0,
     .room = 1, .drank = 30000,
     .exp = 610, .bank = 90, .hands = 12,
     .base = 0, .baseatt = 0, .basedef = 0,
     .startatt = 0, .addatt = 3},
    {.name = "Kessa Duneweaver", .handle = "Saltwhisper", .lastplayed = "12/17/26",
     .status = 1, .gender = 1, .class_no = 3, .level = 3,
     .armour_no = 3, .weapon_no = 4,
     .hp = 47, .maxhp = 52, .mp = 20, .maxmp = 20,
     .att = 19, .def = 21, .fights = 9, .potions = 2,
     .room = 2, .drank = 4,
     .exp = 4020, .bank = 2650, .hands = 480,
     .base = 0, .baseatt = 0, .basedef = 0,
     .startatt = 0, .addatt = 0},
    {.name = "Ambrose Quell", .handle = "The Fen Fox", .lastplayed = "12/02/26",
     .status = 0, .gender = 0, .class_no = 4, .level = 2,
     .armour_no = 0, .weapon_no = 1,
     .hp = 0, .maxhp = 40, .mp = 0, .maxmp = 14,
     .att = 14, .def = 12, .fights = 0, .potions = 0,
     .room = 0, .drank = 0,
     .exp = 1880, .bank = 310, .hands = 0,
     .base = 0, .baseatt = 0, .basedef = 0,
     .startatt = 0, .addatt = 0},
    {.name = "Tovi Harrowgate", .handle = "Lampblack", .lastplayed = "12/20/26",
     .status = 1, .gender = 0, .class_no = 1, .level = 0,
     .armour_no = -1, .weapon_no = 0,
     .hp = 18, .maxhp = 18, .mp = 10, .maxmp = 10,
     .att = 6, .def = 4, .fights = 15, .potions = 1,
     .room = 0, .drank = 0,
     .exp = 0, .bank = 0, .hands = 25,
     .base = 0, .baseatt = 0, .basedef = 0,
     .startatt = 0, .addatt = 0},
};
// clang-format on

struct BarLine {
    const char* text;
    int16_t said_by;  // a slot of demo_players
};

// said_by depends on the row order of demo_players: a 2 means the third row, Grumblewick. Moving
// players changes who says a line without any error, as long as the number stays in range.
constexpr BarLine demo_bar_lines[] = {
    {"Who left a newt in my ale again?", 2},        {"The Moulted King stirs on level ten.", 0},
    {"Fen Runners never pay for their drinks.", 4}, {"I'd trade my staff for a warm bed.", 5},
    {"Mind the Ditch Crows, they bite.", 1},        {"A round for the house! On Oswin.", 3},
    {"Lamplighters see what others miss.", 1},      {"Anyone seen my other boot?", 2},
    {"The Vault Warden never sleeps.", 0},          {"Saltmarsh Hags hate a good song.", 3},
};

// Every text fits its field whole, so set_field_text never cuts one short.
consteval bool every_text_fits() {
    // The comparison is strict, so at least one byte of the field is left over after the text: a
    // field of 20 bytes takes at most 19 characters.
    const auto fits = [](const char* text, std::size_t field) {
        return std::string_view(text).size() < field;
    };
    bool ok = true;
    // The operand of sizeof is not evaluated, so no record is built here; name[0] stands for one
    // entry, which gives the size of a single field rather than of the whole array.
    for (const Gear& gear : demo_armours) ok = ok && fits(gear.name, sizeof Armour{}.name[0]);
    for (const Gear& gear : demo_weapons) ok = ok && fits(gear.name, sizeof Weapon{}.name[0]);
    for (const ClassValues& c : demo_classes) ok = ok && fits(c.name, sizeof Clas{}.name[0]);
    // Monster names are indexed by level and then by number, hence the two subscripts before the
    // size is taken.
    for (const auto& level : demo_monster_names)
        for (const char* name : level) ok = ok && fits(name, sizeof Monsters{}.name[0][0]);
    for (const Player& p : demo_players)
        ok = ok && fits(p.name, sizeof Userbase{}.player[0]) &&
             fits(p.handle, sizeof Userbase{}.player_handle[0]) &&
             fits(p.lastplayed, sizeof Userbase{}.player_lastplayed[0]);
    // Besides the text, the speaker is checked: said_by has to be a row of demo_players. The cast
    // makes the size an int, so both sides of the comparison are signed.
    for (const BarLine& line : demo_bar_lines)
        ok = ok && fits(line.text, sizeof Converse{}.text[0]) && line.said_by >= 0 &&
             line.said_by < static_cast<int>(std::size(demo_players));
    return ok;
}
// A text that is too long, or a speaker outside demo_players, stops the build here instead of
// showing up in a written file.
static_assert(every_text_fits());
// The tables may be shorter than the arrays in the records but not longer. fill_armours and
// fill_weapons run to the end of their tables without a bounds check and rely on this.
static_assert(std::size(demo_armours) <= armour_entries &&
              std::size(demo_weapons) <= weapon_entries);
// Gives fill_bar the same guarantee for its unchecked index.
static_assert(std::size(demo_bar_lines) <= converse_lines);

// Writes only as many entries as the table has; the later ones stay as they were when main set up
// the records.
void fill_armours(Armour& armour) {
    int i = 0;
    for (const Gear& gear : demo_armours) {
        set_field_text(armour.name[i], gear.name);
        armour.def[i] = gear.strength;
        armour.price[i] = gear.price;
        ++i;
    }
}

void fill_weapons(Weapon& weapon) {
    int i = 0;
    for (const Gear& gear : demo_weapons) {
        set_field_text(weapon.name[i], gear.name);
        weapon.str[i] = gear.strength;
        weapon.price[i] = gear.price;
        ++i;
    }
}

void fill_classes(Clas& clas) {
    for (int c = 0; c < class_entries; ++c) {
        const ClassValues& v = demo_classes[c];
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

// Values come from a formula on rank, not from a table. The first monster (rank 0) gets att 3, def
// 1, hp 8, exp 10 and gold 5; the last (rank 39) gets att 120, def 79, hp 622, exp 9760 and gold
// 4685. All of these fit their casts, but steeper factors have to be checked against the int16_t
// limit of 32767.
void fill_monsters(Monsters& monsters) {
    for (int level = 0; level < monster_levels; ++level) {
        // The 4 is the second dimension of demo_monster_names and also the factor in rank; the
        // three have to change together.
        for (int n = 0; n < 4; ++n) {
            const int rank = 4 * level + n;  // 0..39, weakest first
            set_field_text(monsters.name[level][n], demo_monster_names[level][n]);
            monsters.att[level][n] = static_cast<int16_t>(3 + 3 * rank);
            monsters.def[level][n] = static_cast<int16_t>(1 + 2 * rank);
            // The division drops the fraction: rank 5 gives 8 + 30 + 25 / 4 = 44.
            monsters.hp[level][n] = static_cast<int16_t>(8 + 6 * rank + rank * rank / 4);
            // The level factor makes rewards jump between levels: rank 3 on the first level gives
            // 10 + 75 = 85, rank 4 on the second 10 + 200 = 210.
            monsters.exp[level][n] = static_cast<uint32_t>(10 + 25 * rank * (level + 1));
            monsters.gold[level][n] = static_cast<uint32_t>(5 + 12 * rank * (level + 1));
        }
    }
}

// Row order decides the slot, which the speakers in demo_bar_lines refer to. After the loop, slot
// equals the number of rows and serves as the player count.
void fill_players(Userbase& userbase) {
    int slot = 0;
    for (const Player& p : demo_players) {
        set_field_text(userbase.player[slot], p.name);
        set_field_text(userbase.player_handle[slot], p.handle);
        set_field_text(userbase.player_lastplayed[slot], p.lastplayed);
        userbase.player_status[slot] = p.status;
        userbase.player_gender[slot] = p.gender;
        userbase.player_armour_no[slot] = p.armour_no;
        userbase.player_weapon_no[slot] = p.weapon_no;
        userbase.player_maxhp[slot] = p.maxhp;
        userbase.player_hp[slot] = p.hp;
        userbase.player_maxmp[slot] = p.maxmp;
        userbase.player_mp[slot] = p.mp;
        userbase.player_fights[slot] = p.fights;
        userbase.player_level[slot] = p.level;
        userbase.player_att[slot] = p.att;
        userbase.player_def[slot] = p.def;
        userbase.player_class[slot] = p.class_no;
        userbase.player_room[slot] = p.room;
        userbase.player_drank[slot] = p.drank;
        userbase.player_potions[slot] = p.potions;
        userbase.player_bank[slot] = p.bank;
        userbase.player_hands[slot] = p.hands;
        userbase.player_exp[slot] = p.exp;
        userbase.player_base[slot] = p.base;
        userbase.player_baseatt[slot] = p.baseatt;
        userbase.player_basedef[slot] = p.basedef;
        // The two amounts are stored apart and not added to player_att, so that embupdat has
        // something to do: the first player's 24 becomes 24 + 1 + 2 = 27 after an update.
        userbase.player_startatt[slot] = p.startatt;
        userbase.player_addatt[slot] = p.addatt;
        ++slot;
    }
    // The number of players, for the game; the tools do not use it.
    userbase.num_players = static_cast<int16_t>(slot);
}

void fill_bar(Converse& converse) {
    int line = 0;
    for (const BarLine& bar : demo_bar_lines) {
        set_field_text(converse.text[line], bar.text);
        converse.pl[line] = bar.said_by;
        ++line;
    }
}

// The defaults come first, so that the values set below them stand whatever the defaults wrote.
void fill_configuration(Configuration& configuration) {
    set_new_configuration_defaults(configuration);
    set_field_text(configuration.sysname, "Marit Oakhollow");
    set_field_text(configuration.bbsname, "The Quiet Lantern BBS");
    configuration.ftsday = 20;
    configuration.maxpotions = 10;
}

constexpr char usage[] = "Usage: make_demo_world [--] DIRECTORY\n";

}  // namespace

// Runs in three stages: check the arguments, enter the directory, then fill all records in memory
// and create the files. Nothing touches the disk until the arguments have passed. The exit status
// is 2 for wrong usage and 1 for a failed operation.
int main(int argc, char** argv) {
    // Without an argument this is an empty text, so the tests below need no check of argc and fall
    // through to the usage message.
    const std::string_view first = argc > 1 ? argv[1] : "";
    // Help counts only as the sole argument; with a second one, --help is refused below as an
    // unknown option. After --, it is an ordinary directory name.
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::printf("%s", usage);
        std::printf(
            "Writes a small sample world, the seven data files of a game directory, into\n"
            "DIRECTORY (created if need be). A data file that is already there is kept.\n");
        // Output is buffered, so a failed write, as on a full disk, may only show at the flush; it
        // then turns into status 1.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    // The size test lets a lone - through as a directory name, and -- is left for the next step.
    if (first.size() > 1 && first.starts_with("-") && first != "--") {
        std::fprintf(stderr, "make_demo_world: unknown option %s\n%s", argv[1], usage);
        return 2;
    }
    // Exactly one argument has to follow: after -- the directory is argv[2] and argc must be 3,
    // otherwise it is argv[1] and argc must be 2. A lone -- therefore ends in the usage message.
    const int directory_at = first == "--" ? 2 : 1;
    if (argc != directory_at + 1) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const char* const directory_name = argv[directory_at];
    const std::filesystem::path directory = directory_name;
    std::error_code error;
    // The result is judged by error and not by the return value, which is also false when the
    // directory already exists.
    std::filesystem::create_directories(directory, error);
    // The records are created later without being given this directory, so it has to be the
    // current one by then. Skipping this step after a failure keeps the first error for the
    // message.
    if (!error) std::filesystem::current_path(directory, error);
    if (error) {
        std::fprintf(stderr, "make_demo_world: %s: %s\n", directory_name, error.message().c_str());
        return 1;
    }

    // Static storage keeps the records off the stack, and they start out initialised, so entries
    // that no table fills are not left indeterminate.
    static Records records{};
    // Each fill function writes a different member of records, so their order is free, but all of
    // them have to run before the loop that creates the files.
    fill_players(records.userbase);
    fill_configuration(records.configuration);
    fill_monsters(records.monsters);
    fill_weapons(records.weapon);
    fill_armours(records.armour);
    fill_bar(records.converse);
    fill_classes(records.clas);

    int status = 0;
    // An error does not end the loop: the remaining files are still attempted, and status stays 1
    // even if they succeed.
    for (const GameFile& file : load_order(records)) {
        const SaveResult created = create_record(file);
        if (created.error) {
            std::fprintf(stderr, "make_demo_world: %s\n", created.error->message().c_str());
            status = 1;
        }
    }
    return status;
}
