#include "setup/general_options_editor.h"

#include <vector>

#include "setup/editor_keys.h"
#include "setup/field_table.h"

namespace {

struct Shown {
    Configuration& configuration;
};

// The entries are numbered 1, 2, 4, 5, 6 and 7; key 7 takes one key, and
// only the upper-case 'Y' means yes.
constexpr Field<Shown> fields[] = {
    {"1", text_line("<1> SysOp's Name: %s\n"), "\n\nNew name? ",
     [](const Shown& s) { return FieldRef(s.configuration.sysname); }},
    {"2", text_line("<2> BBS Name: %s\n"), "\n\nNew name? ",
     [](const Shown& s) { return FieldRef(s.configuration.bbsname); }},
    {"4", int16_line("<4> Fights Per Day: %d\n"), "\n\nNew fights? ",
     [](const Shown& s) { return FieldRef::int16_at(&s.configuration.ftsday); }},
    {"5", int16_line("<5> Maximum Number of Potions: %d\n"), "\n\nNew number? ",
     [](const Shown& s) { return FieldRef::int16_at(&s.configuration.maxpotions); }},
    {"6", text_line("<6> Password for Black Market: %s\n"), "\n\nNew password? ",
     [](const Shown& s) { return FieldRef(s.configuration.secword); }},
    {"7", text_line("<7> Are you using PCBOARD.SYS?: %s\n"), "\n\nAre you using PCBOARD.SYS? ",
     [](const Shown& s) { return FieldRef::yes_flag_at(&s.configuration.pcboard); }},
};

}  // namespace

void general_options_editor(Console& console, Configuration& configuration) {
    std::vector<KeyBinding> keys;
    add_return_keys(keys);
    run_table_editor<Shown>(
        console, fields, {configuration}, [&] { console.printf("General Options Editor\n\n"); },
        [&] {
            console.printf("<R>eturn to Main Menu\n");
            console.printf("What would you like to do? ");
        },
        std::move(keys));
}
