#include "setup/monster_editor.h"

#include <vector>

#include "console/entry.h"
#include "setup/editor_keys.h"

void monster_editor(Console& console, SetupState& state) {
    Monsters& monsters = state.records.monsters;

    // counter is the level, cnt the monster within it; the screen counts both from 1.
    const auto draw = [&] {
        const int level = state.counter;
        const int number = state.cnt;
        console.printf("Monster Editor\n\n");
        console.printf("Current Level: %d\n", level + 1);
        console.printf("Current Monster Number: %d\n", number + 1);
        console.printf("<1> Monster Name: %s\n", field_cstr(monsters.name[level][number]).c_str());
        console.printf("<2> Attack Strength: %d\n", monsters.att[level][number]);
        console.printf("<3> Defense Strength: %d\n", monsters.def[level][number]);
        console.printf("<4> Hitpoints: %d\n", monsters.hp[level][number]);
        console.printf("<5> Experience: %lu\n",
                       static_cast<unsigned long>(monsters.exp[level][number]));
        console.printf("<6> Gold: %lu\n", static_cast<unsigned long>(monsters.gold[level][number]));
        console.printf("< or > to increase/decrease level\n");
        console.printf("- or + to increase/decrease monster number\n");
        console.printf("<R>eturn to Main Menu\n");
        console.printf("What would you like to do? ");
    };

    std::vector<KeyBinding> keys = {
        {'1',
         [&] {
             console.printf("\n\nNew name? ");
             text_entry(console, monsters.name[state.counter][state.cnt]);
             return EditorStep::redraw;
         }},
        {'2',
         [&] {
             console.printf("\n\nNew strength? ");
             if (const auto value = number_entry_int16(console))
                 monsters.att[state.counter][state.cnt] = *value;
             return EditorStep::redraw;
         }},
        {'3',
         [&] {
             console.printf("\n\nNew defense? ");
             if (const auto value = number_entry_int16(console))
                 monsters.def[state.counter][state.cnt] = *value;
             return EditorStep::redraw;
         }},
        {'4',
         [&] {
             console.printf("\n\nNew HP? ");
             if (const auto value = number_entry_int16(console))
                 monsters.hp[state.counter][state.cnt] = *value;
             return EditorStep::redraw;
         }},
        {'5',
         [&] {
             console.printf("\n\nNew experience? ");
             if (const auto value = number_entry_uint32(console))
                 monsters.exp[state.counter][state.cnt] = *value;
             return EditorStep::redraw;
         }},
        {'6',
         [&] {
             console.printf("\n\nNew gold? ");
             if (const auto value = number_entry_uint32(console))
                 monsters.gold[state.counter][state.cnt] = *value;
             return EditorStep::redraw;
         }},
    };
    add_entry_keys(keys, state.counter, monster_levels - 1);
    add_stepping_keys(keys, state.cnt, monsters_per_level - 1, '-', '_', '+', '=');
    add_return_keys(keys);

    run_editor(console, draw, keys);
}
