// Turns the bytes that a terminal sends into whole keys. Control sequences
// are read by their grammar, not looked up in a list: ESC [ with parameter
// bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and one final byte
// (0x40-0x7E); ESC O with one byte (after optional parameters); ESC and one
// other character (Alt). A sequence that names no key known here is still
// one key, and a malformed or too long one is dropped whole, so none of its
// bytes is ever taken for a typed character. A bracketed paste (ESC [ 200 ~
// ... ESC [ 201 ~) is one input of its own; an end marker without a paste
// is dropped.
//
// What a terminal sends unasked gives nothing at all: control strings (OSC
// ESC ], DCS ESC P, APC ESC _, PM ESC ^ and SOS ESC X, up to ST, ESC \, or
// BEL for an OSC), mouse reports (X10 ESC [ M and three bytes, SGR ESC [ <
// ... M or m, urxvt ESC [ b ; x ; y M), focus events (ESC [ I, ESC [ O) and
// the answers to queries (private sequences such as ESC [ ? 1 ; 2 c, cursor
// position and window reports).
//
// The decoder does no input or output and reads no clock: the caller feeds
// it the bytes as they arrive and tells it when the wait for the rest of a
// sequence is over.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

struct TerminalInput {
    enum class Kind {
        character,  // text: the bytes of one typed character
        key,        // key: a key without a character, Escape, or Alt with a character
        paste,      // text: the pasted bytes, as the terminal sent them
    };
    Kind kind;
    Key key = 0;
    std::string text;

    friend bool operator==(const TerminalInput&, const TerminalInput&) = default;
};

class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;

    // Longest control sequence taken as a key; a longer one is dropped whole.
    static constexpr std::size_t max_sequence = 32;
    // Longest control string swallowed: past it, the string is taken to have
    // lost its end, and the bytes after it are keys again.
    static constexpr std::size_t max_control_string = 4096;
    // How much of one paste is kept; the rest of it is dropped.
    static constexpr std::size_t max_paste = 4096;

    // A key of the terminal's description, for the keypad's ESC O forms of a
    // terminal that never switches the keypad to them.
    struct DescribedKey {
        std::string bytes;
        Key key;
    };

    // utf8: a character of 0x80 and up is one UTF-8 sequence (an invalid one
    // is dropped); otherwise every byte is a character of its own.
    // application_keypad: the terminal's keypad sends ESC O p for 0 and so
    // on, which type the keypad's characters; otherwise those forms are the
    // described key of the same bytes, or a key that names nothing.
    explicit KeyDecoder(bool utf8, bool application_keypad = true,
                        std::vector<DescribedKey> described = {})
        : utf8_(utf8), application_keypad_(application_keypad), described_(std::move(described)) {}

    // Bytes that arrived at the time given.
    void feed(std::string_view bytes, Clock::time_point now = {});
    // The next whole input that the bytes fed so far hold.
    std::optional<TerminalInput> next();

    // While a sequence has begun and may go on: when its first byte arrived.
    // The caller waits for its rest until then plus its delay, and calls
    // expire() when none came.
    std::optional<Clock::time_point> waiting_since() const;
    // The wait is over: a lone Escape is the Escape key, ESC and '[', 'O' or
    // the letter that begins a control string alone is Alt with that letter,
    // ESC [ M alone is a key (PuTTY's SCO F1), and any other unfinished
    // sequence or string is dropped.
    void expire();

  private:
    enum class State {
        ground,
        utf8_tail,       // inside a UTF-8 character
        escape,          // after ESC (or ESC ESC)
        csi,             // after ESC [
        linux_function,  // after ESC [ [ (the Linux console's F1 to F5)
        ss3,             // after ESC O
        discard,         // a malformed or too long sequence, up to its final byte
        mouse,           // after ESC [ M: the three bytes of an X10 mouse report
        control_string,  // inside OSC, DCS, APC, PM or SOS
        string_escape,   // ESC inside a control string: ST, or a new sequence
        paste,           // inside a bracketed paste
    };

    void take(unsigned char byte);
    void take_in_ground(unsigned char byte);
    void start_utf8(unsigned char lead, bool after_escape);
    void take_in_utf8(unsigned char byte);
    void take_after_escape(unsigned char byte);
    void take_in_sequence(unsigned char byte);
    void take_in_mouse(unsigned char byte);
    void take_in_control_string(unsigned char byte);
    void take_after_string_escape(unsigned char byte);
    void finish_csi(unsigned char final_byte);
    void finish_ss3(unsigned char final_byte);
    void finish_rxvt_key(Key modifiers);
    void take_in_paste(unsigned char byte);
    void append_to_paste(std::string_view text);
    void emit_key(Key key);
    void emit_character(std::string text);
    // Back to plain characters, the sequence begun forgotten.
    void reset();

    bool utf8_;
    bool application_keypad_;
    std::vector<DescribedKey> described_;
    State state_ = State::ground;
    std::string sequence_;            // the bytes of the sequence or character begun
    bool utf8_after_escape_ = false;  // Alt with a character of several bytes
    bool alt_ = false;                // ESC ESC: Alt on what follows
    std::size_t end_matched_ = 0;     // bytes of the paste's end marker seen
    std::size_t counted_ = 0;         // bytes of a mouse report or control string
    bool string_ends_at_bell_ = false;
    Clock::time_point string_escape_since_{};
    std::string paste_;
    Clock::time_point now_{};
    Clock::time_point since_{};
    std::deque<TerminalInput> ready_;
};
