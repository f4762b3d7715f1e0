#include "setup/class_editor.h"

#include <vector>

#include "setup/editor_keys.h"
#include "setup/field_table.h"

namespace {

struct Shown {
    Clas& clas;
    const int16_t& counter;
};

template <auto field>
FieldRef number(const Shown& s) {
    return FieldRef::int16_at(&(s.clas.*field)[s.counter]);
}

// Each starting value stands above its per-level value.
constexpr Field<Shown> fields[] = {
    {"1", text_line("<1> Class Name: %s\n"), "\n\nNew name? ",
     [](const Shown& s) { return FieldRef(s.clas.name[s.counter]); }},
    {"2", int16_line("<2> Starting Attack Strength: %d\n"), "\n\nNew starting strength? ",
     number<&Clas::startatt>},
    {"3", int16_line("<3> Attack Strength Added Per Level Up: %d\n"), "\n\nNew strength added? ",
     number<&Clas::attup>},
    {"4", int16_line("<4> Starting Defense Strength: %d\n"), "\n\nNew starting defense? ",
     number<&Clas::startdef>},
    {"5", int16_line("<5> Defense Strength Added Per Level Up: %d\n"), "\n\nNew defense added? ",
     number<&Clas::defup>},
    {"6", int16_line("<6> Starting Hitpoints: %d\n"), "\n\nNew starting HP? ",
     number<&Clas::starthp>},
    {"7", int16_line("<7> Hitpoints Added Per Level Up: %d\n"), "\n\nNew added HP? ",
     number<&Clas::hpup>},
    {"8", int16_line("<8> Starting Magic Points: %d\n"), "\n\nNew starting MP? ",
     number<&Clas::startmp>},
    {"9", int16_line("<9> Magic Points Added Per Level Up: %d\n"), "\n\nNew added MP? ",
     number<&Clas::mpup>},
};

}  // namespace

void class_editor(Console& console, Clas& clas) {
    int16_t counter = 0;
    run_table_editor<Shown>(
        console, fields, {clas, counter},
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
