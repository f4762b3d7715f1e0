// Compiled by the tests once per case: FIELD_CASE 0 holds table rows whose
// lines fit their layout fields and must compile; every other case must
// fail to compile, with the reason the table gives.
#include "data/clas.h"
#include "data/configuration.h"
#include "data/monsters.h"
#include "setup/editor_rows.h"

#ifndef FIELD_CASE
#error "FIELD_CASE is not set"
#endif

using ClasRow = EditorRow<Cursor<Clas>>;
using MonsterRow = EditorRow<Cursor<Monsters>>;
using OptionRow = EditorRow<Cursor<Configuration>>;

#if FIELD_CASE == 0
// The conversion has to match the field: %s for the text of name, %d for a number such as
// startatt.
constexpr ClasRow rows[] = {
    ClasRow::of("name", "1", "<1> Class Name: %s\n", "\n\nNew name? "),
    ClasRow::of("startatt", "2", "<2> Starting Attack Strength: %d\n", "\n\nNew? "),
    ClasRow::level("startdef", "3", "<3> Level: %d\n", "\n\nNew? "),
};
// gold is a uint32 and takes %lu; case 2 gives the same row with %d.
constexpr MonsterRow amounts[] = {
    MonsterRow::of("gold", "6", "<6> Gold: %lu\n", "\n\nNew gold? "),
};
// A yes flag is printed through %s, not as a number; case 5 tries %d.
constexpr OptionRow flags[] = {
    OptionRow::yes_flag("pcboard", "7", "<7> Are you using PCBOARD.SYS?: %s\n", "\n\nNew? "),
};
#elif FIELD_CASE == 1
// Differs from the row in case 0 only in %s for %d, so nothing else can be the reason it fails.
constexpr ClasRow text_for_a_number[] = {
    ClasRow::of("startatt", "2", "<2> Starting Attack Strength: %s\n", "\n\nNew? "),
};
#elif FIELD_CASE == 2
constexpr MonsterRow int16_for_a_uint32[] = {
    MonsterRow::of("gold", "6", "<6> Gold: %d\n", "\n\nNew gold? "),
};
#elif FIELD_CASE == 3
// The line itself is valid; the %s in the prompt is what must be refused.
constexpr ClasRow a_conversion_in_a_prompt[] = {
    ClasRow::of("name", "1", "<1> Class Name: %s\n", "\n\nNew name for %s? "),
};
#elif FIELD_CASE == 4
constexpr MonsterRow a_name_the_layout_lacks[] = {
    MonsterRow::of("attack", "2", "<2> Attack Strength: %d\n", "\n\nNew strength? "),
};
#elif FIELD_CASE == 5
constexpr OptionRow number_for_a_yes_flag[] = {
    OptionRow::yes_flag("pcboard", "7", "<7> Are you using PCBOARD.SYS?: %d\n", "\n\nNew? "),
};
#elif FIELD_CASE == 6
// The conversion suits a uint32, so the refusal must come from level() and not from the line.
constexpr MonsterRow a_level_of_a_uint32[] = {
    MonsterRow::level("exp", "5", "<5> Experience: %lu\n", "\n\nNew? "),
};
#endif
