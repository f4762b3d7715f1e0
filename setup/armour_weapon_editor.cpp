#include "setup/armour_weapon_editor.h"

#include <vector>

#include "console/entry.h"
#include "setup/editor_keys.h"

namespace {

// Everything in which the two editors differ: their record, the strength
// field, and their texts. The texts are members of a type rather than
// values, so that every format stays a literal the compiler checks.
struct ArmourTexts {
    static Armour& table(Records& records) { return records.armour; }
    static int16_t strength(const Armour& armour, int entry) { return armour.def[entry]; }
    static void set_strength(Armour& armour, int entry, int16_t value) {
        armour.def[entry] = value;
    }
    static constexpr const char* title = "Armour Editor\n\n";
    static constexpr const char* number_line = "Current Armour Number: %d\n";
    static constexpr const char* name_line = "<1> Armour Name: %s\n";
    static constexpr const char* strength_line = "<2> Armour Defense: %d\n";
    static constexpr const char* price_line = "<3> Armour Price: %lu\n";
    static constexpr const char* help_line = "< or > to increase/decrease armour number\n";
    static constexpr const char* prompt = "What do you want to do? ";
    static constexpr const char* strength_prompt = "\n\nNew defense? ";
};

struct WeaponTexts {
    static Weapon& table(Records& records) { return records.weapon; }
    static int16_t strength(const Weapon& weapon, int entry) { return weapon.str[entry]; }
    static void set_strength(Weapon& weapon, int entry, int16_t value) {
        weapon.str[entry] = value;
    }
    static constexpr const char* title = "Weapons Editor\n\n";
    static constexpr const char* number_line = "Current Weapon Number: %d\n";
    static constexpr const char* name_line = "<1> Weapon Name: %s\n";
    static constexpr const char* strength_line = "<2> Weapon Strength: %d\n";
    static constexpr const char* price_line = "<3> Weapon Price: %lu\n";
    static constexpr const char* help_line = "< or > to increase/decrease weapon number\n";
    static constexpr const char* prompt = "What would you like to do? ";
    static constexpr const char* strength_prompt = "\n\nNew strength? ";
};

static_assert(armour_entries == weapon_entries);
constexpr int16_t last_entry = armour_entries - 1;

template <typename Texts>
void run_table_editor(Console& console, SetupState& state) {
    auto& table = Texts::table(state.records);

    const auto draw = [&] {
        const int entry = state.counter;
        console.printf(Texts::title);
        console.printf(Texts::number_line, state.counter);
        console.printf(Texts::name_line, field_cstr(table.name[entry]).c_str());
        console.printf(Texts::strength_line, Texts::strength(table, entry));
        console.printf(Texts::price_line, static_cast<unsigned long>(table.price[entry]));
        console.printf(Texts::help_line);
        console.printf("<R>eturn to Main Menu\n");
        console.printf(Texts::prompt);
    };

    std::vector<KeyBinding> keys = {
        {'1',
         [&] {
             console.printf("\n\nNew name? ");
             text_entry(console, table.name[state.counter]);
             return EditorStep::redraw;
         }},
        {'2',
         [&] {
             console.printf(Texts::strength_prompt);
             if (const auto value = number_entry_int16(console))
                 Texts::set_strength(table, state.counter, *value);
             return EditorStep::redraw;
         }},
        {'3',
         [&] {
             console.printf("\n\nNew price? ");
             if (const auto value = number_entry_uint32(console))
                 table.price[state.counter] = *value;
             return EditorStep::redraw;
         }},
    };
    add_entry_keys(keys, state.counter, last_entry);
    add_return_keys(keys);

    run_editor(console, draw, keys);
}

}  // namespace

void armour_editor(Console& console, SetupState& state) {
    run_table_editor<ArmourTexts>(console, state);
}

void weapon_editor(Console& console, SetupState& state) {
    run_table_editor<WeaponTexts>(console, state);
}
