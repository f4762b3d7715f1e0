/*
 * Lets the operator page through the classes and edit the nine values of each. The rows tie a key
 * to a field, its display line and its prompt; run_table_editor does the work with them, and the
 * callbacks here add the heading and the help text.
 */
#include "setup/class_editor.h"

#include "setup/editor_keys.h"
#include "setup/editor_rows.h"

namespace {

// Each starting value stands above its per-level value.
using Row = EditorRow<Cursor<Clas>>;
// The first text picks the field in the class table and the second is the key, which must agree
// with the number in the display line.
constexpr Row fields[] = {
    Row::of("name", "1", "<1> Class Name: %s\n", "\n\nNew name? "),
    Row::of("startatt", "2", "<2> Starting Attack Strength: %d\n", "\n\nNew starting strength? "),
    Row::of("attup", "3", "<3> Attack Strength Added Per Level Up: %d\n",
            "\n\nNew strength added? "),
    Row::of("startdef", "4", "<4> Starting Defense Strength: %d\n", "\n\nNew starting defense? "),
    Row::of("defup", "5", "<5> Defense Strength Added Per Level Up: %d\n",
            "\n\nNew defense added? "),
    Row::of("starthp", "6", "<6> Starting Hitpoints: %d\n", "\n\nNew starting HP? "),
    Row::of("hpup", "7", "<7> Hitpoints Added Per Level Up: %d\n", "\n\nNew added HP? "),
    Row::of("startmp", "8", "<8> Starting Magic Points: %d\n", "\n\nNew starting MP? "),
    Row::of("mpup", "9", "<9> Magic Points Added Per Level Up: %d\n", "\n\nNew added MP? "),
};

}  // namespace

void class_editor(Console& console, Clas& clas) {
    // The cursor points to this number and the keys change it, so it has to live until the editor
    // returns. It starts at class 0 and may go up to class_entries - 1.
    int16_t counter = 0;
    run_table_editor<Cursor<Clas>>(
        console, fields, {clas, &counter},
        [&] {
            console.printf("Class Editor\n\n");
            console.printf("Class Number: %d\n", counter);
        },
        // This editor alone prints its return line above its help line.
        [&] {
            console.printf("<R>eturn to Main Menu\n");
            console.printf("< or > to increasedecrease class number\n");
            console.printf("What would you like to do? ");
        },
        entry_and_return_keys(counter, class_entries - 1));
}
