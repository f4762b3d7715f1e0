#include "setup/player_editor.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_entry.h"
#include "data/text_field.h"
#include "setup/editor_keys.h"
#include "setup/editor_rows.h"

namespace {

// The slot shown, and the tables its listings choose from.
struct Shown : Cursor<Userbase> {
    const PlayerTables& tables;
};

// The listings print every entry, also those with an empty name.
template <std::size_t Entries, std::size_t Size>
void list_with_none(Console& console, FormatFor<> none, const char (&names)[Entries][Size]) {
    console.printf(none);
    for (std::size_t entry = 0; entry < Entries; ++entry)
        console.printf("<%d> %s\n", static_cast<int>(entry), field_cstr(names[entry]).c_str());
}

void list_armours(Console& console, const Shown& s) {
    list_with_none(console, "\n\n<-1> No Armour\n", s.tables.armour.name);
}

void list_weapons(Console& console, const Shown& s) {
    list_with_none(console, "\n\n<-1> No Weapon\n", s.tables.weapon.name);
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

// The readings of the fields that a line cannot show as they are stored.

void show_name(Console& console, const Shown& s) {
    const auto& name = s.record.player[*s.counter];
    if (name[0] == '\0')
        console.printf("<1> Player Name: Deleted Player");
    else
        console.printf("<1> Player Name: %s", field_cstr(name).c_str());
}

void show_status(Console& console, const Shown& s) {
    console.printf("<3> Player Status: %s",
                   s.record.player_status[*s.counter] == 0 ? "Dead" : "Alive");
}

void show_gender(Console& console, const Shown& s) {
    console.printf("<B> Gender: %s", s.record.player_gender[*s.counter] == 0 ? "Male" : "Female");
}

void show_room(Console& console, const Shown& s) {
    const int16_t room = s.record.player_room[*s.counter];
    const char* word = room == 0   ? "No"
                       : room == 1 ? "Pallet"
                       : room == 2 ? "Normal Room"
                                   : "Honeymoon Suite";
    console.printf("<K> Room in Inn: %s\n", word);
}

void show_base(Console& console, const Shown& s) {
    console.printf("<R> Does player have a base?: %s\n",
                   s.record.player_base[*s.counter] == 0 ? "No" : "Yes");
}

// How an item that a number picks from a table of names reads: "none" for
// -1 where the item may be missing, its name, or its number when it names
// no entry.
struct NamedItem {
    bool may_be_none;
    FormatFor<> none;
    FormatFor<const char*> named;
    FormatFor<short> unknown;
};

// Armour, weapon and class numbers come from the file or from an entry
// unchecked; a number outside its table is shown as such, never looked up.
template <std::size_t Entries, std::size_t Size>
void print_named(Console& console, const NamedItem& item, const char (&names)[Entries][Size],
                 int16_t number) {
    if (number == -1 && item.may_be_none)
        console.printf(item.none);
    else if (number >= 0 && number < static_cast<int>(Entries))
        console.printf(item.named, field_cstr(names[number]).c_str());
    else
        console.printf(item.unknown, number);
}

void show_armour(Console& console, const Shown& s) {
    constexpr NamedItem item{true, "<5> Armour: None", "<5> Armour: %s",
                             "<5> Armour: (no armour %d)"};
    print_named(console, item, s.tables.armour.name, s.record.player_armour_no[*s.counter]);
}

void show_weapon(Console& console, const Shown& s) {
    constexpr NamedItem item{true, "<6> Weapon: None\n", "<6> Weapon: %s\n",
                             "<6> Weapon: (no weapon %d)\n"};
    print_named(console, item, s.tables.weapon.name, s.record.player_weapon_no[*s.counter]);
}

void show_class(Console& console, const Shown& s) {
    constexpr NamedItem item{false, "", "<J> Class: %s", "<J> Class: (no class %d)"};
    print_named(console, item, s.tables.clas.name, s.record.player_class[*s.counter]);
}

// The right item of a two-column row begins in column 40 of the cursor's
// row, whatever the left item's length: a longer left item is overwritten.
constexpr int right = 40;

// The slot's fields in the order of the screen, two to a row where the
// second begins in the right column; letters act in both cases. R sets the
// base flag here: '-' is the key that leaves.
using Row = EditorRow<Shown>;
constexpr Row fields[] = {
    Row::shown_by("player", "1", show_name, "\n\nNew name? "),
    Row::of("player_handle", "2", "<2> Player Handle: %s\n", "\n\nNew handle? ").in_column(right),
    Row::shown_by("player_status", "3", show_status,
                  "\n\nShould player be dead <0> or alive <anything else> ? "),
    Row::of("player_fights", "4", "<4> Player's Fights: %d\n", "\n\nNew fights? ").in_column(right),
    Row::shown_by("player_armour_no", "5", show_armour, "\nNew armour? ", list_armours),
    Row::shown_by("player_weapon_no", "6", show_weapon, "\nNew weapon? ", list_weapons)
        .in_column(right),
    Row::of("player_hp", "7", "HP: <7> %d", "\n\nNew HP? "),
    Row::of("player_maxhp", "8", " of <8> %d", "\n\nNew max HP? "),
    Row::of("player_mp", "9", "MP: <9> %d", "\n\nNew MP? ").in_column(right),
    Row::of("player_maxmp", "Aa", " of <A> %d\n", "\n\nNew max MP? "),
    Row::shown_by("player_gender", "Bb", show_gender,
                  "\n\nIs player male <0> or female <anything else> ? "),
    Row::level("player_level", "Cc", "<C> Level: %d\n", "\n\nNew level? ").in_column(right),
    Row::of("player_att", "Dd", "<D> Strength: %d", "\n\nNew strength? "),
    Row::of("player_def", "Ee", "<E> Defense: %d\n", "\n\nNew defense? ").in_column(right),
    Row::shown_by("player_class", "Jj", show_class, "\n\nNew class number? ", list_classes),
    Row::shown_by("player_room", "Kk", show_room, "Which one? ", list_rooms).in_column(right),
    Row::of("player_drank", "Ll", "<L> How much player drank at inn: %d",
            "\n\nHow much did player drink today? <0> None <30000> Can't drink anymore "),
    Row::of("player_potions", "Mm", "<M> Potions: %d\n", "\n\nNew potions? ").in_column(right),
    Row::of("player_lastplayed", "Nn", "<N> When Last Played: %s",
            "\n\nWhen did player last play? (in form MM/DD/YY) "),
    Row::of("player_exp", "Oo", "<O> Experience: %lu\n", "\n\nNew experience? ").in_column(right),
    Row::of("player_bank", "Pp", "<P> Gold in Bank: %lu", "\n\nNew gold in bank? "),
    Row::of("player_hands", "Qq", "<Q> Gold in Hands: %lu\n", "\n\nNew gold in hands? ")
        .in_column(right),
    Row::shown_by("player_base", "Rr", show_base, "\n\nDoes player have a base? <0> No <1> Yes "),
    Row::of("player_baseatt", "Ss", "<S> Base's Attack Strength: %d",
            "\n\nBase's new attack strength? "),
    Row::of("player_basedef", "Tt", "<T> Base's Defense Strength: %d\n",
            "\n\nBase's new defense strength? ")
        .in_column(right),
};

void draw_screen(Console& console, const Shown& shown) {
    console.printf("Player Editor\n\n");
    console.printf("Current Player Number: %d\n\n", *shown.counter);
    print_fields<Shown>(console, fields, shown);
    console.printf("<*> Delete this player!\n\n");
    console.printf("< or > to increase/decrease player number\n\n");
    console.printf("<-> Back to Main Menu\n\n");
    console.printf("What would you like to do? ");
}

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

// The room of a player's name, which a search text may fill.
constexpr std::size_t name_room = field_named<Userbase>("player").room();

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
    std::string notice;
    add_field_keys<Shown>(keys, console, fields, shown, notice);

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
                        if (const auto slot = number_entry(console);
                            slot && slot->within(0, player_slots - 1))
                            counter = static_cast<int16_t>(slot->value);
                        return EditorStep::redraw;
                    }});
    keys.push_back({'/', [&] {
                        replace_prompt_row(console, "Find player? ");
                        const auto part = read_line(console, name_room);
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
            draw_screen(console, shown);
            show_notice(console, notice);
        },
        keys);
}
