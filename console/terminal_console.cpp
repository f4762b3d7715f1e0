#include "console/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string_view>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/terminal_frame.h"

namespace {

constexpr int min_columns = Screen::columns;
constexpr int min_rows = 24;
constexpr int default_escape_delay_ms = 25;
// Bracketed paste: the terminal marks pasted text, so it never runs as keys.
constexpr char paste_mode_on[] = "\x1b[?2004h";
constexpr char paste_mode_off[] = "\x1b[?2004l";

// What the signal handlers need: only plain data, set up before the
// handlers are installed.
volatile sig_atomic_t closing_signal = 0;
volatile sig_atomic_t resized = 0;
int signal_pipe[2] = {-1, -1};
int terminal_in = -1;
int terminal_out = -1;
struct termios saved_termios;
char reset_sequence[256];
std::size_t reset_length = 0;

constexpr int closing_signals[] = {SIGHUP, SIGTERM};
constexpr int resize_signals[] = {SIGWINCH};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction previous_closing[std::size(closing_signals)];
struct sigaction previous_resize[std::size(resize_signals)];
struct sigaction previous_crash[std::size(crash_signals)];

void wake_key_wait(int signal_number) {
    const int saved_errno = errno;
    const char byte = static_cast<char>(signal_number);
    [[maybe_unused]] const ssize_t written = write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

// A hangup or terminate signal: remembered, and the key wait woken up.
void on_closing_signal(int signal_number) {
    closing_signal = signal_number;
    wake_key_wait(signal_number);
}

// The terminal's size changed: the key wait wakes up and follows it.
void on_resize_signal(int signal_number) {
    resized = 1;
    wake_key_wait(signal_number);
}

// A crash: the terminal goes back to how it was, then the signal takes its
// former course (the default ends the program by the same signal).
void on_crash_signal(int signal_number) {
    tcsetattr(terminal_in, TCSANOW, &saved_termios);
    [[maybe_unused]] const ssize_t written = write(terminal_out, reset_sequence, reset_length);
    for (std::size_t i = 0; i < std::size(crash_signals); ++i)
        if (crash_signals[i] == signal_number)
            sigaction(signal_number, &previous_crash[i], nullptr);
    raise(signal_number);
}

template <std::size_t N>
void install(const int (&signals)[N], void (*handler)(int), struct sigaction (&previous)[N]) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < N; ++i) sigaction(signals[i], &action, &previous[i]);
}

template <std::size_t N>
void restore(const int (&signals)[N], const struct sigaction (&previous)[N]) {
    for (std::size_t i = 0; i < N; ++i) sigaction(signals[i], &previous[i], nullptr);
}

void append_to_reset_sequence(const char* text) {
    const std::size_t length = std::strlen(text);
    if (reset_length + length > sizeof reset_sequence) return;
    std::memcpy(reset_sequence + reset_length, text, length);
    reset_length += length;
}

// A string capability of the terminal's description; null when it has none.
const char* capability(const char* name) {
    const char* text = tigetstr(name);
    return text == reinterpret_cast<const char*>(-1) ? nullptr : text;
}

// What endwin and the end of paste mode send, kept ready for a crash.
void prepare_reset_sequence() {
    reset_length = 0;
    append_to_reset_sequence(paste_mode_off);
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"})
        if (const char* text = capability(name)) append_to_reset_sequence(text);
}

// A capability as the terminal gets it: without its padding ("$<5>",
// "$<2*/>"), delays that no terminal emulator needs.
std::string sent_bytes(const char* text) {
    std::string bytes;
    for (std::string_view rest = text ? text : ""; !rest.empty();) {
        const std::size_t end = rest.find('>');
        if (rest.starts_with("$<") && end != std::string_view::npos && end > 2 &&
            rest.substr(2, end - 2).find_first_not_of("0123456789.*/") == std::string_view::npos) {
            rest.remove_prefix(end + 1);
            continue;
        }
        bytes += rest.front();
        rest.remove_prefix(1);
    }
    return bytes;
}

