// The terminal's description from the terminfo database, read once at
// start: what the console draws with, the bytes that take the terminal over
// and give it back, and the keys that the description names. The only code
// that includes the terminfo library's header.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/terminal_frame.h"

struct TerminalDescription {
    std::string entry;  // the description in use
    // Set when it is not TERM's own: which one stands in, and why.
    std::optional<std::string> note;
    TerminalDrawing drawing;  // without the glyphs, which the locale gives
    // The terminal taken over: the alternate screen, the keypad's own
    // sequences where the terminal has them, and marked pastes.
    std::string enter;
    // Everything that enter switched on, switched off again, with the
    // attributes off and the cursor shown.
    std::string leave;
    // Rings the terminal's bell; empty when the description has none.
    std::string bell;
    // The keypad sends ESC O p and so on (the description can switch it so).
    bool application_keypad = false;
    std::vector<KeyDecoder::DescribedKey> keys;  // the keypad's ESC O forms it names
};

// The description of the terminal named by term (TERM; null when unset).
// Where a well-known terminal's own description is not installed, a close
// one that it follows stands in. Throws std::runtime_error with what is
// missing and what to do, when there is none, or when the description
// cannot clear the screen and move the cursor.
TerminalDescription read_terminal_description(const char* term, int output_fd);
// Frees the description that the last read loaded; the cursor addresses of
// its drawing are not to be asked for after this.
void release_terminal_description();
