#include "console/line_entry.h"

#include <algorithm>
#include <utility>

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

    // Inserts the characters at the cursor as far as the room takes them;
    // false when it refused some.
    bool insert(std::string_view characters) {
        bool all_taken = true;
        for (const char c : characters) {
            if (!is_typed_character(static_cast<unsigned char>(c))) continue;
            if (text_.size() >= room_) {
                all_taken = false;
                break;
            }
            text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), c);
            ++cursor_;
        }
        show();
        return all_taken;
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

}  // namespace

std::optional<std::string> read_line(Console& console, std::size_t max_chars) {
    EchoedLine line(console.screen(), max_chars);
    for (;;) {
        const ConsoleInput input = console.read_input();
        if (input.is_paste) {
            if (!line.insert(input.paste)) console.bell();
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
                    if (!line.insert(std::string_view(&c, 1))) console.bell();
                }
                break;
        }
    }
}

NumberLine parse_number_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return {true, std::nullopt};
    const std::size_t start = i;
    const bool negative = line[i] == '-';
    if (line[i] == '-' || line[i] == '+') ++i;
    const std::size_t first_digit = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == first_digit) return {false, std::nullopt};
    TypedNumber number{std::string(line.substr(start, i - start))};
    std::string_view digits = line.substr(first_digit, i - first_digit);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 10) {
        number.too_large = true;
        return {false, number};
    }
    for (const char c : digits) number.value = number.value * 10 + (c - '0');
    if (negative) number.value = -number.value;
    return {false, number};
}

std::optional<TypedNumber> number_entry(Console& console) {
    // Lines until one that is not blank, or Escape.
    for (;;) {
        const auto line = read_line(console, rest_of_row(console.screen()));
        if (!line) return std::nullopt;
        NumberLine number = parse_number_line(*line);
        if (!number.blank) return std::move(number.number);
    }
}
