#include "console/entry.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Erases the last echoed character, also across a wrap to the next row.
void erase_echoed(Screen& screen) {
    if (screen.wrap_pending() || screen.cursor_x() > 0) {
        screen.backspace();
        return;
    }
    if (screen.cursor_y() == 0) return;
    const int x = Screen::columns - 1;
    const int y = screen.cursor_y() - 1;
    screen.move_to(x, y);
    screen.put(' ');
    screen.move_to(x, y);
}

// The room for a typed number: the rest of the cursor's row.
std::size_t rest_of_row(const Screen& screen) {
    if (screen.wrap_pending()) return Screen::columns;
    return static_cast<std::size_t>(Screen::columns - screen.cursor_x());
}

// Reads lines until one that is not blank.
std::optional<uint32_t> read_number(Console& console) {
    for (;;) {
        const NumberLine line =
            parse_number_line(read_line(console, rest_of_row(console.screen())));
        if (!line.blank) return line.value;
    }
}

}  // namespace

std::string read_line(Console& console, std::size_t max_chars) {
    Screen& screen = console.screen();
    std::string line;
    for (;;) {
        const Key key = console.getch();
        if (key == key_enter || key == '\n') {
            screen.newline();
            return line;
        }
        if (key == key_backspace || key == 127) {
            if (!line.empty()) {
                line.pop_back();
                erase_echoed(screen);
            }
            continue;
        }
        if (key == key_ctrl_u) {
            for (; !line.empty(); line.pop_back()) erase_echoed(screen);
            continue;
        }
        // Control keys and keys without a character type nothing; a line at
        // its room refuses further characters.
        if (key < ' ' || key >= key_first_special || line.size() >= max_chars) continue;
        line.push_back(static_cast<char>(key));
        screen.put(static_cast<unsigned char>(key));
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
