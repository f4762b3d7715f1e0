// A small emulation of the xterm subset that ncurses sends for
// TERM=xterm-256color: enough to know what the screen shows and where the
// cursor is after every redraw, so that the benchmark can tell when a screen
// is complete and what a full redraw of it would cost.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

class TerminalEmulator {
  public:
    TerminalEmulator(int columns, int rows);

    void feed(std::string_view bytes);

    int rows() const { return rows_; }
    // Counted from 0.
    int cursor_x() const { return x_; }
    int cursor_y() const { return y_; }
    // Row y (from 0), trailing blanks removed.
    std::string row_text(int y) const;
    bool shows(std::string_view text) const;
    // The whole screen, one row a line, for a report of what went wrong.
    std::string dump() const;

    // Control sequences that the emulation does not know, as printable text.
    const std::set<std::string>& unknown_sequences() const { return unknown_; }

  private:
    enum class State { ground, escape, escape_charset, csi, string, string_escape };

    void ground(unsigned char byte);
    void escape(unsigned char byte);
    void csi(unsigned char byte);
    void execute_csi(char final_byte);
    void set_mode(int mode, bool on);

    void print(char cell);
    void line_feed();
    void reverse_line_feed();
    void scroll_up(int top, int bottom, int count);
    void scroll_down(int top, int bottom, int count);
    void erase(int from_x, int from_y, int to_x, int to_y);  // inclusive, row-major
    void move_to(int x, int y);
    char& cell(int x, int y) { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
    // CSI parameter index; 0 or a missing one gives the fallback.
    int parameter(std::size_t index, int fallback) const;
    void unknown(std::string_view kind);

    int columns_;
    int rows_;
    std::vector<char> cells_;
    std::vector<char> other_screen_;  // the main screen while the alternate one is shown
    bool alternate_ = false;
    int x_ = 0;
    int y_ = 0;
    bool wrap_pending_ = false;
    bool autowrap_ = true;
    bool insert_mode_ = false;
    int top_ = 0;
    int bottom_;
    int saved_x_ = 0;
    int saved_y_ = 0;
    char last_printed_ = ' ';

    State state_ = State::ground;
    std::string sequence_;  // the control sequence being read, for unknown_
    std::string private_marker_;
    std::vector<int> parameters_;
    std::string intermediates_;
    std::set<std::string> unknown_;
};
