/*
 * Turns a stream of terminal output into a grid of characters and a cursor, one byte at a time.
 * feed() hands each byte to the handler of the current state_, so a control sequence may be split
 * between two calls. ground() prints or moves, escape() picks the kind of sequence, and csi()
 * gathers parameters until the final byte, on which execute_csi() acts through the helpers that
 * move, erase and scroll. cells_ is one row-major array, and indexing it relies on x_ and y_
 * staying on the screen, which move_to() ensures by clamping.
 */
#include "bench/terminal_emulator.h"

#include <algorithm>
#include <cstdio>

// The scrolling region starts as the whole screen: with 24 rows top_ is 0 and bottom_ is 23, both
// inclusive. Both sizes must be at least 1, since move_to() clamps to a range that must not be
// empty.
TerminalEmulator::TerminalEmulator(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns * rows), ' '),
      bottom_(rows - 1) {}

std::string TerminalEmulator::row_text(int y) const {
    std::string text(cells_.begin() + y * columns_, cells_.begin() + (y + 1) * columns_);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Looks at one row at a time, so text that runs on into the next row is not found, nor is text
// that ends in blanks which row_text() trims.
bool TerminalEmulator::shows(std::string_view text) const {
    for (int y = 0; y < rows_; ++y)
        if (row_text(y).find(text) != std::string::npos) return true;
    return false;
}

std::string TerminalEmulator::dump() const {
    std::string text;
    for (int y = 0; y < rows_; ++y) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d |", y + 1);
        text += number + row_text(y) + "\n";
    }
    return text;
}

void TerminalEmulator::feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (state_) {
            case State::ground:
                ground(byte);
                break;
            case State::escape:
                escape(byte);
                break;
            // The byte after the introducer is swallowed: in ESC ( B the B must not be printed.
            case State::escape_charset:
                state_ = State::ground;
                break;
            case State::csi:
                csi(byte);
                break;
            // The content of a string leaves no mark on the grid. BEL ends it, and so does ESC
            // with a backslash.
            case State::string:
                if (byte == 0x07) state_ = State::ground;
                if (byte == 0x1b) state_ = State::string_escape;
                break;
            case State::string_escape:
                state_ = byte == '\\' ? State::ground : State::string;
                break;
        }
    }
}

void TerminalEmulator::ground(unsigned char byte) {
    switch (byte) {
        case 0x1b:
            state_ = State::escape;
            sequence_ = "ESC ";
            return;
        case '\r':
            x_ = 0;
            wrap_pending_ = false;
            return;
        case '\n':
        case 0x0b:
        case 0x0c:
            line_feed();
            return;
        case '\b':
            if (x_ > 0) --x_;
            wrap_pending_ = false;
            return;
        case '\t':
            // Tab stops lie at every 8 columns: from x 10 the cursor goes to 16, and on 80 columns
            // it goes from 77 to 79, not 80.
            x_ = std::min(columns_ - 1, (x_ / 8 + 1) * 8);
            wrap_pending_ = false;
            return;
        default:
            break;
    }
    if (byte < 0x20 || byte == 0x7f) return;  // bell, shift in and out
    if (byte >= 0x80 && byte < 0xc0) return;  // the tail of a UTF-8 character
    // A UTF-8 lead byte stands for its whole character, so the two bytes C3 A9 fill one cell with
    // a question mark.
    print(byte >= 0xc0 ? '?' : static_cast<char>(byte));
}

void TerminalEmulator::escape(unsigned char byte) {
    sequence_ += static_cast<char>(byte);
    // Ground is the default outcome; the cases that expect more bytes override it.
    state_ = State::ground;
    switch (byte) {
        case '[':
            state_ = State::csi;
            private_marker_.clear();
            intermediates_.clear();
            // One zero is there from the start, so that back() is valid before the first digit and
            // a sequence without numbers gets the fallbacks.
            parameters_.assign(1, 0);
            return;
        case ']':
        case 'P':
        case '_':
        case '^':
        case 'X':
            state_ = State::string;
            return;
        case '(':
        case ')':
        case '*':
        case '+':
        case '#':
        case '%':
        case ' ':
            state_ = State::escape_charset;
            return;
        case '7':
            saved_x_ = x_;
            saved_y_ = y_;
            return;
        case '8':
            move_to(saved_x_, saved_y_);
            return;
        case 'D':
            line_feed();
            return;
        case 'E':
            x_ = 0;
            line_feed();
            return;
        case 'M':
            reverse_line_feed();
            return;
        case 'c':
            *this = TerminalEmulator(columns_, rows_);
            return;
        case '=':
        case '>':
        case 'H':
        case '\\':
            return;  // keypad modes, tab stop, string terminator
        default:
            unknown("escape");
    }
}

