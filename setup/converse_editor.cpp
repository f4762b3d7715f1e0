#include "setup/converse_editor.h"

#include <vector>

#include "data/text_field.h"
#include "setup/editor_keys.h"
#include "setup/editor_rows.h"

namespace {

// The line shown, and the player base that names its speaker.
struct Shown : Cursor<Converse> {
    const Userbase& userbase;
};

// The speaker is entered as a slot number and shown as that slot's handle;
// a pl that names no slot (the number entry stores any int16) is shown as a
// number, never looked up.
void show_speaker(Console& console, const Shown& s) {
    const int16_t pl = s.record.pl[*s.counter];
    if (pl >= 0 && pl < player_slots)
        console.printf("<2> Player Who Says it: %s\n",
                       field_cstr(s.userbase.player_handle[pl]).c_str());
    else
        console.printf("<2> Player Who Says it: (no player %d)\n", pl);
}

using Row = EditorRow<Shown>;
constexpr Row fields[] = {
    Row::of("text", "1", "<1> Line Text: %s\n", "\n\nNew text? "),
    Row::shown_by("pl", "2", show_speaker, "\n\nNew player number? "),
};

}  // namespace

void converse_editor(Console& console, Converse& converse, const Userbase& userbase) {
    int16_t counter = 0;
    run_table_editor<Shown>(
        console, fields, {{converse, &counter}, userbase},
        [&] {
            console.printf("Bar Conversation Editor\n\n");
            console.printf("Line Number: %d\n", counter);
        },
        [&] {
            console.printf("< or > to increase/decrease line number\n");
            console.printf("<R>eturn to Main Menu\n");
            console.printf("What do you want to do? ");
        },
        entry_and_return_keys(counter, converse_lines - 1));
}
