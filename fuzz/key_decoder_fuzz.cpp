// libFuzzer target: the key decoder on terminal bytes.
//
// Input: a mode byte, then the rest. Bit 0 of the mode byte: UTF-8 (1) or
// 8-bit characters (0). Bit 1: the rest is a program (1) or raw bytes (0).
// Bit 2: a keypad that never sends its ESC O forms, under a description
// that makes ESC O t F5 (1), or the application keypad (0).
//
// Raw bytes are fed whole and byte by byte, with expire() at the end. Both
// must give the same inputs; no character is empty or begins with ESC; a
// character is one byte in 8-bit mode and one whole UTF-8 character
// otherwise; no paste is longer than max_paste; while a sequence waits, it
// waits since the feed that brought an ESC, or (inside a control string)
// since the latest feed.
//
// A program is a list of tokens, each an opcode byte and its operands, that
// generate terminal bytes and what they must decode to: plain characters,
// control sequences built from the operands (CSI with any parameters,
// intermediates and final, SS3, Alt with a character, the Linux console's
// function keys, over-long sequences), pastes, the keypad, sequences left
// unfinished and followed by expire(), what terminals send unasked (mouse
// reports, focus events, control strings, which give nothing), rxvt's keys
// ending in $, and split points. Fed token by
// token, a plain character gives exactly itself, a sequence at most one key
// of 256 and up and never a character, and nothing waits after a whole
// token. Fed whole, at the split points, and byte by byte (expire() only
// where the program has it), the inputs must be the same.
//
// A violation traps.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

using Inputs = std::vector<TerminalInput>;
using Clock = KeyDecoder::Clock;

constexpr char esc = '\x1b';
constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";

void check(bool holds) {
    if (!holds) __builtin_trap();
}

Clock::time_point at(std::size_t tick) {
    return Clock::time_point{} + std::chrono::milliseconds(tick);
}

void drain(KeyDecoder& decoder, Inputs& inputs) {
    while (auto input = decoder.next()) inputs.push_back(std::move(*input));
}

std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

void check_input(const TerminalInput& input, bool utf8) {
    switch (input.kind) {
        case TerminalInput::Kind::character: {
            check(!input.text.empty() && input.text[0] != esc);
            const auto lead = static_cast<unsigned char>(input.text[0]);
            check(input.text.size() == (utf8 ? utf8_length(lead) : 1));
            for (std::size_t i = 1; i < input.text.size(); ++i)
                check((static_cast<unsigned char>(input.text[i]) & 0xC0) == 0x80);
            break;
        }
        case TerminalInput::Kind::key:
            check(input.text.empty() && input.key >= 0);
            break;
        case TerminalInput::Kind::paste:
            check(input.text.size() <= KeyDecoder::max_paste);
            break;
    }
}

struct Mode {
    bool utf8;
    bool application_keypad;
};

KeyDecoder decoder_for(Mode mode) {
    return KeyDecoder(mode.utf8, mode.application_keypad, {{"\x1bOt", key_function_1 + 4}});
}

void run_raw(std::string_view bytes, Mode mode) {
    const bool utf8 = mode.utf8;
    KeyDecoder whole = decoder_for(mode);
    whole.feed(bytes, at(0));
    whole.expire();
    check(!whole.waiting_since());
    Inputs whole_inputs;
    drain(whole, whole_inputs);
    for (const TerminalInput& input : whole_inputs) check_input(input, utf8);

    KeyDecoder bytewise = decoder_for(mode);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytewise.feed(bytes.substr(i, 1), at(i));
        if (const auto since = bytewise.waiting_since()) {
            const auto tick = static_cast<std::size_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(*since - at(0)).count());
            check(*since == at(tick) && tick <= i && (bytes[tick] == esc || tick == i));
        }
    }
    bytewise.expire();
    Inputs bytewise_inputs;
    drain(bytewise, bytewise_inputs);
    check(bytewise_inputs == whole_inputs);
}

// The operands of the program: zero once the input is used up, so that a
// token is always whole.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    unsigned char byte() {
        return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0;
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

enum class Expect {
    exactly,  // the inputs given, nothing else
    one_key,  // exactly one key, of 256 and up
    at_most_one_key,
};

struct Token {
    std::string bytes;
    bool expire = false;  // expire() after the bytes
    bool split = false;   // a feed boundary, no bytes
    Expect expect = Expect::exactly;
    Inputs inputs;
};

TerminalInput character(std::string text) {
    return {TerminalInput::Kind::character, 0, std::move(text)};
}
TerminalInput key(Key k) {
    return {TerminalInput::Kind::key, k, {}};
}

