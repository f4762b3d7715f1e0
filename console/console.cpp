/*
 * Turns printing and key reading into operations on the screen model, which the backend's
 * next_input shows before it waits. Callers count positions from 1 and the model from 0, so both
 * directions are converted here.
 */
#include "console/console.h"

#include <cstring>
#include <string>

void Console::clrscr() {
    screen_.clear();
    ++clears_;
}

void Console::gotoxy(int x, int y) {
    screen_.move_to(x - 1, y - 1);
}

int Console::wherey() const {
    return screen_.cursor_y() + 1;
}

namespace {

void put_all(Screen& screen, const char* text, std::size_t length) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast.
    for (std::size_t i = 0; i < length; ++i) screen.put(static_cast<unsigned char>(text[i]));
}

void put_all(Screen& screen, const std::string& text) {
    put_all(screen, text.data(), text.size());
}

}  // namespace

void Console::print_formatted(const char* format, std::span<const FormatArgument> args) {
    std::size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (*p == '\n') {
            screen_.newline();
            continue;
        }
        if (*p == '\r') {
            screen_.carriage_return();
            continue;
        }
        if (*p != '%') {
            screen_.put(static_cast<unsigned char>(*p));
            continue;
        }
        // A conversion (the format type has checked them all): substituted
        // as cells, so an argument's bytes never act as cursor movements.
        if (p[1] == '%') {
            screen_.put('%');
            ++p;
            continue;
        }
        // Leaves p on the conversion's last letter, which the loop's own ++p then passes: two
        // steps for %lu, one for %s or %d.
        p += p[1] == 'l' ? 2 : 1;
        // The index stays in range because the format's type matched conversions to arguments one
        // to one.
        const FormatArgument& arg = args[next++];
        switch (arg.conversion) {
            case Conversion::text:
                put_all(screen_, arg.text, std::strlen(arg.text));
                break;
            case Conversion::signed_number:
                put_all(screen_, std::to_string(arg.signed_number));
                break;
            case Conversion::unsigned_number:
                put_all(screen_, std::to_string(arg.unsigned_number));
                break;
        }
    }
}

Key Console::getch() {
    for (;;) {
        const ConsoleInput input = next_input();
        if (!input.is_paste) return input.key;
    }
}

Key Console::getche() {
    const Key key = getch();
    // Keys from key_first_special up stand for no character, so they are returned without an echo.
    if (key >= 0 && key < key_first_special) screen_.put(static_cast<unsigned char>(key));
    return key;
}
