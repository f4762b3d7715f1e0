// Compiled by the tests once per case: FORMAT_CASE 0 holds formats that the
// console prints and must compile; every other case must fail to compile,
// with the format type's own reason.
#include "console/format.h"

#ifndef FORMAT_CASE
#error "FORMAT_CASE is not set"
#endif

#if FORMAT_CASE == 0
constexpr FormatFor<const char*, int, unsigned long> all_conversions("%s %d %lu 100%%\n");
constexpr FormatFor<short> int16_value("<4> Fights Per Day: %d\n");
constexpr FormatFor<> no_conversion("What do you want to do? ");
#elif FORMAT_CASE == 1
constexpr FormatFor<int> width_flag("%5d");
#elif FORMAT_CASE == 2
constexpr FormatFor<unsigned long> hex("%lx");
#elif FORMAT_CASE == 3
constexpr FormatFor<const char*> wrong_type("%d");
#elif FORMAT_CASE == 4
constexpr FormatFor<const char*> too_many_conversions("%s and %s");
#elif FORMAT_CASE == 5
constexpr FormatFor<int, int> too_few_conversions("%d");
#elif FORMAT_CASE == 6
constexpr FormatFor<int> unsigned_for_signed("%lu");
#endif
