/*
 * Prints and enters a field through a variant that says what kind of value lies at its address.
 * std::visit picks the case for that kind, which pairs the value with a line format of the
 * matching type, or runs the matching entry and stores its result. An entry that yields no number
 * leaves the field as it was.
 */
#include "setup/field_table.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "console/entry.h"
#include "data/text_field.h"
#include "setup/text_entry.h"

namespace {

// A line whose format is for another type throws here, before printf could read an argument of the
// wrong type.
template <typename T>
const CheckedFormat<T>& line_for(const FieldRef::Line& line) {
    if (const auto* format = std::get_if<CheckedFormat<T>>(&line)) return *format;
    throw std::logic_error("a field's screen line does not fit the field's kind");
}

// memcpy needs no alignment, whereas reading through a cast pointer would be undefined at an odd
// address.
template <typename T>
T load(const void* field) {
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// Writes as many bytes as T has, so callers cast to the field's exact type: a plain int would run
// over the bytes behind an int16.
template <typename T>
void store(void* field, T value) {
    std::memcpy(field, &value, sizeof value);
}

// Overloads for std::visit.
template <typename... Cases>
struct Visit : Cases... {
    using Cases::operator()...;
};
// Lets Visit{...} deduce its bases from the lambdas it is given.
template <typename... Cases>
Visit(Cases...) -> Visit<Cases...>;

}  // namespace

void FieldRef::print(Console& console, const Line& line) const {
    std::visit(Visit{
                   [&](std::span<char> text) {
                       const std::string shown(field_text(text));
                       console.printf(line_for<const char*>(line), shown.c_str());
                   },
                   [&](Int16 number) {
                       console.printf(line_for<short>(line), load<int16_t>(number.field));
                   },
                   [&](Uint32 number) {
                       console.printf(line_for<unsigned long>(line),
                                      static_cast<unsigned long>(load<uint32_t>(number.field)));
                   },
                   [&](YesFlag flag) {
                       console.printf(line_for<const char*>(line),
                                      load<int16_t>(flag.field) == 1 ? "Yes" : "No");
                   },
                   [&](Level level) {
                       // The sum is made in int and cast back, so 32767 reads as -32768.
                       console.printf(line_for<short>(line),
                                      static_cast<int16_t>(load<int16_t>(level.field) + 1));
                   },
               },
               target_);
}

void FieldRef::enter(Console& console) const {
    std::visit(Visit{
                   [&](std::span<char> text) { text_entry(console, text); },
                   [&](Int16 number) {
                       if (const auto value = number_entry_int16(console))
                           store(number.field, *value);
                   },
                   [&](Uint32 number) {
                       if (const auto value = number_entry_uint32(console))
                           store(number.field, *value);
                   },
                   [&](YesFlag flag) {
                       store(flag.field, static_cast<int16_t>(console.getch() == 'Y' ? 1 : 0));
                   },
                   [&](Level level) {
                       // A typed 5 is stored as 4. A typed -32768 becomes -32769 in int and wraps
                       // to 32767, which print turns back into -32768.
                       if (const auto value = number_entry_int16(console))
                           store(level.field, static_cast<int16_t>(*value - 1));
                   },
               },
               target_);
}
