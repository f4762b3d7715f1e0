#include "setup/monster_editor.h"

#include <vector>

#include "setup/editor_keys.h"
#include "setup/field_table.h"

namespace {

// counter is the level, cnt the monster within it; the screen counts both from 1.
struct Shown {
    Monsters& monsters;
    const int16_t& counter;
    const int16_t& cnt;
};

template <auto field>
FieldRef number(const Shown& s) {
    return FieldRef::int16_at(&(s.monsters.*field)[s.counter][s.cnt]);
}

template <auto field>
FieldRef amount(const Shown& s) {
    return FieldRef::uint32_at(&(s.monsters.*field)[s.counter][s.cnt]);
}

constexpr Field<Shown> fields[] = {
    {"1", text_line("<1> Monster Name: %s\n"), "\n\nNew name? ",
     [](const Shown& s) { return FieldRef(s.monsters.name[s.counter][s.cnt]); }},
    {"2", int16_line("<2> Attack Strength: %d\n"), "\n\nNew strength? ", number<&Monsters::att>},
    {"3", int16_line("<3> Defense Strength: %d\n"), "\n\nNew defense? ", number<&Monsters::def>},
    {"4", int16_line("<4> Hitpoints: %d\n"), "\n\nNew HP? ", number<&Monsters::hp>},
    {"5", uint32_line("<5> Experience: %lu\n"), "\n\nNew experience? ", amount<&Monsters::exp>},
    {"6", uint32_line("<6> Gold: %lu\n"), "\n\nNew gold? ", amount<&Monsters::gold>},
};

}  // namespace

void monster_editor(Console& console, Monsters& monsters) {
    int16_t counter = 0;
    int16_t cnt = 0;
    std::vector<KeyBinding> keys = entry_and_return_keys(counter, monster_levels - 1);
    add_stepping_keys(keys, cnt, monsters_per_level - 1, '-', '_', '+', '=');
    run_table_editor<Shown>(
        console, fields, {monsters, counter, cnt},
        [&] {
            console.printf("Monster Editor\n\n");
            console.printf("Current Level: %d\n", counter + 1);
            console.printf("Current Monster Number: %d\n", cnt + 1);
        },
        [&] {
            console.printf("< or > to increase/decrease level\n");
            console.printf("- or + to increase/decrease monster number\n");
            console.printf("<R>eturn to Main Menu\n");
            console.printf("What would you like to do? ");
        },
        std::move(keys));
}
