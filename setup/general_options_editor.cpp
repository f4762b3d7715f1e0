#include "setup/general_options_editor.h"

#include <vector>

#include "console/entry.h"
#include "setup/editor_keys.h"

void general_options_editor(Console& console, SetupState& state) {
    Configuration& configuration = state.records.configuration;

    // The entries are numbered 1, 2, 4, 5, 6 and 7. pcboard reads "Yes" only
    // when it is exactly 1; any other value stays in the record as it is.
    const auto draw = [&] {
        console.printf("General Options Editor\n\n");
        console.printf("<1> SysOp's Name: %s\n", field_cstr(configuration.sysname).c_str());
        console.printf("<2> BBS Name: %s\n", field_cstr(configuration.bbsname).c_str());
        console.printf("<4> Fights Per Day: %d\n", configuration.ftsday);
        console.printf("<5> Maximum Number of Potions: %d\n", configuration.maxpotions);
        console.printf("<6> Password for Black Market: %s\n",
                       field_cstr(configuration.secword).c_str());
        set_field_text(state.strbuf, configuration.pcboard == 1 ? "Yes" : "No");
        console.printf("<7> Are you using PCBOARD.SYS?: %s\n", field_cstr(state.strbuf).c_str());
        console.printf("<R>eturn to Main Menu\n");
        console.printf("What would you like to do? ");
    };

    std::vector<KeyBinding> keys = {
        {'1',
         [&] {
             console.printf("\n\nNew name? ");
             text_entry(console, configuration.sysname);
             return EditorStep::redraw;
         }},
        {'2',
         [&] {
             console.printf("\n\nNew name? ");
             text_entry(console, configuration.bbsname);
             return EditorStep::redraw;
         }},
        {'4',
         [&] {
             console.printf("\n\nNew fights? ");
             if (const auto value = number_entry_int16(console)) configuration.ftsday = *value;
             return EditorStep::redraw;
         }},
        {'5',
         [&] {
             console.printf("\n\nNew number? ");
             if (const auto value = number_entry_int16(console)) configuration.maxpotions = *value;
             return EditorStep::redraw;
         }},
        {'6',
         [&] {
             console.printf("\n\nNew password? ");
             text_entry(console, configuration.secword);
             return EditorStep::redraw;
         }},
        // One key, no echo, no Enter; only the upper-case 'Y' means yes here.
        {'7',
         [&] {
             console.printf("\n\nAre you using PCBOARD.SYS? ");
             configuration.pcboard = console.getch() == 'Y' ? 1 : 0;
             return EditorStep::redraw;
         }},
    };
    add_return_keys(keys);

    run_editor(console, draw, keys);
}
