#include "setup/player_editor.h"

#include <vector>

#include "console/entry.h"
#include "data/text_field.h"
#include "setup/editor_keys.h"
#include "setup/field_table.h"

namespace {

// The slot shown, and the tables its listings choose from.
struct Shown : Entry<Userbase> {
    const PlayerTables& tables;
};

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
    entry_of<&Userbase::player, Shown>("1", "\n\nNew name? "),
    entry_of<&Userbase::player_handle, Shown>("2", "\n\nNew handle? "),
    entry_of<&Userbase::player_status, Shown>(
        "3", "\n\nShould player be dead <0> or alive <anything else> ? "),
    entry_of<&Userbase::player_fights, Shown>("4", "\n\nNew fights? "),
    entry_of<&Userbase::player_armour_no, Shown>("5", "\nNew armour? ", list_armours),
    entry_of<&Userbase::player_weapon_no, Shown>("6", "\nNew weapon? ", list_weapons),
    entry_of<&Userbase::player_hp, Shown>("7", "\n\nNew HP? "),
    entry_of<&Userbase::player_maxhp, Shown>("8", "\n\nNew max HP? "),
    entry_of<&Userbase::player_mp, Shown>("9", "\n\nNew MP? "),
    entry_of<&Userbase::player_maxmp, Shown>("Aa", "\n\nNew max MP? "),
    entry_of<&Userbase::player_gender, Shown>(
        "Bb", "\n\nIs player male <0> or female <anything else> ? "),
    entry_of<&Userbase::player_att, Shown>("Dd", "\n\nNew strength? "),
    entry_of<&Userbase::player_def, Shown>("Ee", "\n\nNew defense? "),
    entry_of<&Userbase::player_class, Shown>("Jj", "\n\nNew class number? ", list_classes),
    entry_of<&Userbase::player_room, Shown>("Kk", "Which one? ", list_rooms),
    entry_of<&Userbase::player_drank, Shown>(
        "Ll", "\n\nHow much did player drink today? <0> None <30000> Can't drink anymore "),
    entry_of<&Userbase::player_potions, Shown>("Mm", "\n\nNew potions? "),
    entry_of<&Userbase::player_lastplayed, Shown>(
        "Nn", "\n\nWhen did player last play? (in form MM/DD/YY) "),
    entry_of<&Userbase::player_exp, Shown>("Oo", "\n\nNew experience? "),
    entry_of<&Userbase::player_bank, Shown>("Pp", "\n\nNew gold in bank? "),
    entry_of<&Userbase::player_hands, Shown>("Qq", "\n\nNew gold in hands? "),
    entry_of<&Userbase::player_base, Shown>("Rr", "\n\nDoes player have a base? <0> No <1> Yes "),
    entry_of<&Userbase::player_baseatt, Shown>("Ss", "\n\nBase's new attack strength? "),
    entry_of<&Userbase::player_basedef, Shown>("Tt", "\n\nBase's new defense strength? "),
};

}  // namespace

void player_editor(Console& console, Userbase& userbase, const PlayerTables& tables,
                   int16_t& counter) {
    const Shown shown{{userbase, &counter}, tables};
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
