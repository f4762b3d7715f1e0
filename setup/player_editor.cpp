#include "setup/player_editor.h"

#include <vector>

#include "console/entry.h"
#include "data/text_field.h"
#include "setup/editor_keys.h"
#include "setup/field_table.h"

namespace {

struct Shown {
    Userbase& user;
    const PlayerTables& tables;
    const int16_t& slot;
};

template <auto field>
FieldRef number(const Shown& s) {
    return FieldRef::int16_at(&(s.user.*field)[s.slot]);
}

template <auto field>
FieldRef amount(const Shown& s) {
    return FieldRef::uint32_at(&(s.user.*field)[s.slot]);
}

template <auto field>
FieldRef text(const Shown& s) {
    return FieldRef((s.user.*field)[s.slot]);
}

// The listings print every entry, also those with an empty name.
void list_armours(Console& console, const Shown& s) {
    console.printf("\n\n<-1> No Armour\n");
    for (int16_t entry = 0; entry < armour_entries; ++entry)
        console.printf("<%d> %s\n", entry, field_cstr(s.tables.armour.name[entry]).c_str());
}

void list_weapons(Console& console, const Shown& s) {
    console.printf("\n\n<-1> No Weapon\n");
    for (int16_t entry = 0; entry < weapon_entries; ++entry)
        console.printf("<%d> %s\n", entry, field_cstr(s.tables.weapon.name[entry]).c_str());
}

void list_classes(Console& console, const Shown& s) {
    for (int16_t entry = 0; entry < class_entries; ++entry)
        console.printf("\n<%d> %s", entry, field_cstr(s.tables.clas.name[entry]).c_str());
}

void list_rooms(Console& console, const Shown&) {
    console.printf("\n\n <0> No room\n");
    console.printf("<1> Pallet\n");
    console.printf("<2> Normal room\n");
    console.printf("<3> Honeymoon suite\n");
}

// The screen shows these fields in its own two-column layout; letters act
// in both cases. R sets the base flag here: '-' is the key that leaves.
constexpr Field<Shown> fields[] = {
    {"1", std::nullopt, "\n\nNew name? ", text<&Userbase::player>},
    {"2", std::nullopt, "\n\nNew handle? ", text<&Userbase::player_handle>},
    {"3", std::nullopt, "\n\nShould player be dead <0> or alive <anything else> ? ",
     number<&Userbase::player_status>},
    {"4", std::nullopt, "\n\nNew fights? ", number<&Userbase::player_fights>},
    {"5", std::nullopt, "\nNew armour? ", number<&Userbase::player_armour_no>, list_armours},
    {"6", std::nullopt, "\nNew weapon? ", number<&Userbase::player_weapon_no>, list_weapons},
    {"7", std::nullopt, "\n\nNew HP? ", number<&Userbase::player_hp>},
    {"8", std::nullopt, "\n\nNew max HP? ", number<&Userbase::player_maxhp>},
    {"9", std::nullopt, "\n\nNew MP? ", number<&Userbase::player_mp>},
    {"Aa", std::nullopt, "\n\nNew max MP? ", number<&Userbase::player_maxmp>},
    {"Bb", std::nullopt, "\n\nIs player male <0> or female <anything else> ? ",
     number<&Userbase::player_gender>},
    {"Dd", std::nullopt, "\n\nNew strength? ", number<&Userbase::player_att>},
    {"Ee", std::nullopt, "\n\nNew defense? ", number<&Userbase::player_def>},
    {"Jj", std::nullopt, "\n\nNew class number? ", number<&Userbase::player_class>, list_classes},
    {"Kk", std::nullopt, "Which one? ", number<&Userbase::player_room>, list_rooms},
    {"Ll", std::nullopt,
     "\n\nHow much did player drink today? <0> None <30000> Can't drink anymore ",
     number<&Userbase::player_drank>},
    {"Mm", std::nullopt, "\n\nNew potions? ", number<&Userbase::player_potions>},
    {"Nn", std::nullopt, "\n\nWhen did player last play? (in form MM/DD/YY) ",
     text<&Userbase::player_lastplayed>},
    {"Oo", std::nullopt, "\n\nNew experience? ", amount<&Userbase::player_exp>},
    {"Pp", std::nullopt, "\n\nNew gold in bank? ", amount<&Userbase::player_bank>},
    {"Qq", std::nullopt, "\n\nNew gold in hands? ", amount<&Userbase::player_hands>},
    {"Rr", std::nullopt, "\n\nDoes player have a base? <0> No <1> Yes ",
     number<&Userbase::player_base>},
    {"Ss", std::nullopt, "\n\nBase's new attack strength? ", number<&Userbase::player_baseatt>},
    {"Tt", std::nullopt, "\n\nBase's new defense strength? ", number<&Userbase::player_basedef>},
};

}  // namespace

void player_editor(Console& console, Userbase& userbase, const PlayerTables& tables,
                   int16_t& counter) {
    const Shown shown{userbase, tables, counter};
    std::vector<KeyBinding> keys;
    add_field_keys<Shown>(keys, console, fields, shown);

    // Levels are stored counting from 0: the level entered, minus one.
    const auto enter_level = [&] {
        console.printf("\n\nNew level? ");
        if (const auto level = number_entry_int16(console))
            userbase.player_level[counter] = static_cast<int16_t>(*level - 1);
        return EditorStep::redraw;
    };
    keys.push_back({'C', enter_level});
    keys.push_back({'c', enter_level});
    // Deleting empties the name's first byte only: the slot keeps its values.
    keys.push_back({'*', [&] {
                        console.printf("\n\nDelete this player? ");
                        const Key answer = console.getch();
                        if (answer == 'Y' || answer == 'y') userbase.player[counter][0] = '\0';
                        return EditorStep::redraw;
                    }});
    add_entry_keys(keys, counter, player_slots - 1);
    keys.push_back({'-', [] { return EditorStep::leave; }});

    run_editor(
        console, [&] { draw_player_screen(console, userbase, tables, counter); }, keys);
}