// One UTF-8 character of two to four bytes, never a surrogate.
std::string utf8_character(Reader& in) {
    const unsigned value = in.byte() | in.byte() << 8 | in.byte() << 16;
    char32_t code = 0;
    switch (value % 3) {
        case 0:
            code = 0x80 + (value >> 2) % (0x800 - 0x80);
            break;
        case 1:
            code = 0x800 + (value >> 2) % (0x10000 - 0x800 - 0x800);
            if (code >= 0xD800) code += 0x800;
            break;
        default:
            code = 0x10000 + (value >> 2) % 0x100000;
            break;
    }
    std::string text;
    const auto add = [&](unsigned bits) { text += static_cast<char>(bits); };
    if (code < 0x800) {
        add(0xC0 | code >> 6);
    } else if (code < 0x10000) {
        add(0xE0 | code >> 12);
        add(0x80 | (code >> 6 & 0x3F));
    } else {
        add(0xF0 | code >> 18);
        add(0x80 | (code >> 12 & 0x3F));
        add(0x80 | (code >> 6 & 0x3F));
    }
    add(0x80 | (code & 0x3F));
    return text;
}

// What the keypad types in application mode, by ESC O final.
struct KeypadKey {
    char final_byte;
    char typed;
};
constexpr std::array<KeypadKey, 18> keypad = {{{'p', '0'},
                                               {'q', '1'},
                                               {'r', '2'},
                                               {'s', '3'},
                                               {'t', '4'},
                                               {'u', '5'},
                                               {'v', '6'},
                                               {'w', '7'},
                                               {'x', '8'},
                                               {'y', '9'},
                                               {'j', '*'},
                                               {'k', '+'},
                                               {'l', ','},
                                               {'m', '-'},
                                               {'n', '.'},
                                               {'o', '/'},
                                               {'X', '='},
                                               {'M', '\r'}}};

// The bytes that end an SS3 as a key without a character: any byte of the
// grammar but a parameter and the keypad's (Tab and Space among them).
std::string ss3_key_finals() {
    std::string finals;
    for (int byte = 0x20; byte <= 0x7E; ++byte) {
        if (byte >= 0x30 && byte <= 0x3F) continue;
        if (byte == 'I' || byte == ' ') continue;
        bool typed = false;
        for (const KeypadKey& k : keypad) typed = typed || k.final_byte == byte;
        if (!typed) finals += static_cast<char>(byte);
    }
    return finals;
}

// A CSI or SS3's parameters: bytes 0x30 to 0x3F.
std::string parameters(Reader& in, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(0x30 + in.byte() % 16);
    return text;
}

Token csi(Reader& in) {
    const unsigned char flags = in.byte();
    Token token;
    token.expect = Expect::at_most_one_key;
    std::string body = parameters(in, in.byte() % 40);
    const std::size_t intermediates = in.byte() % 4;
    for (std::size_t i = 0; i < intermediates; ++i)
        body += static_cast<char>(0x20 + in.byte() % 16);
    // After an intermediate, malformed: dropped.
    if (flags & 2) body += parameters(in, 1);
    char final_byte = static_cast<char>(0x40 + in.byte() % 63);
    // A first parameter of 200 with ~ would begin a paste: made 1xx.
    std::size_t digits = 0;
    int value = 0;
    while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9' && value <= 200)
        value = value * 10 + (body[digits++] - '0');
    if (final_byte == '~' && value == 200 &&
        (digits == body.size() || body[digits] == ';' || body[digits] == ':'))
        body[0] = '1';
    if (body.empty() && final_byte == '[') final_byte = '~';  // ESC [ [ begins a Linux key
    if (body.empty() && final_byte == 'M') final_byte = 'N';  // ESC [ M begins a mouse report
    // $ straight after a number ends an rxvt key: made another intermediate.
    if (const std::size_t number_end = body.find_first_not_of("0123456789");
        number_end > 0 && number_end != std::string::npos && body[number_end] == '$')
        body[number_end] = '#';
    token.bytes = std::string(flags & 1 ? "\x1b\x1b[" : "\x1b[") + body + final_byte;
    return token;
}

Token ss3(Reader& in) {
    static const std::string finals = ss3_key_finals();
    const unsigned char flags = in.byte();
    Token token;
    token.expect = Expect::at_most_one_key;
    const std::string body = parameters(in, in.byte() % 40);
    token.bytes =
        std::string(flags & 1 ? "\x1b\x1bO" : "\x1bO") + body + finals[in.byte() % finals.size()];
    return token;
}

