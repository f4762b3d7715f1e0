// What a terminal of the benchmark shows: libvterm is fed the bytes that the
// program writes and keeps the screen and the cursor, as xterm would, so
// that the benchmark can tell when a screen is complete and what a full
// redraw of it would cost.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

struct VTerm;
struct VTermScreen;

class TerminalScreen {
  public:
    TerminalScreen(int columns, int rows);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    void feed(std::string_view bytes);

    int rows() const { return rows_; }
    // Counted from 0.
    int cursor_x() const;
    int cursor_y() const;
    // Row y (from 0) in UTF-8, trailing blanks removed.
    std::string row_text(int y) const;
    bool shows(std::string_view text) const;
    // The whole screen, one row a line, for a report of what went wrong.
    std::string dump() const;

    // Controls and control sequences that libvterm does not act on, as
    // printable text.
    const std::set<std::string>& unknown_sequences() const { return unknown_; }
    void note_unknown(std::string sequence) { unknown_.insert(std::move(sequence)); }

  private:
    int columns_;
    int rows_;
    VTerm* terminal_;
    VTermScreen* screen_;
    std::set<std::string> unknown_;
};
