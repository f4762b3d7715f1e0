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

constexpr Field<Shown> fields[] = {
    {"1", text_line("<1> Monster Name: %s\n"), "\n\nNew name? ",
     [](const Shown& s) { return FieldRef(s.monsters.name[s.counter][s.cnt]); }},
    {"2", int16_line("<2> Attack Strength: %d\n"), "\n\nNew strength? ",
     [](const Shown& s) { return FieldRef::int16_at(&s.monsters.att[s.counter][s.cnt]); }},
    {"3", int16_line("<3> Defense Strength: %d\n"), "\n\nNew defense? ",
     [](const Shown& s) { return FieldRef::int16_at(&s.monsters.def[s.counter][s.cnt]); }},
    {"4", int16_line("<4> Hitpoints: %d\n"), "\n\nNew HP? ",
     [](const Shown& s) { return FieldRef::int16_at(&s.monsters.hp[s.counter][s.cnt]); }},
    {"5", uint32_line("<5> Experience: %lu\n"), "\n\nNew experience? ",
     [](const Shown& s) { return FieldRef::uint32_at(&s.monsters.exp[s.counter][s.cnt]); }},
    {"6", uint32_line("<6> Gold: %lu\n"), "\n\nNew gold? ",
     [](const Shown& s) { return FieldRef::uint32_at(&s.monsters.gold[s.counter][s.cnt]); }},
};

}  // namespace

void monster_editor(Console& console, Monsters& monsters) {
    int16_t counter = 0;
    int16_t cnt = 0;
    const Shown shown{monsters, counter, cnt};

    const auto draw = [&] {
        console.printf("Monster Editor\n\n");
        console.printf("Current Level: %d\n", counter + 1);
        console.printf("Current Monster Number: %d\n", cnt + 1);
        print_fields<Shown>(console, fields, shown);
        console.printf("< or > to increase/decrease level\n");
        console.printf("- or + to increase/decrease monster number\n");
        console.printf("<R>eturn to Main Menu\n");
        console.printf("What would you like to do? ");
    };
    std::vector<KeyBinding> keys;
    add_field_keys<Shown>(keys, console, fields, shown);
    add_entry_keys(keys, counter, monster_levels - 1);
    add_stepping_keys(keys, cnt, monsters_per_level - 1, '-', '_', '+', '=');
    add_return_keys(keys);
    run_editor(console, draw, keys);
}
