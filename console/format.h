// Formats for the console's printf, checked when the program is compiled:
// the console prints "%s" (a text), "%d" (an int16 or int), "%lu" (a uint32
// or unsigned long) and "%%", and every conversion must match the type of
// its argument. A format with any other conversion, or with too many or too
// few arguments for it, does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

enum class Conversion { text, signed_number, unsigned_number };

// The conversion that prints an argument of type T.
template <typename T>
consteval Conversion conversion_for() {
    using U = std::remove_cvref_t<std::decay_t<T>>;
    if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return Conversion::text;
    else if constexpr (std::is_same_v<U, int> || std::is_same_v<U, short>)
        return Conversion::signed_number;
    else if constexpr (std::is_same_v<U, unsigned long> || std::is_same_v<U, unsigned int>)
        return Conversion::unsigned_number;
    else
        static_assert(sizeof(T) == 0, "the console prints texts, int16 and uint32 values only");
}

// Checks that text's conversions are expected, one to one; in a constant
// expression a format that does not fit does not compile, with the reason.
constexpr void check_conversions(const char* text, std::span<const Conversion> expected) {
    std::size_t used = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        Conversion found;
        if (p[1] == '%') {
            ++p;
            continue;
        } else if (p[1] == 's') {
            found = Conversion::text;
            p += 1;
        } else if (p[1] == 'd') {
            found = Conversion::signed_number;
            p += 1;
        } else if (p[1] == 'l' && p[2] == 'u') {
            found = Conversion::unsigned_number;
            p += 2;
        } else {
            throw "the console cannot print this conversion: only %s, %d, %lu and %%";
        }
        if (used == expected.size()) throw "the format has more conversions than arguments";
        if (expected[used] != found) throw "a conversion does not fit its argument's type";
        ++used;
    }
    if (used != expected.size()) throw "the format has fewer conversions than arguments";
}

// A format string whose conversions fit the argument types Args.
template <typename... Args>
class CheckedFormat {
  public:
    consteval CheckedFormat(const char* text) : text_(text) {
        constexpr Conversion expected[] = {conversion_for<Args>()..., Conversion::text};
        check_conversions(text, std::span(expected, sizeof...(Args)));
    }

    constexpr const char* text() const { return text_; }

  private:
    const char* text_;
};

// The format for arguments of these types, as printf's parameter: the types
// come from the arguments, not from the format.
template <typename... Args>
using FormatFor = CheckedFormat<std::type_identity_t<Args>...>;

// One argument of a checked format, as the console substitutes it.
struct FormatArgument {
    Conversion conversion;
    const char* text = nullptr;
    long signed_number = 0;
    unsigned long unsigned_number = 0;

    template <typename T>
    static FormatArgument of(const T& value) {
        constexpr Conversion conversion = conversion_for<T>();
        if constexpr (conversion == Conversion::text)
            return {conversion, value, 0, 0};
        else if constexpr (conversion == Conversion::signed_number)
            return {conversion, nullptr, value, 0};
        else
            return {conversion, nullptr, 0, value};
    }
};

// A format of one value whose conversion a table gives, not a type: the
// screen line of a field, checked against the field's kind when the table
// is compiled.
class ValueFormat {
  public:
    consteval ValueFormat(const char* text, Conversion conversion)
        : text_(text), conversion_(conversion) {
        check_conversions(text, std::span(&conversion, 1));
    }

    constexpr const char* text() const { return text_; }
    constexpr Conversion conversion() const { return conversion_; }

  private:
    const char* text_;
    Conversion conversion_;
};
