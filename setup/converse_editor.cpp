#include "setup/converse_editor.h"

#include <vector>

#include "console/entry.h"
#include "setup/editor_keys.h"

namespace {

// The speaker's line: the handle of slot pl. A pl that names no slot (the
// number entry stores any int16) is shown as a number, never looked up.
void print_speaker(Console& console, const Userbase& userbase, int pl) {
    if (pl >= 0 && pl < player_slots)
        console.printf("<2> Player Who Says it: %s\n",
                       field_cstr(userbase.player_handle[pl]).c_str());
    else
        console.printf("<2> Player Who Says it: (no player %d)\n", pl);
}

}  // namespace

void converse_editor(Console& console, SetupState& state) {
    Converse& converse = state.records.converse;

    const auto draw = [&] {
        const int line = state.counter;
        console.printf("Bar Conversation Editor\n\n");
        console.printf("Line Number: %d\n", state.counter);
        console.printf("<1> Line Text: %s\n", field_cstr(converse.text[line]).c_str());
        print_speaker(console, state.records.userbase, converse.pl[line]);
        console.printf("< or > to increase/decrease line number\n");
        console.printf("<R>eturn to Main Menu\n");
        console.printf("What do you want to do? ");
    };

    std::vector<KeyBinding> keys = {
        {'1',
         [&] {
             console.printf("\n\nNew text? ");
             text_entry(console, converse.text[state.counter]);
             return EditorStep::redraw;
         }},
        {'2',
         [&] {
             console.printf("\n\nNew player number? ");
             if (const auto value = number_entry_int16(console))
                 converse.pl[state.counter] = *value;
             return EditorStep::redraw;
         }},
    };
    add_entry_keys(keys, state.counter, converse_lines - 1);
    add_return_keys(keys);

    run_editor(console, draw, keys);
}
