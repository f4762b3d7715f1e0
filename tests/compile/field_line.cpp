// Compiled by the tests once per case: FIELD_CASE 0 holds table rows whose
// lines fit their members and must compile; every other case must fail to
// compile, with the format type's own reason.
#include "data/clas.h"
#include "data/monsters.h"
#include "setup/field_table.h"

#ifndef FIELD_CASE
#error "FIELD_CASE is not set"
#endif

#if FIELD_CASE == 0
constexpr Field<Entry<Clas>> rows[] = {
    field_of<&Clas::name>("1", "<1> Class Name: %s\n", "\n\nNew name? "),
    field_of<&Clas::startatt>("2", "<2> Starting Attack Strength: %d\n", "\n\nNew? "),
};
constexpr Field<Entry<Monsters>> amounts[] = {
    field_of<&Monsters::gold>("6", "<6> Gold: %lu\n", "\n\nNew gold? "),
};
#elif FIELD_CASE == 1
constexpr Field<Entry<Clas>> text_for_a_number[] = {
    field_of<&Clas::startatt>("2", "<2> Starting Attack Strength: %s\n", "\n\nNew? "),
};
#elif FIELD_CASE == 2
constexpr Field<Entry<Monsters>> int16_for_a_uint32[] = {
    field_of<&Monsters::gold>("6", "<6> Gold: %d\n", "\n\nNew gold? "),
};
#elif FIELD_CASE == 3
constexpr Field<Entry<Clas>> a_conversion_in_a_prompt[] = {
    field_of<&Clas::name>("1", "<1> Class Name: %s\n", "\n\nNew name for %s? "),
};
#endif
