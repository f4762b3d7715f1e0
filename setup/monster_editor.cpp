/*
 * Edits a table of monsters in place, one monster at a time. Two zero-based indexes local to the
 * function are the shared state: the key bindings change them by reference, and the cursor given
 * to run_table_editor points to them, so the screen follows each move. Both must therefore outlive
 * the editor's run.
 */
#include "setup/monster_editor.h"

#include <utility>
#include <vector>

#include "console/line_entry.h"
#include "setup/editor_keys.h"
#include "setup/editor_rows.h"

namespace {

using Row = EditorRow<Cursor<Monsters>>;
constexpr Row fields[] = {
    Row::of("name", "1", "<1> Monster Name: %s\n", "\n\nNew name? "),
    Row::of("att", "2", "<2> Attack Strength: %d\n", "\n\nNew strength? "),
    Row::of("def", "3", "<3> Defense Strength: %d\n", "\n\nNew defense? "),
    Row::of("hp", "4", "<4> Hitpoints: %d\n", "\n\nNew HP? "),
    Row::of("exp", "5", "<5> Experience: %lu\n", "\n\nNew experience? "),
    Row::of("gold", "6", "<6> Gold: %lu\n", "\n\nNew gold? "),
};

}  // namespace

void monster_editor(Console& console, Monsters& monsters) {
    // counter is the level, cnt the monster within it; the screen counts both from 1.
    int16_t counter = 0;
    int16_t cnt = 0;
    // The bound is the last index, not the count: ten levels give 0 to 9.
    std::vector<KeyBinding> keys = entry_and_return_keys(counter, monster_levels - 1);
    add_stepping_keys(keys, cnt, monsters_per_level - 1, '-', '_', '+', '=');
    // '#' goes to a level and a monster, each counted from 1 as the screen
    // shows them; a number outside the table leaves its cursor as it was.
    keys.push_back({'#', [&] {
                        replace_prompt_row(console, "Go to level? ");
                        const auto level = number_entry(console);
                        // The range is tested on the number as typed, before 1 is taken off: 3
                        // stores index 2, while 0 or no number stores nothing.
                        if (level && level->within(1, monster_levels))
                            counter = static_cast<int16_t>(level->value - 1);
                        // This is asked even when the level was refused, so entering 0 for the
                        // level changes the monster alone.
                        console.printf("Go to monster? ");
                        const auto number = number_entry(console);
                        if (number && number->within(1, monsters_per_level))
                            cnt = static_cast<int16_t>(number->value - 1);
                        return EditorStep::redraw;
                    }});
    run_table_editor<Cursor<Monsters>>(
        console, fields, {monsters, &counter, &cnt, monsters_per_level},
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
