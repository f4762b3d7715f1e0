// The key decoder: terminal bytes to whole keys, characters and pastes, in
// the byte forms that xterm, tmux, screen, the Linux console and a VT100
// send, fed whole, split, and with the wait for a sequence's rest over.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

// Feeds terminal bytes to a KeyDecoder and compares the inputs that next() returns with tables of
// expected ones. One table is for UTF-8 and one for one-byte characters; the parameterised suite
// runs their rows whole and then split, so the same list has to come out wherever the reads fall.
// Separate tests cover the control string cap, expire(), the keypad forms and the times from
// waiting_since(). A decoder keeps unfinished bytes between feeds, so table rows start on a new
// one and go through feed, sometimes expire, then drain. PrintTo makes the inputs of a failed
// comparison readable.
void PrintTo(const TerminalInput& input, std::ostream* os) {
    switch (input.kind) {
        case TerminalInput::Kind::character:
            *os << "character";
            break;
        case TerminalInput::Kind::key:
            *os << "key " << input.key;
            break;
        case TerminalInput::Kind::paste:
            *os << "paste";
            break;
    }
    // A key has no text to show. A character or paste is quoted even when its text is empty, so an
    // empty paste prints as paste "".
    if (input.kind != TerminalInput::Kind::key) {
        *os << " \"";
        for (const char c : input.text) {
            // Where char is signed, a byte such as 0xC3 is negative and would index before the
            // start of hex; as unsigned char it stays within 0 to 255.
            const auto byte = static_cast<unsigned char>(c);
            // DEL, 0x7F, falls outside the range and prints as \x7f. Backslashes and quotes print
            // as they are, so the output is for reading and can't be pasted back as a literal.
            if (byte >= 0x20 && byte < 0x7F) {
                *os << c;
            } else {
                // The high four bits pick the first digit and the low four the second: 0xC3 gives
                // hex[12] and hex[3], printed as \xc3.
                static constexpr char hex[] = "0123456789abcdef";
                *os << "\\x" << hex[byte >> 4] << hex[byte & 15];
            }
        }
        *os << '"';
    }
}

