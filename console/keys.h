// Key codes as the console delivers them.
#pragma once

#include <stdexcept>

// A key: 0..255 for a character key (its code page 437 code), 256 and up for
// a key without a character (arrows, function keys, Alt with a character),
// which no key table maps.
using Key = int;

inline constexpr Key key_backspace = 8;
inline constexpr Key key_tab = 9;
inline constexpr Key key_line_feed = 10;
inline constexpr Key key_enter = 13;
inline constexpr Key key_escape = 27;
inline constexpr Key key_delete_character = 127;
inline constexpr Key key_first_special = 256;
inline constexpr Key key_up = 256;
inline constexpr Key key_down = 257;
inline constexpr Key key_left = 258;
inline constexpr Key key_right = 259;
inline constexpr Key key_home = 260;
inline constexpr Key key_end = 261;
inline constexpr Key key_insert = 262;
inline constexpr Key key_delete = 263;
inline constexpr Key key_page_up = 264;
inline constexpr Key key_page_down = 265;
inline constexpr Key key_function_1 = 270;  // F1; F2..F12 follow
inline constexpr Key key_other = 300;       // any other key without a character

// Modifiers, added to a key above: Shift-Up is key_shift | key_up, Alt-q
// (Escape then 'q') is key_alt | 'q'.
inline constexpr Key key_shift = 1 << 12;
inline constexpr Key key_alt = 1 << 13;
inline constexpr Key key_ctrl = 1 << 14;
inline constexpr Key key_modifiers = key_shift | key_alt | key_ctrl;

// The control key of a letter: ctrl('U') is 21.
constexpr Key ctrl(char letter) {
    return letter & 0x1F;
}

// Thrown by a key read when the console has gone away: end of input, or a
// hangup, interrupt or terminate signal; or when the operator quit from a
// screen that cannot ask anything (the request for a larger terminal). It
// unwinds every editor and entry back to the program's entry function,
// which saves and ends.
struct ConsoleClosed : std::runtime_error {
    int signal;  // 0 for end of input or a quit, else SIGHUP, SIGINT or SIGTERM
    bool quit = false;
    explicit ConsoleClosed(int signal_number)
        : std::runtime_error(signal_number ? "console closed by a signal" : "end of input"),
          signal(signal_number) {}

    // The operator's quit key where the program can show nothing.
    static ConsoleClosed quit_key() {
        ConsoleClosed closed(0);
        closed.quit = true;
        return closed;
    }
};