void TerminalEmulator::csi(unsigned char byte) {
    sequence_ += static_cast<char>(byte);
    if (byte == 0x1b) {
        unknown("interrupted");
        state_ = State::escape;
        sequence_ = "ESC ";
        return;
    }
    // Control characters act at once while the sequence goes on: ESC [ 2 CR C returns to column 0,
    // then moves 2 to the right.
    if (byte < 0x20) {
        ground(byte);
        return;
    }
    if (byte >= '0' && byte <= '9') {
        // The cap keeps a long run of digits from overflowing an int; the largest value before it
        // applies is 100009.
        parameters_.back() = std::min(parameters_.back() * 10 + (byte - '0'), 10000);
    } else if (byte == ';' || byte == ':') {
        parameters_.push_back(0);
    } else if (byte >= 0x3c && byte <= 0x3f) {
        private_marker_ += static_cast<char>(byte);
    } else if (byte >= 0x20 && byte <= 0x2f) {
        intermediates_ += static_cast<char>(byte);
    } else if (byte >= 0x40 && byte <= 0x7e) {
        state_ = State::ground;
        execute_csi(static_cast<char>(byte));
    }
}

int TerminalEmulator::parameter(std::size_t index, int fallback) const {
    return index < parameters_.size() && parameters_[index] > 0 ? parameters_[index] : fallback;
}

void TerminalEmulator::execute_csi(char final_byte) {
    if (!intermediates_.empty()) {
        if (intermediates_ != "!" || final_byte != 'p') unknown("csi");  // soft reset is harmless
        return;
    }
    if (private_marker_ == "?" && (final_byte == 'h' || final_byte == 'l')) {
        // One sequence can carry several modes: ESC [ ? 7 ; 25 h switches on both 7 and 25.
        for (const int mode : parameters_) set_mode(mode, final_byte == 'h');
        return;
    }
    if (!private_marker_.empty()) {
        unknown("csi");
        return;
    }
    // A count for some commands; for G and d a position counted from 1, hence the n - 1 there.
    const int n = parameter(0, 1);
    switch (final_byte) {
        case 'A':
            move_to(x_, y_ - n);
            break;
        case 'B':
        case 'e':
            move_to(x_, y_ + n);
            break;
        case 'C':
        case 'a':
            move_to(x_ + n, y_);
            break;
        case 'D':
            move_to(x_ - n, y_);
            break;
        case 'E':
            move_to(0, y_ + n);
            break;
        case 'F':
            move_to(0, y_ - n);
            break;
        case 'G':
        case '`':
            move_to(n - 1, y_);
            break;
        case 'd':
            move_to(x_, n - 1);
            break;
        case 'H':
        case 'f':
            // The row comes first and both count from 1: ESC [ 5 ; 10 H goes to x 9, y 4.
            move_to(parameter(1, 1) - 1, n - 1);
            break;
        case 'J':
            switch (parameter(0, 0)) {
                case 0:
                    erase(x_, y_, columns_ - 1, rows_ - 1);
                    break;
                case 1:
                    erase(0, 0, x_, y_);
                    break;
                default:
                    erase(0, 0, columns_ - 1, rows_ - 1);
                    break;
            }
            break;
        case 'K':
            switch (parameter(0, 0)) {
                case 0:
                    erase(x_, y_, columns_ - 1, y_);
                    break;
                case 1:
                    erase(0, y_, x_, y_);
                    break;
                default:
                    erase(0, y_, columns_ - 1, y_);
                    break;
            }
            break;
        case 'X':
            // Stops at the end of the row: on 80 columns, with x_ 70 and n 20, cells 70 to 79 are
            // blanked.
            erase(x_, y_, std::min(columns_ - 1, x_ + n - 1), y_);
            break;
        case '@': {
            auto row = cells_.begin() + y_ * columns_;
            const int count = std::min(n, columns_ - x_);
            // On 80 columns, with x_ 5 and n 3, cells 5 to 76 move to 8 to 79, and the old 77 to
            // 79 are lost. The copy runs backward because the ranges overlap towards the right.
            std::copy_backward(row + x_, row + columns_ - count, row + columns_);
            std::fill(row + x_, row + x_ + count, ' ');
            wrap_pending_ = false;
            break;
        }
        case 'P': {
            auto row = cells_.begin() + y_ * columns_;
            const int count = std::min(n, columns_ - x_);
            std::copy(row + x_ + count, row + columns_, row + x_);
            std::fill(row + columns_ - count, row + columns_, ' ');
            wrap_pending_ = false;
            break;
        }
        case 'L':
            // Outside the scrolling region the rows stay as they are; inside it only those from
            // the cursor down to bottom_ move.
            if (y_ >= top_ && y_ <= bottom_) scroll_down(y_, bottom_, n);
            x_ = 0;
            break;
        case 'M':
            if (y_ >= top_ && y_ <= bottom_) scroll_up(y_, bottom_, n);
            x_ = 0;
            break;
        case 'S':
            scroll_up(top_, bottom_, n);
            break;
        case 'T':
            // With more parameters xterm takes T as mouse highlight tracking, which must not
            // scroll the screen.
            if (parameters_.size() == 1) scroll_down(top_, bottom_, n);
            break;
        case 'r':
            // On 24 rows ESC [ 5 ; 20 r gives top_ 4 and bottom_ 19, and ESC [ r restores the full
            // screen. Clamping bottom_ to top_ or more keeps at least one row in the region.
            top_ = std::clamp(parameter(0, 1) - 1, 0, rows_ - 1);
            bottom_ = std::clamp(parameter(1, rows_) - 1, top_, rows_ - 1);
            move_to(0, 0);
            break;
        case 'b':
            for (int i = 0; i < n; ++i) print(last_printed_);
            break;
        case 's':
            saved_x_ = x_;
            saved_y_ = y_;
            break;
        case 'u':
            move_to(saved_x_, saved_y_);
            break;
        case 'h':
        case 'l':
            if (parameter(0, 0) == 4) insert_mode_ = final_byte == 'h';
            break;
        case 'm':  // colours and attributes: not part of the text
        case 't':  // window operations
        case 'n':  // reports
        case 'c':
        case 'g':  // tab stops
            break;
        default:
            unknown("csi");
    }
}

