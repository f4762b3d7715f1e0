#include "bench/terminal_screen.h"

#include <vterm.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Bytes of a sequence made printable: controls as \xNN.
std::string printable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

TerminalScreen& owner(void* user) {
    return *static_cast<TerminalScreen*>(user);
}

int unknown_control(unsigned char control, void* user) {
    owner(user).note_unknown("control " + printable(std::string(1, static_cast<char>(control))));
    return 1;
}

int unknown_csi(const char* leader, const long arguments[], int count, const char* intermediates,
                char command, void* user) {
    // Window operations (the title pushed and popped) change nothing on the screen.
    if (command == 't' && !leader && !intermediates) return 1;
    std::string sequence = "ESC [";
    if (leader) sequence += leader;
    for (int i = 0; i < count; ++i) {
        if (i > 0) sequence += ';';
        const long value = CSI_ARG(arguments[i]);
        if (value != CSI_ARG_MISSING) sequence += std::to_string(value);
    }
    if (intermediates) sequence += intermediates;
    sequence += command;
    owner(user).note_unknown("csi " + printable(sequence));
    return 1;
}

// The two callbacks that the screen falls back on; OSC and DCS strings (a
// window title, say) never change what the screen shows. libvterm 0.2 gave
// the fallbacks a type of their own.
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
using Fallbacks = VTermStateFallbacks;
#else
using Fallbacks = VTermParserCallbacks;
#endif

const Fallbacks* unknown_sequence_callbacks() {
    static const Fallbacks callbacks = [] {
        Fallbacks set{};
        set.control = unknown_control;
        set.csi = unknown_csi;
        return set;
    }();
    return &callbacks;
}

// Answers to the program's queries (device attributes, cursor reports) are
// not sent back: the benchmark's programs ask none.
void drop_output(const char*, std::size_t, void*) {}

}  // namespace

TerminalScreen::TerminalScreen(int columns, int rows)
    : columns_(columns), rows_(rows), terminal_(vterm_new(rows, columns)) {
    if (!terminal_) throw std::runtime_error("libvterm cannot make a terminal");
    vterm_set_utf8(terminal_, 1);
    vterm_output_set_callback(terminal_, drop_output, nullptr);
    screen_ = vterm_obtain_screen(terminal_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_unrecognised_fallbacks(screen_, unknown_sequence_callbacks(), this);
    vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() {
    vterm_free(terminal_);
}

void TerminalScreen::feed(std::string_view bytes) {
    vterm_input_write(terminal_, bytes.data(), bytes.size());
}

int TerminalScreen::cursor_x() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return position.col;
}

int TerminalScreen::cursor_y() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return position.row;
}

std::string TerminalScreen::row_text(int y) const {
    // Each cell holds up to VTERM_MAX_CHARS_PER_CELL characters of up to 4
    // bytes in UTF-8.
    std::string text(static_cast<std::size_t>(columns_) * VTERM_MAX_CHARS_PER_CELL * 4, '\0');
    const VTermRect row{.start_row = y, .end_row = y + 1, .start_col = 0, .end_col = columns_};
    text.resize(vterm_screen_get_text(screen_, text.data(), text.size(), row));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool TerminalScreen::shows(std::string_view text) const {
    for (int y = 0; y < rows_; ++y)
        if (row_text(y).find(text) != std::string::npos) return true;
    return false;
}

std::string TerminalScreen::dump() const {
    std::string text;
    for (int y = 0; y < rows_; ++y) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d |", y + 1);
        text += number + row_text(y) + "\n";
    }
    return text;
}
