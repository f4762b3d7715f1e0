/*
 * Builds the text of a plain redraw from the screen's rows and cursor, only to return its length.
 */
#include "bench/full_redraw.h"

#include <string>

std::size_t full_redraw_bytes(const TerminalScreen& screen) {
    std::string bytes = "\x1b[H\x1b[2J";
    // The search stops at the cursor row, so blank rows down to the cursor are counted too.
    int last_row = screen.cursor_y();
    for (int y = screen.rows() - 1; y > last_row; --y)
        if (!screen.row_text(y).empty()) {
            last_row = y;
            break;
        }
    for (int y = 0; y <= last_row; ++y) {
        std::string row = screen.row_text(y);
        // With "Name:" and the cursor in column 6, the row grows from 5 to 6 characters.
        if (y == screen.cursor_y() && row.size() < static_cast<std::size_t>(screen.cursor_x()))
            row.resize(static_cast<std::size_t>(screen.cursor_x()), ' ');
        bytes += row;
        if (y < last_row) bytes += "\r\n";
    }
    // Printing ends behind the last row; the cursor row was padded up to the cursor.
    const bool cursor_at_end =
        screen.cursor_y() == last_row &&
        screen.row_text(last_row).size() <= static_cast<std::size_t>(screen.cursor_x());
    // The escape sequence counts from 1: column 0 of row 4 becomes ESC [ 5 ; 1 H.
    if (!cursor_at_end)
        bytes += "\x1b[" + std::to_string(screen.cursor_y() + 1) + ";" +
                 std::to_string(screen.cursor_x() + 1) + "H";
    return bytes.size();
}
