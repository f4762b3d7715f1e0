// A faster parse of a JSON document for the import, by RapidJSON's reader,
// whose events go to a handler of the JSON library's SAX interface. It
// accepts no document that the JSON library refuses, and gives the same
// events for one that both accept; where it refuses one, or cannot tell,
// the caller parses the document again with the JSON library, which tells
// why or takes it.
#pragma once

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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
        // Negative integers, -0 among them, are the library's signed
        // integers; the others its unsigned ones.
        bool Int(int value) { return sax_.number_integer(value); }
        bool Int64(std::int64_t value) { return sax_.number_integer(value); }
        bool Uint(unsigned value) { return sax_.number_unsigned(value); }
        bool Uint64(std::uint64_t value) { return sax_.number_unsigned(value); }
        bool Double(double value) { return sax_.number_float(value, {}); }
        bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }  // not asked for
        bool String(const char* text, rapidjson::SizeType length, bool) {
            std::string value(text, length);
            return no_surrogate(value) && sax_.string(value);
        }
        bool Key(const char* text, rapidjson::SizeType length, bool) {
            std::string name(text, length);
            return no_surrogate(name) && sax_.key(name);
        }
        bool StartObject() { return sax_.start_object(std::size_t(-1)); }
        bool EndObject(rapidjson::SizeType) { return sax_.end_object(); }
        bool StartArray() { return sax_.start_array(std::size_t(-1)); }
        bool EndArray(rapidjson::SizeType) { return sax_.end_array(); }

      private:
        // RapidJSON validates the bytes of a string but writes an escaped
        // lone low surrogate (\uDC00) as its three bytes ED B0 80, which
        // the JSON library refuses; no valid text holds ED A0 to ED BF.
        static bool no_surrogate(std::string_view text) {
            for (std::size_t at = text.find('\xED'); at != std::string_view::npos;
                 at = text.find('\xED', at + 1))
                if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0xA0)
                    return false;
            return true;
        }
        Sax& sax_;
    };

    Events events(sax);
    rapidjson::MemoryStream stream(input.data(), input.size());
    rapidjson::Reader reader;
    constexpr unsigned flags = rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
    return !reader.Parse<flags>(stream, events).IsError();
}
