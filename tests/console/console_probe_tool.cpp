// A small program on the terminal console for the end-to-end tests. Its
// screen holds a text with terminal controls in it, a row of control and
// upper-half bytes, the code of the last key and a counter; '+' steps the
// counter, 't' and 'n' run a text and a number entry, '!' aborts, 'q' quits.
// A closed console ends it with status 3 and a line on standard error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/line_entry.h"
#include "console/terminal_console.h"
#include "setup/text_entry.h"

namespace {

struct Probe {
    char text[10] = "Longsword";
    int16_t number = 0;
    int counter = 0;
    Key last_key = -1;
};

void draw(Console& console, const Probe& probe) {
    console.clrscr();
    console.printf("Console probe\n");
    console.printf("Name: %s|\n", "\x1b]0;owned\x07\x1b[2J");
    console.printf("Glyphs: %s|\n", "\x01\x07\x08\x09\x0a\x0d\x1b\x7f\x80\x82\xb0\xdb\xe1");
    console.printf("Counter: %d\n", probe.counter);
    console.printf("Last key: %d\n", probe.last_key);
    console.printf("Text: %s\n", field_cstr(probe.text).c_str());
    console.printf("Number: %d\n", probe.number);
    for (int field = 1; field <= 9; ++field)
        console.printf("<%d> Field number %d of the probe: %d\n", field, field, field * 111);
    console.printf("<R>eturn to Main Menu\n");
    console.printf("What do you want to do? ");
}

}  // namespace

int main() {
    if (const auto problem = terminal_problem()) {
        std::fprintf(stderr, "console_probe: %s\n", problem->c_str());
        return 2;
    }
    try {
        TerminalConsole console;
        Probe probe;
        for (;;) {
            draw(console, probe);
            probe.last_key = console.getch();
            switch (probe.last_key) {
                case '+':
                    ++probe.counter;
                    break;
                case 't':
                    console.printf("\n\nNew text: ");
                    text_entry(console, probe.text);
                    break;
                case 'n':
                    console.printf("\n\nNew number: ");
                    if (const auto value = number_entry(console);
                        value && value->within(INT16_MIN, INT16_MAX))
                        probe.number = static_cast<int16_t>(value->value);
                    break;
                case '!':
                    std::abort();
                case 'q':
                    return 0;
                default:
                    break;
            }
        }
    } catch (const ConsoleClosed& closed) {
        std::fprintf(stderr, "console_probe: closed (signal %d)\n", closed.signal);
        return 3;
    }
}
