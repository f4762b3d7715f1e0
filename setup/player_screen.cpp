#include "setup/player_screen.h"

#include <cstdint>
#include <functional>
#include <utility>

#include "data/text_field.h"

namespace {

// The right item of a two-column row begins in column 40 of the cursor's
// row, whatever the left item's length: a longer left item is overwritten.
void to_right_column(Console& console) {
    console.gotoxy(40, console.wherey());
}

bool in_table(int16_t number, int entries) {
    return number >= 0 && number < entries;
}

const char* room_word(int16_t room) {
    if (room == 0) return "No";
    if (room == 1) return "Pallet";
    if (room == 2) return "Normal Room";
    return "Honeymoon Suite";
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

constexpr NamedItem armour_item{true, "<5> Armour: None", "<5> Armour: %s",
                                "<5> Armour: (no armour %d)"};
constexpr NamedItem weapon_item{true, "<6> Weapon: None\n", "<6> Weapon: %s\n",
                                "<6> Weapon: (no weapon %d)\n"};
constexpr NamedItem class_item{false, "", "<J> Class: %s", "<J> Class: (no class %d)"};

// Armour, weapon and class numbers come from the file or from an entry
// unchecked; a number outside its table is shown as such, never looked up.
template <std::size_t Entries, std::size_t Size>
void print_named(Console& console, const NamedItem& item, const char (&names)[Entries][Size],
                 int16_t number) {
    if (number == -1 && item.may_be_none)
        console.printf(item.none);
    else if (in_table(number, Entries))
        console.printf(item.named, field_cstr(names[number]).c_str());
    else
        console.printf(item.unknown, number);
}

}  // namespace

void draw_player_screen(Console& console, const Userbase& user, const PlayerTables& tables,
                        int16_t slot) {
    console.printf("Player Editor\n\n");
    console.printf("Current Player Number: %d\n\n", slot);

    // The slot's rows: a left item and, where the row has one, a right item
    // that begins in column 40 and ends the row.
    using Item = std::function<void()>;
    const std::pair<Item, Item> rows[] = {
        {[&] {
             if (user.player[slot][0] == '\0')
                 console.printf("<1> Player Name: Deleted Player");
             else
                 console.printf("<1> Player Name: %s", field_cstr(user.player[slot]).c_str());
         },
         [&] {
             console.printf("<2> Player Handle: %s\n",
                            field_cstr(user.player_handle[slot]).c_str());
         }},
        {[&] {
             console.printf("<3> Player Status: %s",
                            user.player_status[slot] == 0 ? "Dead" : "Alive");
         },
         [&] { console.printf("<4> Player's Fights: %d\n", user.player_fights[slot]); }},
        {[&] {
             print_named(console, armour_item, tables.armour.name, user.player_armour_no[slot]);
         },
         [&] {
             print_named(console, weapon_item, tables.weapon.name, user.player_weapon_no[slot]);
         }},
        {[&] {
             console.printf("HP: <7> %d of <8> %d", user.player_hp[slot], user.player_maxhp[slot]);
         },
         [&] {
             console.printf("MP: <9> %d of <A> %d\n", user.player_mp[slot],
                            user.player_maxmp[slot]);
         }},
        {[&] {
             console.printf("<B> Gender: %s", user.player_gender[slot] == 0 ? "Male" : "Female");
         },
         // Levels are stored from 0; int16 arithmetic, as the level entry
         // uses, so that every level entered is shown again as entered.
         [&] {
             console.printf("<C> Level: %d\n", static_cast<int16_t>(user.player_level[slot] + 1));
         }},
        {[&] { console.printf("<D> Strength: %d", user.player_att[slot]); },
         [&] { console.printf("<E> Defense: %d\n", user.player_def[slot]); }},
        {[&] { print_named(console, class_item, tables.clas.name, user.player_class[slot]); },
         [&] { console.printf("<K> Room in Inn: %s\n", room_word(user.player_room[slot])); }},
        {[&] { console.printf("<L> How much player drank at inn: %d", user.player_drank[slot]); },
         [&] { console.printf("<M> Potions: %d\n", user.player_potions[slot]); }},
        {[&] {
             console.printf("<N> When Last Played: %s",
                            field_cstr(user.player_lastplayed[slot]).c_str());
         },
         [&] {
             console.printf("<O> Experience: %lu\n",
                            static_cast<unsigned long>(user.player_exp[slot]));
         }},
        {[&] {
             console.printf("<P> Gold in Bank: %lu",
                            static_cast<unsigned long>(user.player_bank[slot]));
         },
         [&] {
             console.printf("<Q> Gold in Hands: %lu\n",
                            static_cast<unsigned long>(user.player_hands[slot]));
         }},
        {[&] {
             console.printf("<R> Does player have a base?: %s\n",
                            user.player_base[slot] == 0 ? "No" : "Yes");
         },
         nullptr},
        {[&] { console.printf("<S> Base's Attack Strength: %d", user.player_baseatt[slot]); },
         [&] { console.printf("<T> Base's Defense Strength: %d\n", user.player_basedef[slot]); }},
    };
    for (const auto& [left, right] : rows) {
        left();
        if (!right) continue;
        to_right_column(console);
        right();
    }

    console.printf("<*> Delete this player!\n\n");
    console.printf("< or > to increase/decrease player number\n\n");
    console.printf("<-> Back to Main Menu\n\n");
    console.printf("What would you like to do? ");
}
