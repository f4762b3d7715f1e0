// The console that the programs draw on and read keys from. Output goes into
// a model of a DOS text screen (80 columns, the cursor, deferred wrap); a
// backend shows the model and supplies the keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/format.h"
#include "console/keys.h"
#include "console/screen.h"

// One read of the console: a key, or a text that the operator pasted (its
// characters as code page 437 bytes, without control characters).
struct ConsoleInput {
    Key key = 0;
    bool is_paste = false;
    std::string paste;
};

class Console {
  public:
    explicit Console(int rows) : screen_(rows) {}
    virtual ~Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    // Every cell blank, cursor at column 1, row 1.
    void clrscr();
    // How many times the screen was cleared: one per full redraw.
    int clears() const { return clears_; }
    // Columns and rows counted from 1.
    void gotoxy(int x, int y);
    int wherey() const;

    // printf over the model, with a format checked at compile time: "%s",
    // "%d", "%lu" and "%%". Only the format's own "\n" and "\r" move the
    // cursor; every byte that an argument supplies is written as a cell,
    // control bytes included.
    template <typename... Args>
    void printf(FormatFor<Args...> format, const Args&... args) {
        const FormatArgument list[sizeof...(Args) + 1] = {FormatArgument::of(args)...,
                                                          {Conversion::text}};
        print_formatted(format.text(), std::span(list, sizeof...(Args)));
    }

    // printf of a format of one value, the value of the format's conversion.
    void print_value(const ValueFormat& format, const FormatArgument& value) {
        print_formatted(format.text(), std::span(&value, 1));
    }

    // Waits for one key, without echo; a paste is ignored whole, so that
    // pasted text never runs as commands. Throws ConsoleClosed.
    Key getch();
    // As getch, and a character key is written at the cursor.
    Key getche();
    // Waits for one key or paste, for the entries that type pasted text.
    ConsoleInput read_input() { return next_input(); }
    // Rings the terminal's bell with the next update of the screen: a key
    // that was refused, as a typed character past a line's room.
    virtual void bell() = 0;
    // Shows the model now, without waiting for a key: for a message that
    // stays on the screen while the program waits for something else. A
    // console that shows the model at each key read only does nothing here.
    virtual void show_now() {}

  protected:
    // Shows the model (a real terminal brings itself up to date here), then
    // waits for the next key or paste. Throws ConsoleClosed.
    virtual ConsoleInput next_input() = 0;

  private:
    void print_formatted(const char* format, std::span<const FormatArgument> args);

    Screen screen_;
    int clears_ = 0;
};
