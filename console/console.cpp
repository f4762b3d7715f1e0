#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

void Console::put_cell(unsigned char byte) {
    screen_.put(byte);
}

namespace {

void put_all(Screen& screen, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) screen.put(static_cast<unsigned char>(text[i]));
}

}  // namespace

void Console::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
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
        // A conversion: substituted as cells, so an argument's bytes never
        // act as cursor movements.
        char number[32];
        const bool is_long = p[1] == 'l';
        const char conversion = is_long ? p[2] : p[1];
        if (conversion == '\0') break;
        p += is_long ? 2 : 1;
        switch (conversion) {
            case 's': {
                const char* text = va_arg(args, const char*);
                put_all(screen_, text, std::strlen(text));
                break;
            }
            case 'c':
                screen_.put(static_cast<unsigned char>(va_arg(args, int)));
                break;
            case 'd':
            case 'i':
                if (is_long)
                    std::snprintf(number, sizeof number, "%ld", va_arg(args, long));
                else
                    std::snprintf(number, sizeof number, "%d", va_arg(args, int));
                put_all(screen_, number, std::strlen(number));
                break;
            case 'u':
                if (is_long)
                    std::snprintf(number, sizeof number, "%lu", va_arg(args, unsigned long));
                else
                    std::snprintf(number, sizeof number, "%u", va_arg(args, unsigned));
                put_all(screen_, number, std::strlen(number));
                break;
            default:
                screen_.put(static_cast<unsigned char>(conversion));
                break;  // "%%"
        }
    }
    va_end(args);
}

Key Console::getch() {
    for (;;) {
        const ConsoleInput input = next_input();
        if (!input.is_paste) return input.key;
    }
}

Key Console::getche() {
    const Key key = getch();
    if (key >= 0 && key < key_first_special) screen_.put(static_cast<unsigned char>(key));
    return key;
}
