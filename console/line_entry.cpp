#include "console/line_entry.h"

#include <algorithm>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool is_typed_character(Key key) {
    return key >= ' ' && key < key_first_special && key != key_delete_character;
}

// A line being typed, echoed on the screen from where the cursor stood when
// it began: the screen always shows the line as it is, and the cursor stands
// at its editing position.
class EchoedLine {
  public:
    EchoedLine(Screen& screen, std::size_t room) : screen_(screen), room_(room) {
        if (screen_.wrap_pending()) {
            // The prompt filled its row: the line begins on the next one.
            screen_.carriage_return();
            screen_.newline();
        }
        start_ = screen_.cursor_y() * Screen::columns + screen_.cursor_x();
        rows_gone_ = screen_.rows_gone();
    }

    const std::string& text() const { return text_; }

    void insert(std::string_view characters) {
        for (const char c : characters) {
            if (!is_typed_character(static_cast<unsigned char>(c))) continue;
            if (text_.size() >= room_) break;
            text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), c);
            ++cursor_;
        }
        show();
    }
    void erase(std::size_t from, std::size_t to) {
        text_.erase(from, to - from);
        cursor_ = from;
        show();
    }
    void erase_before() {
        if (cursor_ > 0) erase(cursor_ - 1, cursor_);
    }
    void erase_at() {
        if (cursor_ < text_.size()) erase(cursor_, cursor_ + 1);
    }
    void erase_to_start() { erase(0, cursor_); }
    void erase_to_end() { erase(cursor_, text_.size()); }
    void move(std::ptrdiff_t by) {
        const auto to = static_cast<std::ptrdiff_t>(cursor_) + by;
        cursor_ = static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(to, 0, static_cast<std::ptrdiff_t>(text_.size())));
        place_cursor();
    }
    void move_home() { move(-static_cast<std::ptrdiff_t>(cursor_)); }
    void move_end() { move(static_cast<std::ptrdiff_t>(text_.size() - cursor_)); }

    // The cursor to the start of the row below the line.
    void finish() {
        cursor_ = text_.size();
        place_cursor();
        screen_.newline();
    }

  private:
    // Writes the line over what was shown, blanking the cells that a longer
    // line used, then puts the cursor back at its place.
    void show() {
        follow_rows_gone();
        screen_.move_to(start_ % Screen::columns, start_ / Screen::columns);
        const std::size_t cells = std::max(text_.size(), shown_);
        for (std::size_t i = 0; i < cells; ++i)
            screen_.put(i < text_.size() ? static_cast<unsigned char>(text_[i]) : ' ');
        shown_ = text_.size();
        place_cursor();
    }

    // The line moves up with the rows that went off the top: those that a
    // line past the bottom row scrolled away, and those that a smaller
    // terminal took.
    void follow_rows_gone() {
        start_ -= static_cast<int>(screen_.rows_gone() - rows_gone_) * Screen::columns;
        rows_gone_ = screen_.rows_gone();
    }

    void place_cursor() {
        follow_rows_gone();
        const int at = start_ + static_cast<int>(cursor_);
        const int last_cell = screen_.rows() * Screen::columns - 1;
        const int clamped = std::clamp(at, 0, last_cell);
        screen_.move_to(clamped % Screen::columns, clamped / Screen::columns);
    }

    Screen& screen_;
    std::size_t room_;
    int start_;       // the first cell of the line, counted along the rows
    long rows_gone_;  // the screen's rows_gone() that start_ is counted at
    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t shown_ = 0;  // characters on the screen from start_ on
};

// The room for a typed number: the rest of the cursor's row.
std::size_t rest_of_row(const Screen& screen) {
    if (screen.wrap_pending()) return Screen::columns;
    return static_cast<std::size_t>(Screen::columns - screen.cursor_x());
}

// Reads lines until one that is not blank, or Escape.
std::optional<uint32_t> read_number(Console& console) {
    for (;;) {
        const auto line = read_line(console, rest_of_row(console.screen()));
        if (!line) return std::nullopt;
        const NumberLine number = parse_number_line(*line);
        if (!number.blank) return number.value;
    }
}

}  // namespace

std::optional<std::string> read_line(Console& console, std::size_t max_chars) {
    EchoedLine line(console.screen(), max_chars);
    for (;;) {
        const ConsoleInput input = console.read_input();
        if (input.is_paste) {
            line.insert(input.paste);
            continue;
        }
        switch (input.key) {
            case key_enter:
            case key_line_feed:
                line.finish();
                return line.text();
            case key_escape:
                line.finish();
                return std::nullopt;
            case key_backspace:
            case key_delete_character:
                line.erase_before();
                break;
            case key_delete:
            case ctrl('D'):
                line.erase_at();
                break;
            case key_left:
            case ctrl('B'):
                line.move(-1);
                break;
            case key_right:
            case ctrl('F'):
                line.move(1);
                break;
            case key_home:
            case ctrl('A'):
                line.move_home();
                break;
            case key_end:
            case ctrl('E'):
                line.move_end();
                break;
            case ctrl('U'):
                line.erase_to_start();
                break;
            case ctrl('K'):
                line.erase_to_end();
                break;
            default:
                // Other control keys and keys without a character type nothing.
                if (is_typed_character(input.key)) {
                    const char c = static_cast<char>(input.key);
                    line.insert(std::string_view(&c, 1));
                }
                break;
        }
    }
}

NumberLine parse_number_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return {true, std::nullopt};
    const bool negative = line[i] == '-';
    if (line[i] == '-' || line[i] == '+') ++i;
    if (i == line.size() || line[i] < '0' || line[i] > '9') return {false, std::nullopt};
    uint32_t value = 0;  // unsigned arithmetic wraps modulo 2^32
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(line[i] - '0');
    return {false, negative ? 0u - value : value};
}

std::optional<int16_t> number_entry_int16(Console& console) {
    const std::optional<uint32_t> value = read_number(console);
    if (!value) return std::nullopt;
    return static_cast<int16_t>(static_cast<uint16_t>(*value));
}

std::optional<uint32_t> number_entry_uint32(Console& console) {
    return read_number(console);
}
