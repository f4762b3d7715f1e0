#include "setup/player_editor.h"

#include <optional>
#include <string>
#include <string_view>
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

// A code page 437 letter in lower case: ASCII, and the accented capitals
// of the code page's upper half that have a small letter there.
unsigned char folded(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    constexpr unsigned char capitals[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82},
                                             {0x8E, 0x84}, {0x8F, 0x86}, {0x92, 0x91},
                                             {0x99, 0x94}, {0xA5, 0xA4}};
    for (const auto& [capital, small] : capitals)
        if (c == capital) return small;
    return c;
}

bool holds_without_case(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < part.size() && folded(static_cast<unsigned char>(text[at + i])) ==
                                      folded(static_cast<unsigned char>(part[i])))
            ++i;
        if (i == part.size()) return true;
    }
    return false;
}

// The next slot after slot, going round from 249 to 0, whose name or handle
// holds part without regard to case.
std::optional<int16_t> find_player(const Userbase& user, int16_t slot, std::string_view part) {
    for (int step = 1; step <= player_slots; ++step) {
        const auto at = static_cast<int16_t>((slot + step) % player_slots);
        if (holds_without_case(field_text(user.player[at]), part) ||
            holds_without_case(field_text(user.player_handle[at]), part))
            return at;
    }
    return std::nullopt;
}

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
    // '#' shows the slot of a number, '/' the next slot whose name or handle
    // holds a text; both ask on the prompt row.
    keys.push_back({'#', [&] {
                        replace_prompt_row(console, "Go to player number? ");
                        if (const auto slot = number_entry_int16(console);
                            slot && *slot >= 0 && *slot < player_slots)
                            counter = *slot;
                        return EditorStep::redraw;
                    }});
    std::string notice;
    keys.push_back({'/', [&] {
                        replace_prompt_row(console, "Find player? ");
                        const auto part = read_line(console, sizeof userbase.player[0] - 1);
                        if (!part || part->empty()) return EditorStep::redraw;
                        if (const auto found = find_player(userbase, counter, *part)) {
                            counter = *found;
                            return EditorStep::redraw;
                        }
                        notice = "No player matches.";
                        return EditorStep::redraw_with_notice;
                    }});
    add_entry_keys(keys, counter, player_slots - 1);
    keys.push_back({'-', [] { return EditorStep::leave; }});

    run_editor(
        console,
        [&] {
            draw_player_screen(console, userbase, tables, counter);
            if (notice.empty()) return;
            replace_prompt_row(console, notice);
            notice.clear();
        },
        keys);
}
