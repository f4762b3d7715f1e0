#include "setup/converse_editor.h"

#include <vector>

#include "data/text_field.h"
#include "setup/editor_keys.h"
#include "setup/field_table.h"

namespace {

constexpr Field<Entry<Converse>> text_field[] = {
    field_of<&Converse::text>("1", "<1> Line Text: %s\n", "\n\nNew text? "),
};

// The speaker is entered as a slot number and shown as that slot's handle.
constexpr FormatFor<> speaker_prompt = "\n\nNew player number? ";

// A pl that names no slot (the number entry stores any int16) is shown as a
// number, never looked up.
void print_speaker(Console& console, const Userbase& userbase, int pl) {
    if (pl >= 0 && pl < player_slots)
        console.printf("<2> Player Who Says it: %s\n",
                       field_cstr(userbase.player_handle[pl]).c_str());
    else
        console.printf("<2> Player Who Says it: (no player %d)\n", pl);
}

}  // namespace

void converse_editor(Console& console, Converse& converse, const Userbase& userbase) {
    int16_t counter = 0;
    std::vector<KeyBinding> keys = entry_and_return_keys(counter, converse_lines - 1);
    keys.push_back({'2', [&] {
                        console.printf(speaker_prompt);
                        FieldRef::int16_at(&converse.pl[counter]).enter(console);
                        return EditorStep::redraw;
                    }});
    run_table_editor<Entry<Converse>>(
        console, text_field, {converse, &counter},
        [&] {
            console.printf("Bar Conversation Editor\n\n");
            console.printf("Line Number: %d\n", counter);
        },
        [&] {
            print_speaker(console, userbase, converse.pl[counter]);
            console.printf("< or > to increase/decrease line number\n");
            console.printf("<R>eturn to Main Menu\n");
            console.printf("What do you want to do? ");
        },
        std::move(keys));
}
