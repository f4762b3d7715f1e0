// A faster parse of a JSON document for the import, by RapidJSON's reader,
// whose events go to a handler of the JSON library's SAX interface. It
// accepts no document that the JSON library refuses, and gives the same
// events for one that both accept; where it refuses one, or cannot tell,
// the caller parses the document again with the JSON library, which tells
// why or takes it.
#pragma once

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/utf8.h"

// Feeds sax with the events of input; false when RapidJSON refused the
// document or sax refused an event (the events so far are then to be
// discarded).
template <typename Sax>
bool quick_sax_parse(std::string_view input, Sax& sax) {
    // RapidJSON takes a zero byte for the end of its input; what the JSON
    // library makes of one depends on where it stands, so it decides.
    if (std::memchr(input.data(), 0, input.size())) return false;

    class Events {
      public:
        explicit Events(Sax& sax) : sax_(sax) {}
        bool Null() { return sax_.null(); }
        bool Bool(bool value) { return sax_.boolean(value); }
        // Numbers come as their text (RawNumber), which RapidJSON has
        // checked against the grammar: its own conversions are left alone,
        // since the fraction and exponent ones step outside the language's
        // rules on some inputs.
        bool Int(int) { return false; }
        bool Int64(std::int64_t) { return false; }
        bool Uint(unsigned) { return false; }
        bool Uint64(std::uint64_t) { return false; }
        bool Double(double) { return false; }
        // An integer, as the JSON library takes it: a negative one, -0
        // among them, is its signed integer, any other its unsigned one. A
        // number with a fraction or an exponent, or one too large for 64
        // bits, is left to the library.
        bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
            const char* end = text + length;
            if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) !=
                end)
                return false;
            if (*text == '-') {
                std::int64_t value = 0;
                const auto [stop, error] = std::from_chars(text, end, value);
                return error == std::errc() && stop == end && sax_.number_integer(value);
            }
            std::uint64_t value = 0;
            const auto [stop, error] = std::from_chars(text, end, value);
            return error == std::errc() && stop == end && sax_.number_unsigned(value);
        }
        bool String(const char* text, rapidjson::SizeType length, bool) {
            std::string value(text, length);
            return is_text(value) && sax_.string(value);
        }
        bool Key(const char* text, rapidjson::SizeType length, bool) {
            const std::string_view name(text, length);
            return is_text(name) && sax_.key(name);
        }
        bool StartObject() { return sax_.start_object(std::size_t(-1)); }
        bool EndObject(rapidjson::SizeType) { return sax_.end_object(); }
        bool StartArray() { return sax_.start_array(std::size_t(-1)); }
        bool EndArray(rapidjson::SizeType) { return sax_.end_array(); }

      private:
        // Whether a string's bytes are UTF-8, as the JSON library requires
        // of them; RapidJSON's own check is slower, and lets an escaped lone
        // surrogate (\uDC00) through as its three bytes.
        static bool is_text(std::string_view text) {
            return std::ranges::all_of(text, [](char c) { return (c & 0x80) == 0; }) ||
                   is_utf8(text);
        }
        Sax& sax_;
    };

    Events events(sax);
    rapidjson::MemoryStream stream(input.data(), input.size());
    rapidjson::Reader reader;
    constexpr unsigned flags =
        rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
    return !reader.Parse<flags>(stream, events).IsError();
}
