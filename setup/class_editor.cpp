#include "setup/class_editor.h"

#include <vector>

#include "setup/editor_keys.h"
#include "setup/field_table.h"

namespace {

struct Shown {
    Clas& clas;
    const int16_t& counter;
};

FieldRef number(const Shown& s, int16_t (Clas::*field)[class_entries]) {
    return FieldRef::int16_at(&(s.clas.*field)[s.counter]);
}

// Each starting value stands above its per-level value.
constexpr Field<Shown> fields[] = {
    {"1", text_line("<1> Class Name: %s\n"), "\n\nNew name? ",
     [](const Shown& s) { return FieldRef(s.clas.name[s.counter]); }},
    {"2", int16_line("<2> Starting Attack Strength: %d\n"), "\n\nNew starting strength? ",
     [](const Shown& s) { return number(s, &Clas::startatt); }},
    {"3", int16_line("<3> Attack Strength Added Per Level Up: %d\n"), "\n\nNew strength added? ",
     [](const Shown& s) { return number(s, &Clas::attup); }},
    {"4", int16_line("<4> Starting Defense Strength: %d\n"), "\n\nNew starting defense? ",
     [](const Shown& s) { return number(s, &Clas::startdef); }},
    {"5", int16_line("<5> Defense Strength Added Per Level Up: %d\n"), "\n\nNew defense added? ",
     [](const Shown& s) { return number(s, &Clas::defup); }},
    {"6", int16_line("<6> Starting Hitpoints: %d\n"), "\n\nNew starting HP? ",
     [](const Shown& s) { return number(s, &Clas::starthp); }},
    {"7", int16_line("<7> Hitpoints Added Per Level Up: %d\n"), "\n\nNew added HP? ",
     [](const Shown& s) { return number(s, &Clas::hpup); }},
    {"8", int16_line("<8> Starting Magic Points: %d\n"), "\n\nNew starting MP? ",
     [](const Shown& s) { return number(s, &Clas::startmp); }},
    {"9", int16_line("<9> Magic Points Added Per Level Up: %d\n"), "\n\nNew added MP? ",
     [](const Shown& s) { return number(s, &Clas::mpup); }},
};

}  // namespace

void class_editor(Console& console, Clas& clas) {
    int16_t counter = 0;
    const Shown shown{clas, counter};

    // This editor alone prints its return line above its help line.
    const auto draw = [&] {
        console.printf("Class Editor\n\n");
        console.printf("Class Number: %d\n", counter);
        print_fields<Shown>(console, fields, shown);
        console.printf("<R>eturn to Main Menu\n");
        console.printf("< or > to increasedecrease class number\n");
        console.printf("What would you like to do? ");
    };
    std::vector<KeyBinding> keys;
    add_field_keys<Shown>(keys, console, fields, shown);
    add_entry_keys(keys, counter, class_entries - 1);
    add_return_keys(keys);
    run_editor(console, draw, keys);
}