// The glyph of every byte in this locale, and the terminal's capabilities.
// Throws std::runtime_error when the terminal cannot clear the screen or
// address the cursor.
TerminalDrawing read_drawing() {
    TerminalDrawing drawing;
    for (int byte = 0; byte < 256; ++byte) {
        const auto glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<unsigned char>(byte)));
        char multibyte[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t length = std::wcrtomb(multibyte, glyph, &state);
        const bool showable = wcwidth(glyph) == 1 && length != static_cast<std::size_t>(-1);
        drawing.glyphs[byte] = showable ? std::string(multibyte, length) : "?";
    }
    drawing.clear = sent_bytes(capability("clear"));
    const char* cursor_address = capability("cup");
    if (drawing.clear.empty() || cursor_address == nullptr)
        throw std::runtime_error(std::string("the terminal type ") + termname() +
                                 " cannot clear the screen and move the cursor");
    drawing.cursor_address = [cursor_address](int x, int y) {
        return sent_bytes(tiparm(cursor_address, y, x));
    };
    drawing.clear_to_end_of_row = sent_bytes(capability("el"));
    drawing.carriage_return = sent_bytes(capability("cr"));
    drawing.line_down = sent_bytes(capability("cud1"));
    if (drawing.carriage_return.empty()) drawing.line_down.clear();
    drawing.wraps_at_once = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    return drawing;
}

int terminal_rows_now() {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
    return min_rows;
}

// The code page 437 byte of one character in the locale's encoding.
std::optional<unsigned char> cp437_of(std::string_view character) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, character.data(), character.size(), &state);
    if (length == 0 || length > character.size()) return std::nullopt;
    return unicode_to_cp437(static_cast<char32_t>(wide));
}

// A pasted text in code page 437, without the characters that the code page
// lacks and without control characters (line breaks among them).
std::string cp437_text(std::string_view text) {
    std::string converted;
    std::mbstate_t state{};
    while (!text.empty()) {
        wchar_t wide = 0;
        const std::size_t length = std::mbrtowc(&wide, text.data(), text.size(), &state);
        if (length == static_cast<std::size_t>(-2)) break;  // cut off at the end
        if (length == static_cast<std::size_t>(-1)) {
            state = {};
            text.remove_prefix(1);
            continue;
        }
        text.remove_prefix(std::max<std::size_t>(length, 1));
        if (const auto byte = unicode_to_cp437(static_cast<char32_t>(wide))) converted += *byte;
    }
    return converted;
}

// What the program gets of a decoded input; nothing for a character that
// the code page does not have.
std::optional<ConsoleInput> console_input(const TerminalInput& input) {
    switch (input.kind) {
        case TerminalInput::Kind::key:
            return ConsoleInput{input.key, false, {}};
        case TerminalInput::Kind::paste:
            return ConsoleInput{0, true, cp437_text(input.text)};
        case TerminalInput::Kind::character:
            break;
    }
    const auto byte = static_cast<unsigned char>(input.text.front());
    if (input.text.size() == 1 && byte < 0x80) {
        // DEL is what most terminals send for Backspace.
        return ConsoleInput{byte == key_delete_character ? key_backspace : byte, false, {}};
    }
    if (const auto code = cp437_of(input.text)) return ConsoleInput{*code, false, {}};
    return std::nullopt;
}

bool locale_is_utf8() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

std::optional<std::string> terminal_problem() {
    if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
    if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
    return std::nullopt;
}

struct TerminalConsole::Terminal {
    // Brings the terminal up to date with the model in one write.
    void show(const Screen& model);
    // What the terminal shows is no longer known (its size changed).
    void forget_shown() {
        shown = {};
        request.clear();
    }

    SCREEN* screen = nullptr;
    TerminalDrawing drawing;
    ShownScreen shown;
    std::string request;  // the request to enlarge the terminal while it shows
    std::optional<KeyDecoder> decoder;
    std::chrono::milliseconds escape_delay{default_escape_delay_ms};
};

TerminalConsole::TerminalConsole()
    : Console(std::max(min_rows, terminal_rows_now())), terminal_(std::make_unique<Terminal>()) {
    if (signal_pipe[0] != -1) throw std::logic_error("only one terminal console at a time");
    std::setlocale(LC_CTYPE, "");

    terminal_in = STDIN_FILENO;
    terminal_out = STDOUT_FILENO;
    tcgetattr(terminal_in, &saved_termios);
    terminal_->screen = newterm(nullptr, stdout, stdin);
    if (terminal_->screen == nullptr) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("cannot use the terminal type ") +
                                 (term ? term : "(TERM is not set)"));
    }
    raw();
    noecho();
    nonl();
    meta(stdscr, TRUE);
    keypad(stdscr, TRUE);  // the keypad and cursor keys send their own sequences
    try {
        terminal_->drawing = read_drawing();
    } catch (...) {
        endwin();
        delscreen(terminal_->screen);
        throw;
    }
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(default_escape_delay_ms);
    terminal_->escape_delay = std::chrono::milliseconds(get_escdelay());
    terminal_->decoder.emplace(locale_is_utf8());
    prepare_reset_sequence();
    screen().resize(std::max(min_rows, LINES));
    [[maybe_unused]] const ssize_t written =
        write(terminal_out, paste_mode_on, std::strlen(paste_mode_on));

    // After newterm, which installs handlers of its own.
    if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        endwin();
        delscreen(terminal_->screen);
        throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    closing_signal = 0;
    resized = 0;
    install(closing_signals, on_closing_signal, previous_closing);
    install(resize_signals, on_resize_signal, previous_resize);
    install(crash_signals, on_crash_signal, previous_crash);
}

