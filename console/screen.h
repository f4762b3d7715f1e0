// A model of a DOS text screen: 80 columns of byte cells, a cursor, deferred
// wrap at the last column and scrolling past the bottom row. It is the one
// source of truth for what is on the screen and where the cursor is.
#pragma once

#include <span>
#include <string>
#include <vector>

class Screen {
  public:
    static constexpr int columns = 80;

    explicit Screen(int rows);

    int rows() const { return rows_; }
    // The cursor, counted from 0. While a wrap is pending the cursor stays
    // in the last column.
    int cursor_x() const { return x_; }
    int cursor_y() const { return y_; }
    bool wrap_pending() const { return wrap_pending_; }

    unsigned char cell(int x, int y) const { return cells_[y * columns + x]; }
    // Row y (from 0) as its 80 cells.
    std::span<const unsigned char, columns> row_cells(int y) const {
        return std::span<const unsigned char, columns>(cells_.data() + y * columns, columns);
    }
    // Row y (from 0) as its 80 bytes, trailing blanks removed.
    std::string row_text(int y) const;

    void clear();
    void move_to(int x, int y);  // from 0; clamped to the screen
    void put(unsigned char byte);
    void newline();
    void carriage_return();
    // A new row count (a terminal resize): rows are kept from the top, but
    // never so that the cursor's row is cut off; the rows above it go
    // instead, as a terminal scrolls, and the cursor's row is the last.
    void resize(int rows);
    // How many rows have gone off the top (scrolled up, or by a resize)
    // since the screen was made: a position counted along the rows has moved
    // up by the difference between two readings.
    long rows_gone() const { return rows_gone_; }

  private:
    void scroll_up();

    int rows_;
    int x_ = 0;
    int y_ = 0;
    bool wrap_pending_ = false;
    long rows_gone_ = 0;
    std::vector<unsigned char> cells_;
};
