// Bounded access to the fixed-size text fields of the records.
// A field of N bytes holds at most N-1 characters and a zero byte; a field
// from elsewhere may hold no zero byte at all, and is then taken as its N
// bytes. Nothing here reads or writes past the field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// The text a field holds: up to its first zero byte, or all its bytes.
inline std::string_view field_text(std::span<const char> field) {
    const void* zero = std::memchr(field.data(), 0, field.size());
    return {field.data(),
            zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field.data())
                 : field.size()};
}

template <std::size_t N>
std::string_view field_text(const char (&field)[N]) {
    return field_text(std::span<const char>(field));
}

// Writes text into the field from its first byte: at most size-1 characters
// and one zero byte. The bytes behind the zero byte keep their contents.
inline void set_field_text(std::span<char> field, std::string_view text) {
    if (field.empty()) return;
    const std::size_t length = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), length);
    field[length] = '\0';
}

template <std::size_t N>
void set_field_text(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    set_field_text(std::span<char>(field), text);
}

// A zero-terminated copy of a field's text, for a "%s" argument.
template <std::size_t N>
struct FieldCString {
    char text[N + 1];
    const char* c_str() const { return text; }
};

template <std::size_t N>
FieldCString<N> field_cstr(const char (&field)[N]) {
    FieldCString<N> copy{};
    const std::string_view text = field_text(field);
    std::memcpy(copy.text, text.data(), text.size());
    return copy;
}