void TerminalEmulator::set_mode(int mode, bool on) {
    switch (mode) {
        case 7:
            autowrap_ = on;
            break;
        case 47:
        case 1047:
        case 1049:
            // Asking for the screen already shown must do nothing, since another swap would bring
            // back the wrong one.
            if (on == alternate_) break;
            if (mode == 1049 && on) {
                saved_x_ = x_;
                saved_y_ = y_;
            }
            // On entry the main screen goes to other_screen_, and cells_, empty the first time, is
            // then sized and blanked. On leaving, the swap alone brings the main screen back.
            std::swap(cells_, other_screen_);
            if (on) cells_.assign(static_cast<std::size_t>(columns_ * rows_), ' ');
            alternate_ = on;
            if (mode == 1049 && !on) move_to(saved_x_, saved_y_);
            break;
        case 6:
            unknown("origin mode");
            break;
        default:
            break;  // cursor keys, cursor visibility, mouse, bracketed paste
    }
}

void TerminalEmulator::print(char c) {
    // The wrap waits for the next character. On 80 columns the 80th one leaves x_ at 79, and only
    // the 81st moves to the next row, so a full last row does not scroll too early.
    if (wrap_pending_) {
        x_ = 0;
        line_feed();
    }
    if (insert_mode_) {
        auto row = cells_.begin() + y_ * columns_;
        std::copy_backward(row + x_, row + columns_ - 1, row + columns_);
    }
    cell(x_, y_) = c;
    last_printed_ = c;
    if (x_ == columns_ - 1)
        wrap_pending_ = autowrap_;
    else
        ++x_;
}

void TerminalEmulator::line_feed() {
    wrap_pending_ = false;
    // Only the bottom of the region scrolls. Below the region the cursor moves down freely and
    // stops at the last row.
    if (y_ == bottom_)
        scroll_up(top_, bottom_, 1);
    else if (y_ < rows_ - 1)
        ++y_;
}

void TerminalEmulator::reverse_line_feed() {
    wrap_pending_ = false;
    if (y_ == top_)
        scroll_down(top_, bottom_, 1);
    else if (y_ > 0)
        --y_;
}

void TerminalEmulator::scroll_up(int top, int bottom, int count) {
    // Capped at the height of the region, so a larger count just blanks it: rows 4 to 19 allow at
    // most 16.
    count = std::min(count, bottom - top + 1);
    auto first = cells_.begin() + top * columns_;
    auto end = cells_.begin() + (bottom + 1) * columns_;
    std::copy(first + count * columns_, end, first);
    std::fill(end - count * columns_, end, ' ');
}

void TerminalEmulator::scroll_down(int top, int bottom, int count) {
    count = std::min(count, bottom - top + 1);
    auto first = cells_.begin() + top * columns_;
    auto end = cells_.begin() + (bottom + 1) * columns_;
    // Rows move down onto rows not yet copied, hence the copy from the end; scroll_up() can copy
    // forward.
    std::copy_backward(first, end - count * columns_, end);
    std::fill(first, first + count * columns_, ' ');
}

void TerminalEmulator::erase(int from_x, int from_y, int to_x, int to_y) {
    const auto first = cells_.begin() + from_y * columns_ + from_x;
    // Both ends are inclusive, and the range runs through whole rows between them: on 80 columns,
    // x 10, y 3 to x 79, y 23 covers cells 250 to 1919.
    const auto last = cells_.begin() + to_y * columns_ + to_x + 1;
    if (first < last) std::fill(first, last, ' ');
    wrap_pending_ = false;
}

void TerminalEmulator::move_to(int x, int y) {
    x_ = std::clamp(x, 0, columns_ - 1);
    y_ = std::clamp(y, 0, rows_ - 1);
    wrap_pending_ = false;
}

void TerminalEmulator::unknown(std::string_view kind) {
    std::string printable;
    for (const char c : sequence_) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            printable += hex;
        } else {
            printable += c;
        }
    }
    // A set keeps one entry for a sequence however often it comes.
    unknown_.insert(std::string(kind) + " " + printable);
}
