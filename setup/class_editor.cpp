#include "setup/class_editor.h"

#include <vector>

#include "console/entry.h"
#include "setup/editor_keys.h"

void class_editor(Console& console, SetupState& state) {
    Clas& clas = state.records.clas;

    // Each starting value stands above its per-level value; this editor alone
    // prints its return line above its help line.
    const auto draw = [&] {
        const int c = state.counter;
        console.printf("Class Editor\n\n");
        console.printf("Class Number: %d\n", state.counter);
        console.printf("<1> Class Name: %s\n", field_cstr(clas.name[c]).c_str());
        console.printf("<2> Starting Attack Strength: %d\n", clas.startatt[c]);
        console.printf("<3> Attack Strength Added Per Level Up: %d\n", clas.attup[c]);
        console.printf("<4> Starting Defense Strength: %d\n", clas.startdef[c]);
        console.printf("<5> Defense Strength Added Per Level Up: %d\n", clas.defup[c]);
        console.printf("<6> Starting Hitpoints: %d\n", clas.starthp[c]);
        console.printf("<7> Hitpoints Added Per Level Up: %d\n", clas.hpup[c]);
        console.printf("<8> Starting Magic Points: %d\n", clas.startmp[c]);
        console.printf("<9> Magic Points Added Per Level Up: %d\n", clas.mpup[c]);
        console.printf("<R>eturn to Main Menu\n");
        console.printf("< or > to increasedecrease class number\n");
        console.printf("What would you like to do? ");
    };

    std::vector<KeyBinding> keys = {
        {'1',
         [&] {
             console.printf("\n\nNew name? ");
             text_entry(console, clas.name[state.counter]);
             return EditorStep::redraw;
         }},
        {'2',
         [&] {
             console.printf("\n\nNew starting strength? ");
             if (const auto value = number_entry_int16(console))
                 clas.startatt[state.counter] = *value;
             return EditorStep::redraw;
         }},
        {'3',
         [&] {
             console.printf("\n\nNew strength added? ");
             if (const auto value = number_entry_int16(console)) clas.attup[state.counter] = *value;
             return EditorStep::redraw;
         }},
        {'4',
         [&] {
             console.printf("\n\nNew starting defense? ");
             if (const auto value = number_entry_int16(console))
                 clas.startdef[state.counter] = *value;
             return EditorStep::redraw;
         }},
        {'5',
         [&] {
             console.printf("\n\nNew defense added? ");
             if (const auto value = number_entry_int16(console)) clas.defup[state.counter] = *value;
             return EditorStep::redraw;
         }},
        {'6',
         [&] {
             console.printf("\n\nNew starting HP? ");
             if (const auto value = number_entry_int16(console))
                 clas.starthp[state.counter] = *value;
             return EditorStep::redraw;
         }},
        {'7',
         [&] {
             console.printf("\n\nNew added HP? ");
             if (const auto value = number_entry_int16(console)) clas.hpup[state.counter] = *value;
             return EditorStep::redraw;
         }},
        {'8',
         [&] {
             console.printf("\n\nNew starting MP? ");
             if (const auto value = number_entry_int16(console))
                 clas.startmp[state.counter] = *value;
             return EditorStep::redraw;
         }},
        {'9',
         [&] {
             console.printf("\n\nNew added MP? ");
             if (const auto value = number_entry_int16(console)) clas.mpup[state.counter] = *value;
             return EditorStep::redraw;
         }},
    };
    add_entry_keys(keys, state.counter, class_entries - 1);
    add_return_keys(keys);

    run_editor(console, draw, keys);
}
