#include "console/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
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

#include "console/cp437.h"

namespace {

constexpr int min_columns = Screen::columns;
constexpr int min_rows = 24;
constexpr int default_escape_delay_ms = 25;

// What the signal handlers need: only plain data, set up before the
// handlers are installed.
volatile sig_atomic_t closing_signal = 0;
int signal_pipe[2] = {-1, -1};
int terminal_in = -1;
int terminal_out = -1;
struct termios saved_termios;
char reset_sequence[256];
std::size_t reset_length = 0;

constexpr int closing_signals[] = {SIGHUP, SIGTERM};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction previous_closing[std::size(closing_signals)];
struct sigaction previous_crash[std::size(crash_signals)];

// A hangup or terminate signal: remembered, and the key wait woken up.
void on_closing_signal(int signal_number) {
    const int saved_errno = errno;
    closing_signal = signal_number;
    const char byte = static_cast<char>(signal_number);
    [[maybe_unused]] const ssize_t written = write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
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

// The capability strings that endwin sends, kept ready for a crash.
void prepare_reset_sequence() {
    reset_length = 0;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        const char* text = tigetstr(name);
        if (text == nullptr || text == reinterpret_cast<const char*>(-1)) continue;
        const std::size_t length = std::strlen(text);
        if (reset_length + length > sizeof reset_sequence) break;
        std::memcpy(reset_sequence + reset_length, text, length);
        reset_length += length;
    }
}

int terminal_rows_now() {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
    return min_rows;
}

std::optional<Key> map_key(int kind, wint_t code) {
    if (kind == KEY_CODE_YES) {
        switch (code) {
            case KEY_UP:
                return key_up;
            case KEY_DOWN:
                return key_down;
            case KEY_LEFT:
                return key_left;
            case KEY_RIGHT:
                return key_right;
            case KEY_HOME:
                return key_home;
            case KEY_END:
                return key_end;
            case KEY_BACKSPACE:
                return key_backspace;
            case KEY_ENTER:
                return key_enter;
            default:
                if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(12)))
                    return key_function_1 + static_cast<Key>(code - KEY_F(1));
                return key_other;
        }
    }
    if (code == 127) return key_backspace;
    if (code < 128) return static_cast<Key>(code);
    if (const auto byte = unicode_to_cp437(static_cast<char32_t>(code))) return *byte;
    return std::nullopt;  // a character that the code page does not have
}

}  // namespace

std::optional<std::string> terminal_problem() {
    if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
    if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
    return std::nullopt;
}

struct TerminalConsole::Terminal {
    SCREEN* screen = nullptr;
    wchar_t shown[256];  // what each byte is drawn as in this locale
    bool showing_request = false;
};

TerminalConsole::TerminalConsole()
    : Console(std::max(min_rows, terminal_rows_now())), terminal_(std::make_unique<Terminal>()) {
    if (signal_pipe[0] != -1) throw std::logic_error("only one terminal console at a time");
    std::setlocale(LC_CTYPE, "");
    for (int byte = 0; byte < 256; ++byte) {
        const auto glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<unsigned char>(byte)));
        char multibyte[MB_LEN_MAX];
        std::mbstate_t state{};
        const bool showable = wcwidth(glyph) == 1 && std::wcrtomb(multibyte, glyph, &state) !=
                                                         static_cast<std::size_t>(-1);
        terminal_->shown[byte] = showable ? glyph : L'?';
    }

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
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(default_escape_delay_ms);
    prepare_reset_sequence();
    screen().resize(std::max(min_rows, LINES));

    // After newterm, which installs handlers of its own.
    if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        endwin();
        delscreen(terminal_->screen);
        throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    closing_signal = 0;
    install(closing_signals, on_closing_signal, previous_closing);
    install(crash_signals, on_crash_signal, previous_crash);
}

TerminalConsole::~TerminalConsole() {
    endwin();
    delscreen(terminal_->screen);
    restore(crash_signals, previous_crash);
    restore(closing_signals, previous_closing);
    close(signal_pipe[0]);
    close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}

namespace {

bool too_small() {
    return COLS < min_columns || LINES < min_rows;
}

// Brings the terminal up to date: ncurses compares with what the terminal
// shows and sends only the cells that changed.
void show(const Screen& model, const wchar_t (&shown)[256], bool& showing_request) {
    if (too_small()) {
        char request[80];
        std::snprintf(request, sizeof request,
                      "Please enlarge the terminal to at least 80x24 (it is %dx%d)", COLS, LINES);
        erase();
        mvaddnstr(0, 0, request, COLS);
        showing_request = true;
        refresh();
        return;
    }
    if (showing_request) {
        erase();
        showing_request = false;
    }
    cchar_t row[Screen::columns];
    const int rows = std::min(model.rows(), LINES);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < Screen::columns; ++x) {
            const wchar_t text[2] = {shown[model.cell(x, y)], L'\0'};
            setcchar(&row[x], text, A_NORMAL, 0, nullptr);
        }
        mvadd_wchnstr(y, 0, row, Screen::columns);
    }
    move(std::min(model.cursor_y(), rows - 1), model.cursor_x());
    refresh();
}

// Sleeps until the terminal or the signal pipe has something. Throws
// ConsoleClosed(0) when the terminal has gone away.
void wait_for_input(bool after_empty_read) {
    if (after_empty_read) {
        // Readable, yet no key: the terminal may have gone away.
        struct termios probe;
        if (tcgetattr(terminal_in, &probe) != 0) throw ConsoleClosed(0);
    }
    pollfd fds[2] = {{terminal_in, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) return;  // a signal: a resize, or one that closes
        throw ConsoleClosed(0);
    }
    if (fds[1].revents & POLLIN) {
        char drained[16];
        while (read(signal_pipe[0], drained, sizeof drained) > 0) {
        }
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw ConsoleClosed(0);
}

}  // namespace

Key TerminalConsole::read_key() {
    bool after_empty_read = false;
    for (;;) {
        if (closing_signal) throw ConsoleClosed(closing_signal);
        show(screen(), terminal_->shown, terminal_->showing_request);
        wint_t code = 0;
        const int kind = get_wch(&code);
        if (kind == ERR) {
            wait_for_input(after_empty_read);
            after_empty_read = true;
            continue;
        }
        after_empty_read = false;
        if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
            // The model follows the terminal's height while it fits; a
            // terminal too small to use leaves the model as it is.
            if (!too_small()) screen().resize(LINES);
            continue;
        }
        if (too_small()) continue;
        if (const auto key = map_key(kind, code)) return *key;
    }
}
