#include "console/terminal_frame.h"

#include <algorithm>
#include <span>

namespace {

// A row's length up to its last cell that is not blank.
int text_length(std::span<const unsigned char> cells) {
    const auto text_end =
        std::find_if(cells.rbegin(), cells.rend(), [](unsigned char cell) { return cell != ' '; });
    return static_cast<int>(cells.rend() - text_end);
}

// The bytes of one update of the terminal, built whole to be written at
// once, and where they leave the terminal's cursor.
class Frame {
  public:
    // The cursor at (x, y), or (-1, -1) when it is not known.
    Frame(const TerminalDrawing& drawing, TerminalSize size, int x, int y)
        : drawing_(&drawing), size_(size), x_(x), y_(y) {}

    const std::string& bytes() const { return bytes_; }
    int x() const { return x_; }
    int y() const { return y_; }

    void clear_screen() {
        bytes_ += drawing_->clear;
        x_ = y_ = 0;
    }

    // Moves the cursor to (x, y) the cheapest way: over the cells of row
    // y on the way, after a carriage return and line feeds when the target
    // lies below, or by its address. The cells of row that the move writes
    // over must be what the terminal shows there.
    void move_to(int x, int y, std::span<const unsigned char> row) {
        if (x == x_ && y == y_) return;
        std::string best = drawing_->cursor_address(x, y);
        if (x_ >= 0 && y_ >= 0) {
            if (y == y_ && x > x_) best = std::min(best, glyphs(row, x_, x), shorter);
            if (!drawing_->line_down.empty() && (y > y_ || (y == y_ && x < x_))) {
                std::string down = x_ > 0 ? drawing_->carriage_return : std::string();
                for (int step = y_; step < y; ++step) down += drawing_->line_down;
                down += glyphs(row, 0, x);
                best = std::min(best, down, shorter);
            }
        }
        bytes_ += best;
        x_ = x;
        y_ = y;
    }

    // Cells from and to (exclusive) of row, from the cursor on.
    void print(std::span<const unsigned char> row, int from, int to) {
        for (int x = from; x < to; ++x) {
            // The bottom right cell of a terminal that wraps at once stays blank.
            if (drawing_->wraps_at_once && y_ == size_.rows - 1 && x_ == size_.columns - 1) return;
            bytes_ += drawing_->glyphs[row[static_cast<std::size_t>(x)]];
            if (++x_ == size_.columns && drawing_->wraps_at_once) {
                x_ = 0;
                ++y_;
            }  // otherwise at the last column the wrap waits for the next character
        }
    }

    void clear_to_end_of_row() { bytes_ += drawing_->clear_to_end_of_row; }

  private:
    static bool shorter(const std::string& a, const std::string& b) { return a.size() < b.size(); }

    std::string glyphs(std::span<const unsigned char> row, int from, int to) const {
        std::string text;
        for (int x = from; x < to; ++x) text += drawing_->glyphs[row[static_cast<std::size_t>(x)]];
        return text;
    }

    const TerminalDrawing* drawing_;
    TerminalSize size_;
    std::string bytes_;
    int x_;
    int y_;
};

// The update from the cells that the terminal shows to the model: the
// cells that changed, row by row (an unchanged stretch between two of them
// written over where that is shorter than a move), a clear to the end of a
// row that got shorter, and the cursor.
Frame changes(const Screen& model, int rows, std::span<const unsigned char> shown, Frame frame,
              const TerminalDrawing& drawing) {
    for (int y = 0; y < rows; ++y) {
        const auto now = model.row_cells(y);
        const auto before =
            shown.subspan(static_cast<std::size_t>(y) * Screen::columns, Screen::columns);
        const int length = text_length(now);
        const bool clear_tail =
            !drawing.clear_to_end_of_row.empty() && text_length(before) > length;
        for (int x = 0; x < (clear_tail ? length : Screen::columns); ++x) {
            if (now[static_cast<std::size_t>(x)] == before[static_cast<std::size_t>(x)]) continue;
            frame.move_to(x, y, now);
            frame.print(now, x, x + 1);
        }
        if (clear_tail) {
            frame.move_to(length, y, now);
            frame.clear_to_end_of_row();
        }
    }
    const int cursor_y = std::min(model.cursor_y(), rows - 1);
    frame.move_to(model.cursor_x(), cursor_y, model.row_cells(cursor_y));
    return frame;
}

// The terminal cleared and the model printed: its rows with their trailing
// blanks left off, and the cursor.
Frame whole_screen(const Screen& model, int rows, Frame frame) {
    frame.clear_screen();
    for (int y = 0; y < rows; ++y) {
        const auto row = model.row_cells(y);
        const int length = text_length(row);
        if (length == 0) continue;
        frame.move_to(0, y, row);
        frame.print(row, 0, length);
    }
    const int cursor_y = std::min(model.cursor_y(), rows - 1);
    frame.move_to(model.cursor_x(), cursor_y, model.row_cells(cursor_y));
    return frame;
}

}  // namespace

TerminalUpdate terminal_update(const TerminalDrawing& drawing, TerminalSize size,
                               const ShownScreen& shown, const Screen& model) {
    const int rows = std::min(model.rows(), size.rows);
    const Frame from_here(drawing, size, shown.cursor_x, shown.cursor_y);
    Frame update = whole_screen(model, rows, from_here);
    if (shown.cells.size() == static_cast<std::size_t>(rows) * Screen::columns) {
        Frame changed = changes(model, rows, shown.cells, from_here, drawing);
        if (changed.bytes().size() < update.bytes().size()) update = std::move(changed);
    }
    ShownScreen now{std::vector<unsigned char>(static_cast<std::size_t>(rows) * Screen::columns),
                    update.x(), update.y()};
    for (int y = 0; y < rows; ++y)
        std::ranges::copy(model.row_cells(y),
                          now.cells.begin() + static_cast<std::ptrdiff_t>(y) * Screen::columns);
    return {update.bytes(), std::move(now)};
}
