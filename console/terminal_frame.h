// The bytes of one update of a terminal from the screen model, built from
// the terminal's capabilities as plain strings: whichever is shorter of the
// cells that changed and the screen cleared and printed whole. No terminal
// is touched here; the terminal console writes the bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/screen.h"

// What a terminal draws with, each capability as the bytes it sends.
struct TerminalDrawing {
    std::string glyphs[256];  // each byte of the model as the terminal shows it
    std::string clear;        // clears the screen and leaves the cursor at the top left
    // Moves the cursor to column x, row y (both from 0).
    std::function<std::string(int x, int y)> cursor_address;
    std::string clear_to_end_of_row;  // empty when the terminal has none
    std::string carriage_return;
    std::string line_down;  // empty when there is no line down or no carriage return
    // The cursor leaves a full row at once (automatic margins without the
    // VT100's delay): printing the bottom right cell would scroll.
    bool wraps_at_once = false;
};

struct TerminalSize {
    int columns;
    int rows;
};

// What the terminal shows: the model's cells row by row, and its cursor;
// no cells and (-1, -1) when they are not known, so that the next update
// paints the screen anew.
struct ShownScreen {
    std::vector<unsigned char> cells;
    int cursor_x = -1;
    int cursor_y = -1;
};

struct TerminalUpdate {
    std::string bytes;
    ShownScreen shown;  // what the terminal shows once it has the bytes
};

// The update that brings a terminal of the given size (at least the
// model's width) from what it shows to the model, as many of the model's
// rows as fit: whichever is shorter of the cells that changed and a clear
// and the whole screen. So no update sends more than clearing the terminal
// and printing the model, and one that changes nothing sends nothing.
TerminalUpdate terminal_update(const TerminalDrawing& drawing, TerminalSize size,
                               const ShownScreen& shown, const Screen& model);
