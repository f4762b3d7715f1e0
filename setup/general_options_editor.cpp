/*
 * Edits the one Configuration record in place: a table ties each field to its key, its screen line
 * and its prompt, and the function adds the return keys and the text around the rows before
 * handing control to run_table_editor.
 */
#include "setup/general_options_editor.h"

#include <utility>
#include <vector>

#include "setup/editor_keys.h"
#include "setup/editor_rows.h"

namespace {

// The entries are numbered 1, 2, 4, 5, 6 and 7.
using Row = EditorRow<Cursor<Configuration>>;
constexpr Row fields[] = {
    Row::of("sysname", "1", "<1> SysOp's Name: %s\n", "\n\nNew name? "),
    Row::of("bbsname", "2", "<2> BBS Name: %s\n", "\n\nNew name? "),
    Row::of("ftsday", "4", "<4> Fights Per Day: %d\n", "\n\nNew fights? "),
    Row::of("maxpotions", "5", "<5> Maximum Number of Potions: %d\n", "\n\nNew number? "),
    Row::of("secword", "6", "<6> Password for Black Market: %s\n", "\n\nNew password? "),
    Row::yes_flag("pcboard", "7", "<7> Are you using PCBOARD.SYS?: %s\n",
                  "\n\nAre you using PCBOARD.SYS? "),
};

}  // namespace

void general_options_editor(Console& console, Configuration& configuration) {
    std::vector<KeyBinding> keys;
    add_return_keys(keys);
    // With a single record there is no entry to step through, so the cursor carries the
    // configuration alone, without index pointers.
    run_table_editor<Cursor<Configuration>>(
        console, fields, {configuration}, [&] { console.printf("General Options Editor\n\n"); },
        [&] {
            console.printf("<R>eturn to Main Menu\n");
            console.printf("What would you like to do? ");
        },
        std::move(keys));
}