TerminalConsole::~TerminalConsole() {
    endwin();
    [[maybe_unused]] const ssize_t written =
        write(terminal_out, paste_mode_off, std::strlen(paste_mode_off));
    delscreen(terminal_->screen);
    restore(crash_signals, previous_crash);
    restore(resize_signals, previous_resize);
    restore(closing_signals, previous_closing);
    close(signal_pipe[0]);
    close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}

namespace {

bool too_small() {
    return COLS < min_columns || LINES < min_rows;
}

// One frame to the terminal, whole, however many writes that takes.
void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(terminal_out, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{terminal_out, POLLOUT, 0};
            poll(&ready, 1, -1);
        } else if (written < 0 && errno != EINTR) {
            return;  // the terminal went away; the key read finds out
        }
    }
}

}  // namespace

// Asks for a larger terminal while it is too small; otherwise sends the
// update from what the terminal shows to the model.
void TerminalConsole::Terminal::show(const Screen& model) {
    if (too_small()) {
        char text[80];
        std::snprintf(text, sizeof text,
                      "Please enlarge the terminal to at least 80x24 (it is %dx%d)", COLS, LINES);
        const bool showing = request == text;
        forget_shown();
        if (!showing) write_all(drawing.clear + std::string(text).substr(0, COLS));
        request = text;
        return;
    }
    request.clear();
    TerminalUpdate update = terminal_update(drawing, {COLS, LINES}, shown, model);
    write_all(update.bytes);
    shown = std::move(update.shown);
}

namespace {

// The terminal's new size, taken into curses and, while it is large enough,
// into the model's height; a terminal too small to use leaves the model as
// it is.
void follow_terminal_size(Screen& model) {
    struct winsize size {};
    if (ioctl(terminal_out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    if (!too_small()) model.resize(LINES);
}

// Sleeps until the terminal has bytes, a signal comes or the deadline
// passes, and returns the bytes read (none for a signal or the deadline).
// Throws ConsoleClosed(0) when the terminal has gone away.
std::string wait_for_bytes(std::optional<KeyDecoder::Clock::time_point> deadline) {
    int timeout_ms = -1;
    if (deadline) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - KeyDecoder::Clock::now());
        timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    pollfd fds[2] = {{terminal_in, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) < 0) {
        if (errno == EINTR) return {};
        throw ConsoleClosed(0);
    }
    if (fds[1].revents & POLLIN) {
        char drained[16];
        while (read(signal_pipe[0], drained, sizeof drained) > 0) {
        }
    }
    if (fds[0].revents & POLLIN) {
        char buffer[4096];
        const ssize_t length = read(terminal_in, buffer, sizeof buffer);
        if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));
        if (length < 0 && (errno == EINTR || errno == EAGAIN)) return {};
        throw ConsoleClosed(0);  // the end of input, or the terminal went away
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw ConsoleClosed(0);
    return {};
}

}  // namespace

ConsoleInput TerminalConsole::next_input() {
    KeyDecoder& decoder = *terminal_->decoder;
    for (;;) {
        if (closing_signal) throw ConsoleClosed(closing_signal);
        if (resized) {
            resized = 0;
            follow_terminal_size(screen());
            terminal_->forget_shown();
        }
        while (const auto input = decoder.next()) {
            if (too_small()) continue;  // keys wait for a usable terminal
            if (const auto converted = console_input(*input)) return *converted;
        }
        terminal_->show(screen());
        // The rest of a sequence belongs to it while it comes within the
        // delay; whatever has reached the terminal by then is taken as in
        // time, so a busy machine does not split a key.
        std::optional<KeyDecoder::Clock::time_point> deadline;
        if (const auto since = decoder.waiting_since()) deadline = *since + terminal_->escape_delay;
        const std::string bytes = wait_for_bytes(deadline);
        const auto now = KeyDecoder::Clock::now();
        if (!bytes.empty())
            decoder.feed(bytes, now);
        else if (deadline && now >= *deadline)
            decoder.expire();
    }
}