Token alt_character(Reader& in, bool utf8) {
    Token token;
    token.expect = Expect::one_key;
    const unsigned char choice = in.byte();
    if (utf8 && choice >= 0x80) {
        token.bytes = "\x1b" + utf8_character(in);
        token.inputs = {key(key_alt | key_other)};
        return token;
    }
    auto c = static_cast<unsigned char>(utf8 ? choice % 0x80 : choice);
    // ESC and these begin a sequence or a control string.
    if (std::string_view("\x1b[O]P_^X").find(static_cast<char>(c)) != std::string_view::npos)
        c = 'a';
    token.bytes = {esc, static_cast<char>(c)};
    token.inputs = {key(key_alt | (c < 0x80 ? c : key_other))};
    return token;
}

// What a terminal sends unasked: it gives nothing.
Token unasked(Reader& in) {
    Token token;
    const auto number = [&in] { return std::to_string(in.byte()); };
    switch (in.byte() % 5) {
        case 0: {  // X10 mouse report: any three bytes but ESC
            token.bytes = "\x1b[M";
            for (int i = 0; i < 3; ++i) {
                const unsigned char b = in.byte();
                token.bytes += static_cast<char>(b == esc ? 0x20 : b);
            }
            break;
        }
        case 1:  // SGR mouse press or release
            token.bytes =
                "\x1b[<" + number() + ";" + number() + ";" + number() + (in.byte() & 1 ? "M" : "m");
            break;
        case 2:  // urxvt mouse report
            token.bytes = "\x1b[" + number() + ";" + number() + ";" + number() + "M";
            break;
        case 3:
            token.bytes = in.byte() & 1 ? "\x1b[I" : "\x1b[O";
            break;
        default: {  // a control string up to ST, or BEL for an OSC
            const char kind = "]P_^X"[in.byte() % 5];
            token.bytes = std::string("\x1b") + kind;
            const std::size_t length = in.byte() % 64;
            for (std::size_t i = 0; i < length; ++i) {
                unsigned char b = in.byte();
                if (b == esc || (kind == ']' && b == 0x07)) b = 'x';
                token.bytes += static_cast<char>(b);
            }
            token.bytes += kind == ']' && in.byte() & 1 ? "\a" : "\x1b\\";
            break;
        }
    }
    return token;
}

// rxvt's Shift on a key of the ~ family: ESC [ n $.
Token rxvt_shifted(Reader& in) {
    Token token;
    token.expect = Expect::one_key;
    token.bytes = "\x1b[" + std::to_string(in.byte() % 30) + "$";
    return token;
}

Token paste(Reader& in) {
    const unsigned char size_choice = in.byte();
    std::size_t size = size_choice % 64;
    if (size_choice >= 0xF8) size = KeyDecoder::max_paste - 16 + in.byte() % 32;
    std::string text;
    const std::size_t own = std::min<std::size_t>(size, 256);
    for (std::size_t i = 0; i < own; ++i) {
        // ESC and '[' often, so that false end markers occur.
        const unsigned char b = in.byte();
        text += b % 8 == 0 ? esc : b % 8 == 1 ? '[' : static_cast<char>(b);
    }
    for (std::size_t i = own; i < size; ++i) text += text.empty() ? 'p' : text[i % own];
    // The first end marker ends the paste: none inside the text.
    for (std::size_t found; (found = text.find(paste_end)) != std::string::npos;)
        text[found + paste_end.size() - 1] = 'x';
    Token token;
    token.bytes = std::string(paste_start) + text + std::string(paste_end);
    token.inputs = {{TerminalInput::Kind::paste, 0, text.substr(0, KeyDecoder::max_paste)}};
    return token;
}

// A sequence left unfinished, then expire().
Token unfinished(Reader& in) {
    Token token;
    token.expire = true;
    switch (in.byte() % 11) {
        case 8:
            token.bytes = std::string("\x1b") + "]P_^X"[in.byte() % 5];
            token.inputs = {key(key_alt | static_cast<unsigned char>(token.bytes[1]))};
            break;
        case 9:
            token.bytes = "\x1b[M";  // PuTTY's SCO F1
            token.inputs = {key(key_other)};
            break;
        case 10:
            token.bytes = std::string("\x1b]") + static_cast<char>(0x20 + in.byte() % 0x5F);
            break;
        case 0:
            token.bytes = "\x1b";
            token.inputs = {key(key_escape)};
            break;
        case 1:
            token.bytes = "\x1b\x1b";
            token.inputs = {key(key_alt | key_escape)};
            break;
        case 2:
            token.bytes = "\x1b[";
            token.inputs = {key(key_alt | '[')};
            break;
        case 3:
            token.bytes = "\x1bO";
            token.inputs = {key(key_alt | 'O')};
            break;
        case 4:
            token.bytes = "\x1b\x1b[";
            token.inputs = {key(key_alt | '[')};
            break;
        case 5:
            token.bytes = "\x1b[" + parameters(in, 1 + in.byte() % 40);
            break;
        case 6:
            token.bytes = "\x1bO" + parameters(in, 1 + in.byte() % 40);
            break;
        default:
            token.bytes = "\x1b[[";
            break;
    }
    return token;
}

