/*
 * Runs one screen loop for two shop tables, armour and weapons. What differs is held in a constant
 * set of texts, which is passed as a template argument together with the table's type. From these
 * a table of rows is built, and run_table_editor drives it with a cursor made of the table and the
 * current entry number.
 */
#include "setup/armour_weapon_editor.h"

#include <string_view>
#include <vector>

#include "setup/editor_keys.h"
#include "setup/editor_rows.h"

namespace {

// Everything in which the two editors differ: their texts, and the field
// that holds an armour's defense or a weapon's strength.
struct ShopTexts {
    FormatFor<> title;
    FormatFor<short> number_line;
    const char* name_line;
    const char* strength_line;
    const char* price_line;
    FormatFor<> help_line;
    FormatFor<> prompt;
    FormatFor<> strength_prompt;
    // Names the table's field behind row 2, so it must match a field of the table that the texts
    // are used with.
    std::string_view strength_field;
};

constexpr ShopTexts armour_texts = {
    "Armour Editor\n\n",
    "Current Armour Number: %d\n",
    "<1> Armour Name: %s\n",
    "<2> Armour Defense: %d\n",
    "<3> Armour Price: %lu\n",
    "< or > to increase/decrease armour number\n",
    "What do you want to do? ",
    "\n\nNew defense? ",
    "def",
};

constexpr ShopTexts weapon_texts = {
    "Weapons Editor\n\n",
    "Current Weapon Number: %d\n",
    "<1> Weapon Name: %s\n",
    "<2> Weapon Strength: %d\n",
    "<3> Weapon Price: %lu\n",
    "< or > to increase/decrease weapon number\n",
    "What would you like to do? ",
    "\n\nNew strength? ",
    "str",
};

// The one table of both editors.
template <typename Table, const ShopTexts& texts>
constexpr EditorRow<Cursor<Table>> shop_fields[] = {
    EditorRow<Cursor<Table>>::of("name", "1", texts.name_line, "\n\nNew name? "),
    EditorRow<Cursor<Table>>::of(texts.strength_field, "2", texts.strength_line,
                                 texts.strength_prompt),
    EditorRow<Cursor<Table>>::of("price", "3", texts.price_line, "\n\nNew price? "),
};

// The shared editor takes its last entry number from armour_entries for both tables. With unequal
// sizes, the weapon editor would stop short or run past its end.
static_assert(armour_entries == weapon_entries);

template <typename Table, const ShopTexts& texts>
void run_shop_editor(Console& console, Table& table) {
    // Shared by the cursor, the heading and the keys, so a key that moves it changes both the
    // number shown and the entry edited. Entries count from 0, so 20 of them end at 19.
    int16_t counter = 0;
    run_table_editor<Cursor<Table>>(
        console, shop_fields<Table, texts>, {table, &counter},
        [&] {
            console.printf(texts.title);
            console.printf(texts.number_line, counter);
        },
        [&] {
            console.printf(texts.help_line);
            console.printf("<R>eturn to Main Menu\n");
            console.printf(texts.prompt);
        },
        entry_and_return_keys(counter, armour_entries - 1));
}

}  // namespace

void armour_editor(Console& console, Armour& armour) {
    run_shop_editor<Armour, armour_texts>(console, armour);
}

void weapon_editor(Console& console, Weapon& weapon) {
    run_shop_editor<Weapon, weapon_texts>(console, weapon);
}
