#include "console/key_decoder.h"

#include <array>
#include <vector>

#include "text/utf8.h"

namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char bell = 0x07;
constexpr std::size_t mouse_report_bytes = 3;  // button, column, row
constexpr std::string_view paste_end = "\x1b[201~";
constexpr int paste_start_code = 200;
constexpr int paste_end_code = 201;

bool is_parameter(unsigned char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
bool is_intermediate(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
bool is_final(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
// The letters after ESC that begin a control string: OSC, DCS, APC, PM, SOS.
bool begins_control_string(unsigned char byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}
// A parameter string that begins with < = > or ?: private, which only the
// terminal's reports and answers use.
bool is_private(std::string_view parameters) {
    return !parameters.empty() && parameters.front() >= '<' && parameters.front() <= '?';
}
bool is_number(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The numbers of a parameter string such as "1;5"; an empty one is absent
// (-1). Empty when the string is not plain numbers (a private sequence
// such as "?1;2").
std::optional<std::vector<int>> parse_parameters(std::string_view text) {
    std::vector<int> numbers;
    int number = -1;
    bool in_subparameter = false;
    for (const char c : text) {
        if (c == ';') {
            numbers.push_back(number);
            number = -1;
            in_subparameter = false;
        } else if (c == ':') {
            in_subparameter = true;  // kitty-style details of a key: not needed
        } else if (c >= '0' && c <= '9') {
            if (in_subparameter) continue;
            number = number < 0 ? c - '0' : std::min(number * 10 + (c - '0'), 100000);
        } else {
            return std::nullopt;
        }
    }
    if (!text.empty()) numbers.push_back(number);
    return numbers;
}

int parameter(const std::vector<int>& numbers, std::size_t index) {
    return index < numbers.size() ? numbers[index] : -1;
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
Key modifiers_of(int value) {
    if (value < 2 || value > 16) return 0;
    const int bits = value - 1;
    Key modifiers = 0;
    if (bits & 1) modifiers |= key_shift;
    if (bits & (2 | 8)) modifiers |= key_alt;
    if (bits & 4) modifiers |= key_ctrl;
    return modifiers;
}

// The key of a final letter shared by CSI and SS3: arrows, Home, End, F1-F4.
std::optional<Key> letter_key(unsigned char final_byte) {
    switch (final_byte) {
        case 'A':
            return key_up;
        case 'B':
            return key_down;
        case 'C':
            return key_right;
        case 'D':
            return key_left;
        case 'H':
            return key_home;
        case 'F':
            return key_end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return key_function_1 + (final_byte - 'P');
        default:
            return std::nullopt;
    }
}

// The key of CSI n ~, as VT220, xterm, the Linux console and rxvt number them.
Key tilde_key(int code) {
    switch (code) {
        case 1:
        case 7:
            return key_home;
        case 2:
            return key_insert;
        case 3:
            return key_delete;
        case 4:
        case 8:
            return key_end;
        case 5:
            return key_page_up;
        case 6:
            return key_page_down;
        default:
            break;
    }
    // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24.
    constexpr std::array<int, 12> function_codes = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (std::size_t i = 0; i < function_codes.size(); ++i)
        if (function_codes[i] == code) return key_function_1 + static_cast<Key>(i);
    return key_other;
}

// rxvt's arrows with a modifier: lower-case finals, after ESC [ with Shift
// and after ESC O with Ctrl.
std::optional<Key> rxvt_arrow(unsigned char final_byte) {
    if (final_byte >= 'a' && final_byte <= 'd') return letter_key(final_byte - 'a' + 'A');
    return std::nullopt;
}

// What the keypad types in application mode, after ESC O.
std::optional<char> keypad_character(unsigned char final_byte) {
    if (final_byte >= 'p' && final_byte <= 'y') return static_cast<char>('0' + (final_byte - 'p'));
    switch (final_byte) {
        case 'j':
            return '*';
        case 'k':
            return '+';
        case 'l':
            return ',';
        case 'm':
            return '-';
        case 'n':
            return '.';
        case 'o':
            return '/';
        case 'X':
            return '=';
        case 'M':
            return static_cast<char>(key_enter);
        case 'I':
            return static_cast<char>(key_tab);
        case ' ':
            return ' ';
        default:
            return std::nullopt;
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
    now_ = now;
    for (const char byte : bytes) take(static_cast<unsigned char>(byte));
}

std::optional<TerminalInput> KeyDecoder::next() {
    if (ready_.empty()) return std::nullopt;
    TerminalInput input = std::move(ready_.front());
    ready_.pop_front();
    return input;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::waiting_since() const {
    switch (state_) {
        case State::escape:
        case State::csi:
        case State::linux_function:
        case State::ss3:
        case State::discard:
        case State::mouse:
        case State::control_string:
        case State::string_escape:
            return since_;
        default:
            return std::nullopt;
    }
}

void KeyDecoder::expire() {
    const Key alt = alt_ ? key_alt : 0;
    switch (state_) {
        case State::escape:
            emit_key(alt | key_escape);
            break;
        case State::csi:
        case State::ss3:
            // ESC and the letter alone: Alt-[ or Alt-O.
            if (sequence_.back() == '[' || sequence_.back() == 'O')
                emit_key(key_alt | static_cast<unsigned char>(sequence_.back()));
            break;
        case State::mouse:
            if (counted_ == 0) emit_key(alt | key_other);  // PuTTY's SCO F1
            break;
        case State::control_string:
            if (counted_ == 0) emit_key(key_alt | static_cast<unsigned char>(sequence_.back()));
            break;
        default:
            break;  // nothing waits, or what waits is dropped
    }
    if (waiting_since()) reset();
}

void KeyDecoder::reset() {
    state_ = State::ground;
    sequence_.clear();
    alt_ = false;
}

void KeyDecoder::take(unsigned char byte) {
    switch (state_) {
        case State::ground:
            take_in_ground(byte);
            return;
        case State::utf8_tail:
            take_in_utf8(byte);
            return;
        case State::escape:
            take_after_escape(byte);
            return;
        case State::paste:
            take_in_paste(byte);
            return;
        case State::mouse:
            take_in_mouse(byte);
            return;
        case State::control_string:
            take_in_control_string(byte);
            return;
        case State::string_escape:
            take_after_string_escape(byte);
            return;
        default:
            take_in_sequence(byte);
            return;
    }
}

void KeyDecoder::take_in_ground(unsigned char byte) {
    if (byte == esc) {
        state_ = State::escape;
        sequence_.assign(1, static_cast<char>(byte));
        since_ = now_;
        return;
    }
    if (byte < 0x80 || !utf8_) {
        emit_character(std::string(1, static_cast<char>(byte)));
        return;
    }
    start_utf8(byte, false);
}

void KeyDecoder::start_utf8(unsigned char lead, bool after_escape) {
    // A lead byte alone is the beginning of a character that goes on.
    const char begun = static_cast<char>(lead);
    if (utf8_decode(std::string_view(&begun, 1)).error != Utf8Error::truncated)
        return;  // not a lead byte: dropped
    state_ = State::utf8_tail;
    sequence_.assign(1, begun);
    utf8_after_escape_ = after_escape;
}

void KeyDecoder::take_in_utf8(unsigned char byte) {
    sequence_.push_back(static_cast<char>(byte));
    const Utf8Error error = utf8_decode(sequence_).error;
    if (error == Utf8Error::truncated) return;  // more of the character to come
    if (error != Utf8Error::none) {
        // The character broke off at this byte: dropped, and the byte begins anew.
        reset();
        take(byte);
        return;
    }
    std::string character = std::move(sequence_);
    const bool alt = utf8_after_escape_ || alt_;
    reset();
    if (alt)
        emit_key(key_alt | key_other);
    else
        emit_character(std::move(character));
}

void KeyDecoder::take_after_escape(unsigned char byte) {
    const Key alt = alt_ ? key_alt : 0;
    if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::csi : State::ss3;
        sequence_.push_back(static_cast<char>(byte));
        return;
    }
    if (begins_control_string(byte)) {
        state_ = State::control_string;
        string_ends_at_bell_ = byte == ']';
        counted_ = 0;
        sequence_.push_back(static_cast<char>(byte));
        return;
    }
    if (byte == esc) {
        if (!alt_) {
            // ESC ESC: Alt on the key that follows (Alt-Up is ESC ESC [ A).
            alt_ = true;
            sequence_.push_back(static_cast<char>(byte));
            return;
        }
        emit_key(key_alt | key_escape);
        reset();
        take(byte);
        return;
    }
    if (byte < 0x80 || !utf8_) {
        reset();
        emit_key(key_alt | (byte < 0x80 ? static_cast<Key>(byte) : key_other) | alt);
        return;
    }
    reset();
    start_utf8(byte, true);
    if (state_ != State::utf8_tail) emit_key(key_alt | key_other);
}

void KeyDecoder::take_in_sequence(unsigned char byte) {
    const bool in_grammar = byte >= 0x20 && byte <= 0x7E;
    if (!in_grammar) {
        // A control or another ESC breaks the sequence off: what came of it
        // is dropped, and the byte begins anew.
        reset();
        take(byte);
        return;
    }
    if (state_ == State::discard) {
        if (is_final(byte)) reset();
        return;
    }
    if (sequence_.size() >= max_sequence) {
        // Too long: dropped up to its last byte. An SS3 ends at any byte but
        // a parameter, so it stays an SS3 that keeps no more bytes.
        if (state_ == State::ss3) {
            if (!is_parameter(byte)) reset();
        } else if (is_final(byte)) {
            reset();
        } else {
            state_ = State::discard;
        }
        return;
    }
    switch (state_) {
        case State::csi: {
            const std::string_view body =
                std::string_view(sequence_).substr(sequence_.find('[') + 1);
            const bool has_intermediate =
                !body.empty() && is_intermediate(static_cast<unsigned char>(body.back()));
            if (is_parameter(byte) && has_intermediate) {
                state_ = State::discard;  // a parameter after an intermediate: malformed
                return;
            }
            if (byte == '$' && is_number(body)) {
                finish_rxvt_key(key_shift);  // rxvt's Shift: ESC [ 3 $
                return;
            }
            if (is_final(byte)) {
                if (byte == '[' && body.empty()) {
                    state_ = State::linux_function;
                    sequence_.push_back(static_cast<char>(byte));
                    return;
                }
                finish_csi(byte);
                return;
            }
            sequence_.push_back(static_cast<char>(byte));
            return;
        }
        case State::ss3:
            if (is_parameter(byte)) {
                sequence_.push_back(static_cast<char>(byte));
                return;
            }
            finish_ss3(byte);
            return;
        case State::linux_function: {
            const Key alt = alt_ ? key_alt : 0;
            reset();
            if (is_final(byte))
                emit_key(alt |
                         (byte >= 'A' && byte <= 'E' ? key_function_1 + (byte - 'A') : key_other));
            else
                state_ = State::discard;
            return;
        }
        default:
            return;
    }
}

void KeyDecoder::take_in_mouse(unsigned char byte) {
    if (byte == esc) {
        // Not a report after all: ESC [ M was a key, and a new sequence begins.
        const Key alt = alt_ ? key_alt : 0;
        reset();
        emit_key(alt | key_other);
        take(byte);
        return;
    }
    if (++counted_ == mouse_report_bytes) reset();
}

void KeyDecoder::take_in_control_string(unsigned char byte) {
    since_ = now_;  // a string that keeps coming is waited for
    if (byte == esc) {
        state_ = State::string_escape;
        string_escape_since_ = now_;
        return;
    }
    if ((byte == bell && string_ends_at_bell_) || ++counted_ >= max_control_string) reset();
}

void KeyDecoder::take_after_string_escape(unsigned char byte) {
    const auto letter = static_cast<unsigned char>(sequence_.back());
    const bool empty = counted_ == 0;
    reset();
    if (byte == '\\') return;  // ST: the string's end
    // Another sequence begins: the string is dropped, and its ESC starts it.
    // A string broken off before its first byte was Alt with its letter.
    if (empty) emit_key(key_alt | letter);
    state_ = State::escape;
    sequence_.assign(1, static_cast<char>(esc));
    since_ = string_escape_since_;
    take_after_escape(byte);
}

void KeyDecoder::finish_rxvt_key(Key modifiers) {
    const std::string_view body = std::string_view(sequence_).substr(sequence_.find('[') + 1);
    const auto numbers = parse_parameters(body);
    const Key alt = alt_ ? key_alt : 0;
    reset();
    const Key key = tilde_key(parameter(*numbers, 0));
    emit_key(key == key_other ? alt | key_other : alt | modifiers | key);
}

void KeyDecoder::finish_csi(unsigned char final_byte) {
    // A copy: the sequence is reset before its keys are emitted.
    const std::string body = sequence_.substr(sequence_.find('[') + 1);
    const std::size_t intermediates_at = body.find_first_of(" !\"#$%&'()*+,-./");
    const std::string parameters = body.substr(0, intermediates_at);
    const bool has_intermediates = intermediates_at != std::string_view::npos;
    if (body.empty() && final_byte == 'M') {
        state_ = State::mouse;  // an X10 mouse report, or PuTTY's SCO F1
        counted_ = 0;
        return;
    }
    // rxvt's Ctrl and Ctrl-Shift: ESC [ 3 ^ and ESC [ 3 @.
    if ((final_byte == '^' || final_byte == '@') && is_number(body)) {
        finish_rxvt_key(final_byte == '^' ? key_ctrl : key_ctrl | key_shift);
        return;
    }
    const bool is_private_report = is_private(parameters);
    const Key alt = alt_ ? key_alt : 0;
    reset();

    if (is_private_report) return;  // SGR mouse, device attributes, mode reports
    const auto numbers = parse_parameters(parameters);
    if (!numbers || has_intermediates) {
        emit_key(alt | key_other);
        return;
    }
    const int first = parameter(*numbers, 0);
    if (body.empty() && (final_byte == 'I' || final_byte == 'O')) return;  // focus in, out
    if (final_byte == 'M' && numbers->size() == 3) return;                 // urxvt mouse
    if (final_byte == 'R' && numbers->size() == 2 && first > 1) return;    // cursor position
    if (final_byte == 't') return;                                         // window reports
    if (const auto arrow = rxvt_arrow(final_byte); arrow && body.empty()) {
        emit_key(alt | key_shift | *arrow);
        return;
    }
    const Key modifiers = alt | modifiers_of(parameter(*numbers, 1));
    if (final_byte == '~') {
        if (first == paste_start_code) {
            state_ = State::paste;
            paste_.clear();
            end_matched_ = 0;
            return;
        }
        if (first == paste_end_code) return;  // an end marker without a paste: nothing
        const Key key = tilde_key(first);
        emit_key(key == key_other ? alt | key_other : modifiers | key);
        return;
    }
    if (const auto key = letter_key(final_byte); key && first <= 1) {
        emit_key(modifiers | *key);
        return;
    }
    if (final_byte == 'Z' && first <= 1) {
        emit_key(modifiers | key_shift | key_tab);
        return;
    }
    emit_key(alt | key_other);
}

void KeyDecoder::finish_ss3(unsigned char final_byte) {
    const std::string parameters = sequence_.substr(sequence_.find('O') + 1);
    const Key alt = alt_ ? key_alt : 0;
    reset();
    // Old xterms put the modifier straight after the O: ESC O 5 A.
    const auto numbers = parse_parameters(parameters);
    const Key modifiers = alt | (numbers && !numbers->empty() ? modifiers_of(numbers->back()) : 0);
    if (const auto key = letter_key(final_byte)) {
        emit_key(modifiers | *key);
        return;
    }
    if (const auto arrow = rxvt_arrow(final_byte)) {
        emit_key(modifiers | key_ctrl | *arrow);
        return;
    }
    if (!application_keypad_ && keypad_character(final_byte)) {
        // The keypad never sends these here: they are what the terminal's
        // description makes of them, if anything.
        const std::string form = "\x1bO" + parameters + static_cast<char>(final_byte);
        for (const DescribedKey& described : described_) {
            if (described.bytes == form) {
                emit_key(alt | described.key);
                return;
            }
        }
        emit_key(alt | key_other);
        return;
    }
    if (const auto character = keypad_character(final_byte)) {
        if (modifiers & (key_alt | key_ctrl))
            emit_key(modifiers | static_cast<unsigned char>(*character));
        else
            emit_character(std::string(1, *character));
        return;
    }
    emit_key(alt | key_other);
}

void KeyDecoder::take_in_paste(unsigned char byte) {
    if (byte == static_cast<unsigned char>(paste_end[end_matched_])) {
        if (++end_matched_ < paste_end.size()) return;
        state_ = State::ground;
        ready_.push_back({TerminalInput::Kind::paste, 0, std::move(paste_)});
        paste_.clear();
        end_matched_ = 0;
        return;
    }
    // What looked like the start of the end marker was text after all.
    append_to_paste(paste_end.substr(0, end_matched_));
    end_matched_ = 0;
    if (byte == esc)
        end_matched_ = 1;
    else
        append_to_paste(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void KeyDecoder::append_to_paste(std::string_view text) {
    const std::size_t room = max_paste - paste_.size();
    paste_.append(text.substr(0, room));
}

void KeyDecoder::emit_key(Key key) {
    ready_.push_back({TerminalInput::Kind::key, key, {}});
}

void KeyDecoder::emit_character(std::string text) {
    ready_.push_back({TerminalInput::Kind::character, 0, std::move(text)});
}
