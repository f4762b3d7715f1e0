#include "setup/player_editor.h"

#include <functional>
#include <string_view>
#include <vector>

#include "console/entry.h"
#include "data/text_field.h"
#include "setup/editor_keys.h"
#include "setup/editor_loop.h"
#include "setup/player_screen.h"

namespace {

// The listings print every entry, also those with an empty name; cnt is
// their line counter.
void print_armour_listing(Console& console, SetupState& state) {
    console.printf("\n\n<-1> No Armour\n");
    for (state.cnt = 0; state.cnt < armour_entries; ++state.cnt)
        console.printf("<%d> %s\n", state.cnt,
                       field_cstr(state.records.armour.name[state.cnt]).c_str());
}

void print_weapon_listing(Console& console, SetupState& state) {
    console.printf("\n\n<-1> No Weapon\n");
    for (state.cnt = 0; state.cnt < weapon_entries; ++state.cnt)
        console.printf("<%d> %s\n", state.cnt,
                       field_cstr(state.records.weapon.name[state.cnt]).c_str());
}

void print_class_listing(Console& console, SetupState& state) {
    for (state.cnt = 0; state.cnt < class_entries; ++state.cnt)
        console.printf("\n<%d> %s", state.cnt,
                       field_cstr(state.records.clas.name[state.cnt]).c_str());
}

void print_room_listing(Console& console) {
    console.printf("\n\n <0> No room\n");
    console.printf("<1> Pallet\n");
    console.printf("<2> Normal room\n");
    console.printf("<3> Honeymoon suite\n");
}

}  // namespace

void player_editor(Console& console, SetupState& state) {
    Userbase& user = state.records.userbase;
    const auto slot = [&state] { return state.counter; };

    std::vector<KeyBinding> keys;
    // Every command but '-' is followed by a fresh drawing of the screen.
    const auto bind = [&keys](std::string_view key_codes, std::function<void()> command) {
        for (const char key : key_codes)
            keys.push_back({static_cast<unsigned char>(key), [command] {
                                command();
                                return EditorStep::redraw;
                            }});
    };

    bind("1", [&] {
        console.printf("\n\nNew name? ");
        text_entry(console, user.player[slot()]);
    });
    bind("2", [&] {
        console.printf("\n\nNew handle? ");
        text_entry(console, user.player_handle[slot()]);
    });
    bind("3", [&] {
        console.printf("\n\nShould player be dead <0> or alive <anything else> ? ");
        if (const auto n = number_entry_int16(console)) user.player_status[slot()] = *n;
    });
    bind("4", [&] {
        console.printf("\n\nNew fights? ");
        if (const auto n = number_entry_int16(console)) user.player_fights[slot()] = *n;
    });
    bind("5", [&] {
        print_armour_listing(console, state);
        console.printf("\nNew armour? ");
        if (const auto n = number_entry_int16(console)) user.player_armour_no[slot()] = *n;
    });
    bind("6", [&] {
        print_weapon_listing(console, state);
        console.printf("\nNew weapon? ");
        if (const auto n = number_entry_int16(console)) user.player_weapon_no[slot()] = *n;
    });
    bind("7", [&] {
        console.printf("\n\nNew HP? ");
        if (const auto n = number_entry_int16(console)) user.player_hp[slot()] = *n;
    });
    bind("8", [&] {
        console.printf("\n\nNew max HP? ");
        if (const auto n = number_entry_int16(console)) user.player_maxhp[slot()] = *n;
    });
    bind("9", [&] {
        console.printf("\n\nNew MP? ");
        if (const auto n = number_entry_int16(console)) user.player_mp[slot()] = *n;
    });
    bind("Aa", [&] {
        console.printf("\n\nNew max MP? ");
        if (const auto n = number_entry_int16(console)) user.player_maxmp[slot()] = *n;
    });
    bind("Bb", [&] {
        console.printf("\n\nIs player male <0> or female <anything else> ? ");
        if (const auto n = number_entry_int16(console)) user.player_gender[slot()] = *n;
    });
    // Levels are stored counting from 0: the level entered, minus one.
    bind("Cc", [&] {
        console.printf("\n\nNew level? ");
        if (const auto n = number_entry_int16(console)) {
            state.cnt = *n;
            user.player_level[slot()] = static_cast<int16_t>(state.cnt - 1);
        }
    });
    bind("Dd", [&] {
        console.printf("\n\nNew strength? ");
        if (const auto n = number_entry_int16(console)) user.player_att[slot()] = *n;
    });
    bind("Ee", [&] {
        console.printf("\n\nNew defense? ");
        if (const auto n = number_entry_int16(console)) user.player_def[slot()] = *n;
    });
    bind("Jj", [&] {
        print_class_listing(console, state);
        console.printf("\n\nNew class number? ");
        if (const auto n = number_entry_int16(console)) user.player_class[slot()] = *n;
    });
    bind("Kk", [&] {
        print_room_listing(console);
        console.printf("Which one? ");
        if (const auto n = number_entry_int16(console)) user.player_room[slot()] = *n;
    });
    bind("Ll", [&] {
        console.printf(
            "\n\nHow much did player drink today? <0> None <30000> Can't drink anymore ");
        if (const auto n = number_entry_int16(console)) user.player_drank[slot()] = *n;
    });
    bind("Mm", [&] {
        console.printf("\n\nNew potions? ");
        if (const auto n = number_entry_int16(console)) user.player_potions[slot()] = *n;
    });
    bind("Nn", [&] {
        console.printf("\n\nWhen did player last play? (in form MM/DD/YY) ");
        text_entry(console, user.player_lastplayed[slot()]);
    });
    bind("Oo", [&] {
        console.printf("\n\nNew experience? ");
        if (const auto n = number_entry_uint32(console)) user.player_exp[slot()] = *n;
    });
    bind("Pp", [&] {
        console.printf("\n\nNew gold in bank? ");
        if (const auto n = number_entry_uint32(console)) user.player_bank[slot()] = *n;
    });
    bind("Qq", [&] {
        console.printf("\n\nNew gold in hands? ");
        if (const auto n = number_entry_uint32(console)) user.player_hands[slot()] = *n;
    });
    // R sets the base flag here; '-' is the key that leaves.
    bind("Rr", [&] {
        console.printf("\n\nDoes player have a base? <0> No <1> Yes ");
        if (const auto n = number_entry_int16(console)) user.player_base[slot()] = *n;
    });
    bind("Ss", [&] {
        console.printf("\n\nBase's new attack strength? ");
        if (const auto n = number_entry_int16(console)) user.player_baseatt[slot()] = *n;
    });
    bind("Tt", [&] {
        console.printf("\n\nBase's new defense strength? ");
        if (const auto n = number_entry_int16(console)) user.player_basedef[slot()] = *n;
    });
    // Deleting empties the name's first byte only: the slot keeps its values.
    bind("*", [&] {
        console.printf("\n\nDelete this player? ");
        state.cnt = static_cast<int16_t>(console.getch());
        if (state.cnt == 'Y' || state.cnt == 'y') user.player[slot()][0] = '\0';
    });
    add_entry_keys(keys, state.counter, player_slots - 1);
    keys.push_back({'-', [] { return EditorStep::leave; }});

    run_editor(
        console, [&] { draw_player_screen(console, state); }, keys);
}
