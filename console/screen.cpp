/*
 * Keeps the screen as one row-major array of bytes, where cell (x, y) sits at y * 80 + x. Text
 * enters through put, which wraps lazily, and newline scrolls once the cursor is on the bottom
 * row. Every cursor movement drops a pending wrap.
 */
#include "console/screen.h"

#include <algorithm>

Screen::Screen(int rows) : rows_(rows), cells_(static_cast<std::size_t>(rows) * columns, ' ') {}

std::string Screen::row_text(int y) const {
    std::string text(cells_.begin() + y * columns, cells_.begin() + (y + 1) * columns);
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void Screen::clear() {
    std::fill(cells_.begin(), cells_.end(), ' ');
    x_ = y_ = 0;
    wrap_pending_ = false;
}

void Screen::move_to(int x, int y) {
    x_ = std::clamp(x, 0, columns - 1);
    y_ = std::clamp(y, 0, rows_ - 1);
    wrap_pending_ = false;
}

void Screen::put(unsigned char byte) {
    if (wrap_pending_) {
        carriage_return();
        newline();
    }
    // The 80th byte of a row leaves x_ at 79 with the wrap pending, so a full bottom row scrolls
    // only when another byte comes.
    cells_[y_ * columns + x_] = byte;
    if (x_ == columns - 1)
        wrap_pending_ = true;
    else
        ++x_;
}

void Screen::newline() {
    x_ = 0;
    wrap_pending_ = false;
    if (y_ == rows_ - 1)
        scroll_up();
    else
        ++y_;
}

void Screen::carriage_return() {
    x_ = 0;
    wrap_pending_ = false;
}

void Screen::resize(int rows) {
    // With the cursor at y 24, a resize to 20 rows drops 5 rows (400 cells) and leaves it at y 19.
    if (const int gone = y_ - (rows - 1); gone > 0) {
        cells_.erase(cells_.begin(), cells_.begin() + gone * columns);
        y_ -= gone;
        rows_gone_ += gone;
    }
    cells_.resize(static_cast<std::size_t>(rows) * columns, ' ');
    rows_ = rows;
}

void Screen::scroll_up() {
    std::copy(cells_.begin() + columns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - columns, cells_.end(), ' ');
    ++rows_gone_;
}