std::optional<Token> next_token(Reader& in, Mode mode) {
    const bool utf8 = mode.utf8;
    if (in.done()) return std::nullopt;
    const unsigned char op = in.byte();
    Token token;
    switch (op % 15) {
        case 13:
            return unasked(in);
        case 14:
            return rxvt_shifted(in);
        case 0:
        case 1: {  // printable ASCII
            const auto c = static_cast<char>(0x20 + in.byte() % 0x5F);
            token.bytes = std::string(1, c);
            token.inputs = {character(token.bytes)};
            return token;
        }
        case 2: {  // any other character but ESC
            std::string c;
            const unsigned char b = in.byte();
            if (utf8 && b >= 0x80)
                c = utf8_character(in);
            else
                c = std::string(1, static_cast<char>(b == esc ? 0 : b));
            token.bytes = c;
            token.inputs = {character(c)};
            return token;
        }
        case 3:
            return csi(in);
        case 4:
            return ss3(in);
        case 5: {
            const KeypadKey& k = keypad[in.byte() % keypad.size()];
            token.bytes = {esc, 'O', k.final_byte};
            if (mode.application_keypad)
                token.inputs = {character(std::string(1, k.typed))};
            else
                token.inputs = {key(k.final_byte == 't' ? key_function_1 + 4 : key_other)};
            return token;
        }
        case 6:
            return alt_character(in, utf8);
        case 7:
            return paste(in);
        case 8: {  // over 32 bytes: dropped whole
            std::string body = parameters(in, KeyDecoder::max_sequence - 1 + in.byte() % 40);
            if (in.byte() & 1) body += static_cast<char>(0x20 + in.byte() % 16);
            token.bytes = "\x1b[" + body + static_cast<char>(0x40 + in.byte() % 63);
            return token;
        }
        case 9: {
            const auto letter = static_cast<char>('A' + in.byte() % 5);
            token.bytes = std::string("\x1b[[") + letter;
            token.inputs = {key(key_function_1 + (letter - 'A'))};
            return token;
        }
        case 10:
            token.split = true;
            return token;
        case 11:
            return unfinished(in);
        default:  // expire() with nothing waiting
            token.expire = true;
            return token;
    }
}

void run_program(std::string_view program, Mode mode) {
    const bool utf8 = mode.utf8;
    Reader in(program);
    std::vector<Token> tokens;
    while (auto token = next_token(in, mode)) tokens.push_back(std::move(*token));

    // Token by token: what each one gives.
    KeyDecoder decoder = decoder_for(mode);
    Inputs expected;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        decoder.feed(token.bytes, at(i));
        if (token.expire) {
            if (!token.bytes.empty()) check(decoder.waiting_since() == at(i));
            decoder.expire();
        }
        check(!decoder.waiting_since());
        Inputs given;
        drain(decoder, given);
        for (const TerminalInput& input : given) check_input(input, utf8);
        switch (token.expect) {
            case Expect::exactly:
                check(given == token.inputs);
                break;
            case Expect::one_key:
            case Expect::at_most_one_key:
                check(given.size() <= 1);
                check(given.size() == 1 || token.expect == Expect::at_most_one_key);
                for (const TerminalInput& input : given)
                    check(input.kind == TerminalInput::Kind::key && input.key >= key_first_special);
                if (!token.inputs.empty()) check(given == token.inputs);
                break;
        }
        expected.insert(expected.end(), given.begin(), given.end());
    }

    // The same bytes fed whole between expire()s, at the split points, and
    // byte by byte.
    for (int way = 0; way < 3; ++way) {
        KeyDecoder other = decoder_for(mode);
        std::string pending;
        const auto flush = [&] {
            other.feed(pending);
            pending.clear();
        };
        for (const Token& token : tokens) {
            if (token.split && way == 1) flush();
            if (way == 2) {
                for (const char byte : token.bytes) other.feed(std::string_view(&byte, 1));
            } else {
                pending += token.bytes;
            }
            if (token.expire) {
                flush();
                other.expire();
            }
        }
        flush();
        Inputs given;
        drain(other, given);
        check(given == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Mode mode{(data[0] & 1) != 0, (data[0] & 4) == 0};
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 2)
        run_program(rest, mode);
    else
        run_raw(rest, mode);
    return 0;
}
