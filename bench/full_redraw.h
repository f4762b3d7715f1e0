// What a redraw that clears the screen and prints everything costs: the
// yardstick beside each figure of bytes sent.
#pragma once

#include <cstddef>

#include "bench/terminal_screen.h"

// The bytes of ESC [ H ESC [ 2 J, then every row down to the last one in
// use with its trailing blanks left off, rows joined by CR LF, and a cursor
// move to where the screen leaves the cursor if printing does not end there.
std::size_t full_redraw_bytes(const TerminalScreen& screen);