namespace {

using namespace std::string_literals;
using Inputs = std::vector<TerminalInput>;
using Clock = KeyDecoder::Clock;

// The text is one whole character: up to four bytes in the UTF-8 rows, one byte in the eight-bit
// rows. The key number stays 0.
TerminalInput chr(std::string text) {
    return {TerminalInput::Kind::character, 0, std::move(text)};
}
// Modifiers are OR-ed into the number by the caller, as in key_ctrl | key_left. The text stays
// empty.
TerminalInput key(Key k) {
    return {TerminalInput::Kind::key, k, {}};
}
// The text is what came between the two markers, without the markers themselves.
TerminalInput paste(std::string text) {
    return {TerminalInput::Kind::paste, 0, std::move(text)};
}
// Counts from 1, so fkey(5) is key_function_1 + 4. This holds only while the function keys have
// consecutive numbers.
Key fkey(int n) {
    return key_function_1 + n - 1;
}

// Takes inputs until next() has none left. Bytes of an unfinished sequence stay in the decoder, so
// a test can drain between two feeds and still have the second one complete the sequence.
Inputs drain(KeyDecoder& decoder) {
    Inputs inputs;
    while (auto input = decoder.next()) inputs.push_back(std::move(*input));
    return inputs;
}

// One row of a table: the bytes to feed and the inputs that must come out, in order. An empty part
// of the output, such as for a mouse report, is shown by following it with a plain character that
// must survive.
struct Case {
    const char* name;
    // Most rows build this from a literal, which would stop at a zero byte. A hex escape also
    // swallows the hex digits after it, which is why the Alt-1 row joins "1"s to \x1b instead of
    // writing them together.
    std::string bytes;
    // In xterm's forms the modifier parameter less one is a set of bits: Shift 1, Alt 2, Ctrl 4,
    // Meta 8. So 5 is Ctrl, 6 is 5 less... Ctrl with Shift, 8 is all three, and 9 is Meta, which
    // the rows expect as Alt.
    Inputs inputs;
};

// Objects at namespace scope are initialised in the order they are defined in a file. The tables
// below build their rows from these strings, so the strings must stay above them.
const std::string paste_start = "\x1b[200~";
const std::string paste_end = "\x1b[201~";
// Runs 100 bytes past the cap so that a paste of it has to be cut; its first max_paste bytes serve
// as the longest paste kept whole. In the false end marker row, max_paste - 2 bytes come first, so
// ESC and [ still fit and the 2 and x after them are lost.
const std::string long_text(KeyDecoder::max_paste + 100, 'p');

// Every row's bytes are whole: nothing waits for more when they are fed.
const Case utf8_cases[] = {
    // Characters.
    {"ASCII letters", "ab", {chr("a"), chr("b")}},
    {"control characters are characters",
     "\r\n\t\x7f\x01",
     {chr("\r"), chr("\n"), chr("\t"), chr("\x7f"), chr("\x01")}},
    {"two-byte UTF-8", "\xc3\xa9", {chr("\xc3\xa9")}},
    {"three-byte UTF-8", "\xe2\x82\xac", {chr("\xe2\x82\xac")}},
    {"four-byte UTF-8", "\xf0\x9f\x98\x80x", {chr("\xf0\x9f\x98\x80"), chr("x")}},
    {"stray continuation bytes are dropped", "a\x80\xbfz", {chr("a"), chr("z")}},
    {"bytes that begin no character are dropped", "\xc0\xc1\xf5\xffz", {chr("z")}},
    {"overlong forms, surrogates and code points past U+10FFFF are dropped",
     "\xe0\x80\x80\xed\xa0\x80\xf0\x80\x80\x80\xf4\x90\x80\x80z",
     {chr("z")}},
    {"the last code points before those limits are characters",
     "\xed\x9f\xbf\xf4\x8f\xbf\xbf",
     {chr("\xed\x9f\xbf"), chr("\xf4\x8f\xbf\xbf")}},
    {"a character broken off by ASCII", "\xc3(", {chr("(")}},
    {"a character broken off by a lead byte", "\xe2\x82\xc3\xa9", {chr("\xc3\xa9")}},
    {"a character broken off by ESC", "\xe2\x1b[A", {key(key_up)}},

    // xterm: normal cursor keys, PC-style function keys, modifiers.
    {"xterm arrows",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {key(key_up), key(key_down), key(key_right), key(key_left)}},
    {"xterm Home and End", "\x1b[H\x1b[F", {key(key_home), key(key_end)}},
    {"xterm Ctrl-Left", "\x1b[1;5D", {key(key_ctrl | key_left)}},
    {"xterm Shift-Up", "\x1b[1;2A", {key(key_shift | key_up)}},
    {"xterm Alt-Right", "\x1b[1;3C", {key(key_alt | key_right)}},
    {"xterm Ctrl-Shift-Down", "\x1b[1;6B", {key(key_ctrl | key_shift | key_down)}},
    {"xterm Shift-Alt-Ctrl-Home", "\x1b[1;8H", {key(key_shift | key_alt | key_ctrl | key_home)}},
    {"xterm Meta counts as Alt", "\x1b[1;9A", {key(key_alt | key_up)}},
    {"an empty first parameter", "\x1b[;5F", {key(key_ctrl | key_end)}},
    {"Insert, Delete, Page Up, Page Down",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {key(key_insert), key(key_delete), key(key_page_up), key(key_page_down)}},
    {"Shift-Delete", "\x1b[3;2~", {key(key_shift | key_delete)}},
    {"Ctrl-Page Up", "\x1b[5;5~", {key(key_ctrl | key_page_up)}},
    {"xterm F1-F4",
     "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {key(fkey(1)), key(fkey(2)), key(fkey(3)), key(fkey(4))}},
    {"Shift-F1", "\x1b[1;2P", {key(key_shift | fkey(1))}},
    {"Ctrl-F4", "\x1b[1;5S", {key(key_ctrl | fkey(4))}},
    {"F5-F12",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {key(fkey(5)), key(fkey(6)), key(fkey(7)), key(fkey(8)), key(fkey(9)), key(fkey(10)),
      key(fkey(11)), key(fkey(12))}},
    {"Ctrl-F5", "\x1b[15;5~", {key(key_ctrl | fkey(5))}},
    {"Shift-F12", "\x1b[24;2~", {key(key_shift | fkey(12))}},
    {"Shift-Tab", "\x1b[Z", {key(key_shift | key_tab)}},
    {"an old xterm's modifier after O",
     "\x1bO5A\x1bO2P",
     {key(key_ctrl | key_up), key(key_shift | fkey(1))}},
    {"xterm application cursor keys",
     "\x1bOA\x1bOD\x1bOH\x1bOF",
     {key(key_up), key(key_left), key(key_home), key(key_end)}},

    // tmux and screen: VT220 Home and End.
    {"tmux Home and End", "\x1b[1~\x1b[4~", {key(key_home), key(key_end)}},
    {"rxvt Home and End", "\x1b[7~\x1b[8~", {key(key_home), key(key_end)}},
    // The Linux console.
    {"Linux console F1-F5",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {key(fkey(1)), key(fkey(2)), key(fkey(3)), key(fkey(4)), key(fkey(5))}},
    {"Linux console F6", "\x1b[17~", {key(fkey(6))}},
    {"Linux console, another final", "\x1b[[Z", {key(key_other)}},
    // VT100.
    {"VT100 arrows", "\x1bOA\x1bOB\x1bOC", {key(key_up), key(key_down), key(key_right)}},
    {"VT100 PF1", "\x1bOP", {key(fkey(1))}},

    // The keypad in application mode types its characters.
    {"keypad digits", "\x1bOp\x1bOq\x1bOu\x1bOy", {chr("0"), chr("1"), chr("5"), chr("9")}},
    {"keypad operators",
     "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX",
     {chr("*"), chr("+"), chr(","), chr("-"), chr("."), chr("/"), chr("=")}},
    {"keypad Enter, Tab and Space", "\x1bOM\x1bOI\x1bO ", {chr("\r"), chr("\t"), chr(" ")}},
    {"Ctrl on a keypad key", "\x1bO5k", {key(key_ctrl | '+')}},

    // Alt: ESC and a character; ESC ESC puts Alt on a whole key.
    {"Alt-x", "\x1bx", {key(key_alt | 'x')}},
    {"Alt-X and Alt-1", "\x1bX\x1b" + "1"s, {key(key_alt | 'X'), key(key_alt | '1')}},
    {"Alt-Enter and Alt-Backspace",
     "\x1b\r\x1b\x7f",
     {key(key_alt | key_enter), key(key_alt | key_delete_character)}},
    {"Alt with a UTF-8 character", "\x1b\xc3\xa9", {key(key_alt | key_other)}},
    {"Alt-Up as ESC ESC [ A", "\x1b\x1b[A", {key(key_alt | key_up)}},
    {"Alt-F1 as ESC ESC O P", "\x1b\x1bOP", {key(key_alt | fkey(1))}},
    {"Alt-Delete as ESC ESC [ 3 ~", "\x1b\x1b[3~", {key(key_alt | key_delete)}},
    {"Alt on the Linux console's F2", "\x1b\x1b[[B", {key(key_alt | fkey(2))}},
    {"ESC ESC x", "\x1b\x1bx", {key(key_alt | 'x')}},
    {"three ESCs: Alt-Escape, then a new sequence",
     "\x1b\x1b\x1b[A",
     {key(key_alt | key_escape), key(key_up)}},

    // Sequences that name no key are one key each, never characters.
    {"modifyOtherKeys", "\x1b[27;5;13~", {key(key_other)}},
    {"a kitty key", "\x1b[97;5u", {key(key_other)}},
    {"an unknown ~ code", "\x1b[99~\x1b[~", {key(key_other), key(key_other)}},
    {"a cursor key with a count", "\x1b[2A", {key(key_other)}},
    {"a sequence with an intermediate", "\x1b[1 q", {key(key_other)}},
    {"an unknown SS3 final", "\x1bO~", {key(key_other)}},
    {"Alt on an unknown sequence", "\x1b\x1b[99~", {key(key_alt | key_other)}},
    {"subparameters are skipped", "\x1b[1:3;5A", {key(key_ctrl | key_up)}},
    {"a parameter after an intermediate is dropped", "\x1b[1!2~a", {chr("a")}},
    {"a paste end without a paste gives nothing", "\x1b[201~a", {chr("a")}},

    // rxvt: Shift ends in $, Ctrl in ^, Ctrl-Shift in @; arrows in lower case.
    {"rxvt Shift-Home, Shift-End, Shift-Delete, Shift-Insert, then a key",
     "\x1b[7$\x1b[8$\x1b[3$\x1b[2$a",
     {key(key_shift | key_home), key(key_shift | key_end), key(key_shift | key_delete),
      key(key_shift | key_insert), chr("a")}},
    {"rxvt Shift-F5, Ctrl-Delete, Ctrl-Shift-Page Up",
     "\x1b[15$\x1b[3^\x1b[5@",
     {key(key_shift | fkey(5)), key(key_ctrl | key_delete),
      key(key_ctrl | key_shift | key_page_up)}},
    {"rxvt $ on an unknown code", "\x1b[99$q", {key(key_other), chr("q")}},
    {"rxvt Shift and Ctrl arrows",
     "\x1b[a\x1b[d\x1bOb\x1bOc",
     {key(key_shift | key_up), key(key_shift | key_left), key(key_ctrl | key_down),
      key(key_ctrl | key_right)}},

    // What a terminal sends unasked gives nothing, and the key after it is
    // read as ever.
    {"an X10 mouse click at column 49", "\x1b[M Q%q", {chr("q")}},
    {"an X10 mouse report with high bytes", "\x1b[M#\xff\x80q", {chr("q")}},
    {"an SGR mouse press and release", "\x1b[<0;49;5M\x1b[<0;49;5mq", {chr("q")}},
    {"an urxvt mouse report", "\x1b[32;49;5Mq", {chr("q")}},
    {"focus in and out", "\x1b[I\x1b[Oq", {chr("q")}},
    {"device attributes answers", "\x1b[?1;2c\x1b[>41;354;0cq", {chr("q")}},
    {"a cursor position report", "\x1b[24;80Rq", {chr("q")}},
    {"a mode report and a window size report", "\x1b[?2004;1$y\x1b[8;24;80tq", {chr("q")}},
    {"a private sequence", "\x1b[>0uq", {chr("q")}},
    {"OSC 11 answer ended by ST", "\x1b]11;rgb:1c1c/1c1c/1c1c\x1b\\q", {chr("q")}},
    {"OSC 11 answer ended by BEL", "\x1b]11;rgb:1c1c/1c1c/1c1c\aq", {chr("q")}},
    {"OSC 52 clipboard answer", "\x1b]52;c;Y2xhc3M=\x1b\\q", {chr("q")}},
    {"DCS answer", "\x1bP1$r0;1m\x1b\\q", {chr("q")}},
    {"APC answer", "\x1b_Gi=1;OK\x1b\\q", {chr("q")}},
    {"PM and SOS strings", "\x1b^private\x1b\\\x1bXstart\x1b\\q", {chr("q")}},
    {"BEL does not end a DCS", "\x1bPa\ab\x1b\\q", {chr("q")}},
    {"control characters and UTF-8 inside a string",
     "\x1b]2;\r\n\t\xc3\xa9\x9c\x1b\\q",
     {chr("q")}},
    {"Alt on an OSC", "\x1b\x1b]0;x\aq", {chr("q")}},
    {"an ESC inside a string begins a new sequence",
     "\x1b]0;title\x1b[Aq",
     {key(key_up), chr("q")}},
    // Length: up to 32 bytes a sequence is a key; longer, it is dropped
    // whole, and the next bytes are keys again.
    {"a 32-byte sequence is read",
     "\x1b[" + std::string(26, '0') + "1;5D",
     {key(key_ctrl | key_left)}},
    {"a 33-byte sequence is dropped", "\x1b[" + std::string(27, '0') + "1;5Da", {chr("a")}},
    {"a 40-byte sequence is dropped whole",
     "\x1b[" + std::string(37, '1') + "Aab",
     {chr("a"), chr("b")}},
    {"a long sequence with intermediates is dropped",
     "\x1b[" + std::string(35, '2') + "  ~z",
     {chr("z")}},
    {"a long one and then a key", "\x1b[" + std::string(50, ';') + "~\x1b[A", {key(key_up)}},
    {"a long SS3 ends at any byte but a parameter",
     "\x1bO" + std::string(40, '5') + "!a",
     {chr("a")}},
    {"a long SS3 ends at a letter", "\x1bO" + std::string(40, '5') + "Ab", {chr("b")}},

    // A control byte or ESC breaks a sequence off; the byte counts anew.
    {"Enter inside a CSI", "\x1b[1;5\r", {chr("\r")}},
    {"ESC inside a CSI", "\x1b[1;\x1b[A", {key(key_up)}},
    {"DEL inside a CSI", "\x1b[12\x7f", {chr("\x7f")}},
    {"UTF-8 inside a CSI", "\x1b[1\xc3\xa9", {chr("\xc3\xa9")}},
    {"a tab inside an SS3", "\x1bO\t", {chr("\t")}},
    {"Enter inside a Linux function key", "\x1b[[\r", {chr("\r")}},
    {"a control byte inside a dropped long sequence",
     "\x1b[" + std::string(40, '1') + "\rA",
     {chr("\r"), chr("A")}},

    // Bracketed paste: one input, bytes as sent.
    {"a paste", paste_start + "hello\r\nworld\t" + paste_end, {paste("hello\r\nworld\t")}},
    {"an empty paste", paste_start + paste_end, {paste("")}},
    {"a paste keeps any bytes",
     paste_start + "\xc3\xa9\xff\x80" + paste_end,
     {paste("\xc3\xa9\xff\x80")}},
    {"ESC inside a paste is text",
     paste_start + "a\x1bx\x1b[A\x1b[20b\x1b[201" + paste_end,
     {paste("a\x1bx\x1b[A\x1b[20b\x1b[201")}},
    {"ESC just before the end marker", paste_start + "a\x1b\x1b" + paste_end, {paste("a\x1b\x1b")}},
    {"a start marker inside a paste is text",
     paste_start + paste_start + "x" + paste_end,
     {paste(paste_start + "x")}},
    {"the first end marker ends it",
     paste_start + "x" + paste_end + "y" + paste_end + "\x1b[Az",
     {paste("x"), chr("y"), key(key_up), chr("z")}},
    {"Alt on a paste start", "\x1b\x1b[200~q" + paste_end, {paste("q")}},
    {"a paste of the most kept",
     paste_start + long_text.substr(0, KeyDecoder::max_paste) + paste_end + "a",
     {paste(long_text.substr(0, KeyDecoder::max_paste)), chr("a")}},
    {"a longer paste is cut",
     paste_start + long_text + paste_end + "a",
     {paste(long_text.substr(0, KeyDecoder::max_paste)), chr("a")}},
    {"a cut in a false end marker",
     paste_start + long_text.substr(0, KeyDecoder::max_paste - 2) + "\x1b[2x" + paste_end,
     {paste(long_text.substr(0, KeyDecoder::max_paste - 2) + "\x1b[")}},
};

// utf8 = false: every byte is a character.
const Case eight_bit_cases[] = {
    {"high bytes are characters",
     "\x82\xc3\xa9\xff",
     {chr("\x82"), chr("\xc3"), chr("\xa9"), chr("\xff")}},
    {"Alt with a high byte", "\x1b\x82", {key(key_alt | key_other)}},
    {"keys as in UTF-8",
     "\x1b[1;5D\x1bOP\x1bx",
     {key(key_ctrl | key_left), key(fkey(1)), key(key_alt | 'x')}},
    {"a high byte breaks a sequence off", "\x1b[1\x9b", {chr("\x9b")}},
    {"a paste keeps its bytes", paste_start + "\x82\r" + paste_end, {paste("\x82\r")}},
    {"a mouse report and an OSC with high bytes give nothing",
     "\x1b[M \xe9\x9b\x1b]2;\x9b\x9c\x1b\\q",
     {chr("q")}},
};

// The parameter is the decoder's utf8 argument. It also picks the table, so the two can't get out
// of step.
class Decodes : public testing::TestWithParam<bool> {};

// The two arrays differ in length and so in type; copying them into vectors gives both one type to
// return. The vectors are built at the first call, from a running test, when the arrays are
// already initialised, and they live until the program ends, so the reference stays good.
const std::vector<Case>& cases_for(bool utf8) {
    static const std::vector<Case> utf8_rows(std::begin(utf8_cases), std::end(utf8_cases));
    static const std::vector<Case> eight_bit_rows(std::begin(eight_bit_cases),
                                                  std::end(eight_bit_cases));
    return utf8 ? utf8_rows : eight_bit_rows;
}

TEST_P(Decodes, WholeFeeds) {
    for (const Case& c : cases_for(GetParam())) {
        // A new decoder for each row keeps an unfinished sequence in one row from changing the
        // result of the next.
        KeyDecoder decoder(GetParam());
        // The length rows show the limit: ESC [ with 26 zeros and 1;5D is 2 + 26 + 4 = 32 bytes
        // and is still Ctrl-Left. One more zero makes 33, and just the letter after the sequence
        // comes out.
        decoder.feed(c.bytes);
        // EXPECT lets the remaining rows run after a failure, and the row's name tells which one
        // it was.
        EXPECT_EQ(drain(decoder), c.inputs) << c.name;
        // The comparison alone would miss a decoder that still holds a last sequence back, because
        // a held sequence adds no input.
        EXPECT_FALSE(decoder.waiting_since()) << c.name;
    }
}

// A sequence split across reads decodes as if it had come in one.
TEST_P(Decodes, SplitFeeds) {
    for (const Case& c : cases_for(GetParam())) {
        {
            // One byte at a time takes the decoder through each partial state of the row. For
            // \x1b[1;5D the first five bytes must give nothing and the D must give Ctrl-Left; an
            // input given out too early would stay in the list and fail the comparison.
            KeyDecoder decoder(GetParam());
            Inputs inputs;
            for (const char byte : c.bytes) {
                decoder.feed(std::string(1, byte));
                // The loop keeps the vector returned by drain alive until it ends, so moving out
                // of its elements is sound.
                for (auto& input : drain(decoder)) inputs.push_back(std::move(input));
            }
            EXPECT_EQ(inputs, c.inputs) << c.name << ", byte by byte";
        }
        // Cuts run from 1 to size - 1, so both parts hold at least one byte. A row of n bytes is
        // fed n - 1 times, which makes the time grow with the square of its length; the rows at
        // the paste cap cost the most.
        for (std::size_t at = 1; at < c.bytes.size(); ++at) {
            KeyDecoder decoder(GetParam());
            decoder.feed(std::string_view(c.bytes).substr(0, at));
            // Draining before the second feed takes what the first part completed, as a program
            // reading between two arrivals would. The order of the joined list must still match.
            Inputs inputs = drain(decoder);
            decoder.feed(std::string_view(c.bytes).substr(at));
            for (auto& input : drain(decoder)) inputs.push_back(std::move(input));
            // ASSERT ends the test at the first bad cut. With EXPECT, a long row that fails could
            // report once for nearly each of its bytes.
            ASSERT_EQ(inputs, c.inputs) << c.name << ", split at " << at;
        }
    }
}

// The lambda supplies the last part of the test names, as in KeyDecoder/Decodes.WholeFeeds/Utf8.
// GoogleTest needs these names to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(KeyDecoder, Decodes, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Utf8" : "EightBit"; });

// Control strings at the length cap, fed whole, byte by byte and split in
// the middle (splitting them at every point would take long for nothing).
TEST(KeyDecoder, AControlStringPastItsCapIsTakenToHaveLostItsEnd) {
    const Case cases[] = {
        {"a string of the most swallowed",
         "\x1bP" + std::string(KeyDecoder::max_control_string - 1, 'x') + "\x1b\\q",
         {chr("q")}},
        {"a longer string is taken to have lost its end",
         "\x1bP" + std::string(KeyDecoder::max_control_string, 'x') + "q",
         {chr("q")}},
    };
    for (const Case& c : cases) {
        // The cuts fall before everything, right after ESC P, in the middle, three bytes from the
        // end and just before q. In the first row the fourth cut parts the x's from ESC \. The
        // size_t braces give the list elements one type.
        for (const std::size_t at : {std::size_t{0}, std::size_t{2}, c.bytes.size() / 2,
                                     c.bytes.size() - 3, c.bytes.size() - 1}) {
            KeyDecoder decoder(true);
            // With at = 0 this feeds an empty view, which must leave the decoder as it was.
            decoder.feed(std::string_view(c.bytes).substr(0, at));
            Inputs inputs = drain(decoder);
            decoder.feed(std::string_view(c.bytes).substr(at));
            for (auto& input : drain(decoder)) inputs.push_back(std::move(input));
            EXPECT_EQ(inputs, c.inputs) << c.name << ", split at " << at;
        }
        KeyDecoder decoder(true);
        Inputs inputs;
        // Here the string's length has to be counted across feeds, since no single feed brings
        // more than one byte of it.
        for (const char byte : c.bytes) {
            decoder.feed(std::string(1, byte));
            for (auto& input : drain(decoder)) inputs.push_back(std::move(input));
        }
        EXPECT_EQ(inputs, c.inputs) << c.name << ", byte by byte";
    }
}

// What expire() makes of the held bytes depends on how far they got. ESC alone is Escape, and ESC
// with one opening byte such as [ or O is Alt with that character. Once parameters or string text
// have followed, the sequence is dropped. Pastes and partial UTF-8 characters are left to go on.
TEST(KeyDecoder, ExpireEndsTheWait) {
    const struct {
        const char* name;
        std::string before;  // fed, then expire()
        std::string after;   // fed after expire()
        // Holds the results of both feeds and of expire(), since the test drains once at the end.
        Inputs inputs;
    } cases[] = {
        {"a lone ESC is Escape", "\x1b", "[A", {key(key_escape), chr("["), chr("A")}},
        {"ESC ESC is Alt-Escape", "\x1b\x1b", "x", {key(key_alt | key_escape), chr("x")}},
        {"ESC [ alone is Alt-[", "\x1b[", "A", {key(key_alt | '['), chr("A")}},
        {"ESC O alone is Alt-O", "\x1bO", "P", {key(key_alt | 'O'), chr("P")}},
        {"ESC ] alone is Alt-]", "\x1b]", "0", {key(key_alt | ']'), chr("0")}},
        {"ESC P alone is Alt-P", "\x1bP", "1", {key(key_alt | 'P'), chr("1")}},
        {"ESC ESC _ is Alt-_", "\x1b\x1b_", "", {key(key_alt | '_')}},
        {"ESC [ M alone is a key: PuTTY's SCO F1",
         "\x1b[M",
         " Q",
         {key(key_other), chr(" "), chr("Q")}},
        {"an unfinished mouse report is dropped", "\x1b[M Q", "%q", {chr("%"), chr("q")}},
        {"an unfinished OSC is dropped", "\x1b]11;rgb:1c", "1c", {chr("1"), chr("c")}},
        {"an unfinished ST is dropped", "\x1b]11;rgb:1c\x1b", "\\q", {chr("\\"), chr("q")}},
        {"ESC ESC [ is Alt-[", "\x1b\x1b[", "", {key(key_alt | '[')}},
        {"an unfinished CSI is dropped", "\x1b[1;5", "D", {chr("D")}},
        {"an unfinished SS3 is dropped", "\x1bO5", "A", {chr("A")}},
        {"a long unfinished SS3 is dropped", "\x1bO" + std::string(40, '5'), "A", {chr("A")}},
        {"an unfinished Linux function key is dropped", "\x1b[[", "A", {chr("A")}},
        {"a long sequence being dropped", "\x1b[" + std::string(40, '1'), "A", {chr("A")}},
        {"characters before the ESC", "ab\x1b", "", {chr("a"), chr("b"), key(key_escape)}},
        {"nothing waits", "a", "b", {chr("a"), chr("b")}},
        {"a paste goes on", paste_start + "ab", "c" + paste_end, {paste("abc")}},
        {"a paste's end marker goes on", paste_start + "ab\x1b[20", "1~c", {paste("ab"), chr("c")}},
        {"a UTF-8 character goes on", "\xe2\x82", "\xac", {chr("\xe2\x82\xac")}},
    };
    for (const auto& c : cases) {
        KeyDecoder decoder(true);
        decoder.feed(c.before);
        // Nothing has been drained yet, so what expire() adds must queue behind inputs already
        // there: ab and ESC give a, b and then Escape.
        decoder.expire();
        // This holds for the rows that are still inside a paste or a UTF-8 character too, because
        // neither counts as a wait.
        EXPECT_FALSE(decoder.waiting_since()) << c.name;
        // The bytes after expire() show whether the old sequence is really gone. After \x1b[1;5 a
        // D must be the letter D; with the sequence still open it would be Ctrl-Left.
        decoder.feed(c.after);
        EXPECT_EQ(drain(decoder), c.inputs) << c.name;
    }
}

// Under a terminal whose keypad never sends ESC O p and so on, those forms
// are the keys its description gives them, or keys that name nothing; the
// cursor and function keys of ESC O are read as ever.
TEST(KeyDecoder, KeypadFormsWithoutAnApplicationKeypad) {
    // The third argument maps whole byte forms to keys. With the second argument false, a keypad
    // form missing from that map gives key_other; the decoders in the tables above, built without
    // these arguments, turn ESC O p into the character 0.
    KeyDecoder decoder(true, false, {{"\x1bOt", fkey(5)}, {"\x1bOu", fkey(6)}});
    // Seven sequences in one feed: t and u are in the map, p and M are not, A and P are the cursor
    // and function keys, and the last puts a second ESC before a mapped form, which must add Alt
    // to the mapped key.
    decoder.feed("\x1bOt\x1bOu\x1bOp\x1bOM\x1bOA\x1bOP\x1b\x1bOt");
    // The parentheses around the list keep the macro from taking the commas inside the braces as
    // separators between its own arguments.
    EXPECT_EQ(drain(decoder), (Inputs{key(fkey(5)), key(fkey(6)), key(key_other), key(key_other),
                                      key(key_up), key(fkey(1)), key(key_alt | fkey(5))}));
}

TEST(KeyDecoder, WaitsSinceTheFeedThatBroughtTheEscape) {
    // Times are made up by counting seconds from the clock's epoch, so the test neither sleeps nor
    // depends on how fast it runs.
    const auto at = [](int seconds) { return Clock::time_point{} + std::chrono::seconds(seconds); };
    KeyDecoder decoder(true);
    EXPECT_FALSE(decoder.waiting_since());
    decoder.feed("a", at(1));
    EXPECT_FALSE(decoder.waiting_since());

    // The x is complete and waits for nothing; the ESC behind it starts the wait, at the time
    // given to this feed.
    decoder.feed("x\x1b", at(2));
    EXPECT_EQ(decoder.waiting_since(), at(2));
    decoder.feed("\x1b", at(3));  // ESC ESC: the same sequence
    EXPECT_EQ(decoder.waiting_since(), at(2));
    decoder.feed("[1", at(4));
    // Later bytes of a key sequence don't move the start, so a sequence that trickles in is still
    // timed from its first ESC.
    EXPECT_EQ(decoder.waiting_since(), at(2));
    decoder.feed(";5", at(5));
    EXPECT_EQ(decoder.waiting_since(), at(2));
    // Completes ESC ESC [ 1 ; 5 D, fed in four parts: the 5 means Ctrl and the doubled ESC adds
    // Alt.
    decoder.feed("D", at(6));
    EXPECT_FALSE(decoder.waiting_since());
    // This is the first drain, so a and x have been queued since their feeds. Inputs ready to be
    // taken don't count as waiting.
    EXPECT_EQ(drain(decoder), (Inputs{chr("a"), chr("x"), key(key_alt | key_ctrl | key_left)}));

    // An ESC that breaks a sequence off starts a wait of its own.
    decoder.feed("\x1b[1", at(7));
    // The time moves from 7 to 8 because the older sequence is gone. It leaves no input behind:
    // after expire() the drain finds Escape and nothing else.
    decoder.feed("\x1b", at(8));
    EXPECT_EQ(decoder.waiting_since(), at(8));
    decoder.expire();
    EXPECT_FALSE(decoder.waiting_since());
    EXPECT_EQ(drain(decoder), Inputs{key(key_escape)});

    // A sequence being dropped for its length still waits for its end.
    decoder.feed("\x1b[" + std::string(40, '1'), at(9));
    // ESC [ and 40 digits are 42 bytes, over the 32 that a key may have. The decoder still has to
    // look for the final byte, or the ~ would come out as a character.
    EXPECT_EQ(decoder.waiting_since(), at(9));
    decoder.feed("~", at(10));
    EXPECT_FALSE(decoder.waiting_since());

    // A control string that keeps coming waits since its latest bytes.
    decoder.feed("\x1b]11;rgb:", at(20));
    EXPECT_EQ(decoder.waiting_since(), at(20));
    decoder.feed("1c1c", at(21));
    // Unlike a key sequence, whose wait keeps its first time, a control string moves its start
    // with each feed, so a long answer arriving slowly isn't cut short while it still flows.
    EXPECT_EQ(decoder.waiting_since(), at(21));
    // ESC may be the first half of the ending ESC \, and it counts as the string's latest byte as
    // well.
    decoder.feed("\x1b", at(22));
    EXPECT_EQ(decoder.waiting_since(), at(22));
    decoder.feed("\\", at(23));
    EXPECT_FALSE(decoder.waiting_since());

    // A paste and a UTF-8 character do not wait: their rest always comes.
    decoder.feed(paste_start + "abc\x1b[20", at(11));
    // The feed stops inside the end marker. The ESC there belongs to the paste, so it starts no
    // wait as a lone ESC would.
    EXPECT_FALSE(decoder.waiting_since());
    // The 1~ finishes the end marker, and the two bytes after it are the start of a three-byte
    // character that the next feed completes.
    decoder.feed("1~\xe2\x82", at(12));
    EXPECT_FALSE(decoder.waiting_since());
    decoder.feed("\xac", at(13));
    // Nothing was drained since the Escape above, so this also shows that the overlong sequence
    // and the control string gave no input.
    EXPECT_EQ(drain(decoder), (Inputs{paste("abc"), chr("\xe2\x82\xac")}));
}

}  // namespace
