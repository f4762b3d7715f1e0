#include "console/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "console/key_decoder.h"
#include "console/terminal_charset.h"
#include "console/terminal_description.h"
#include "console/terminal_frame.h"

namespace {

constexpr int min_columns = Screen::columns;
constexpr int min_rows = 24;
// The wait for the rest of a sequence, counted from the arrival of its ESC.
// Long enough that a key's bytes, which a terminal sends in one write,
// arrive together over a slow or jittery link (they travel in one packet),
// short enough that Escape still leaves an entry at once. A serial line
// sends the bytes one by one: at 300 baud (33 ms a byte) 100 ms covers a
// three-byte key such as ESC [ A, and the seven bytes of ESC [ 2 4 ; 6 ~
// need 600 baud.
constexpr int default_escape_delay_ms = 100;
constexpr int max_escape_delay_ms = 10000;
// The second row of the request for a larger terminal.
constexpr const char* leave_keys = "Press Q or Ctrl-C to quit; your changes are saved.";

// What the signal handlers need: only plain data, set up before the
// handlers are installed.
volatile sig_atomic_t closing_signal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
int signal_pipe[2] = {-1, -1};
int terminal_in = -1;
int terminal_out = -1;
struct termios saved_termios;
struct termios raw_termios;
char enter_sequence[512];
std::size_t enter_length = 0;
char leave_sequence[512];
std::size_t leave_length = 0;

// SIGINT, SIGTERM, SIGHUP: the program saves and ends. SIGQUIT and the
// crashes: the terminal is given back before the signal takes its course.
constexpr int closing_signals[] = {SIGHUP, SIGTERM, SIGINT};
constexpr int resize_signals[] = {SIGWINCH};
constexpr int continue_signals[] = {SIGCONT};
constexpr int stop_signals[] = {SIGTSTP};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
struct sigaction previous_closing[std::size(closing_signals)];
struct sigaction previous_resize[std::size(resize_signals)];
struct sigaction previous_continue[std::size(continue_signals)];
struct sigaction previous_stop[std::size(stop_signals)];
struct sigaction previous_crash[std::size(crash_signals)];

// Bytes to the terminal, whole, however many writes that takes; a
// terminal that went away ends it (the key read finds out). Safe in a
// signal handler.
void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(terminal_out, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{terminal_out, POLLOUT, 0};
            poll(&ready, 1, -1);
        } else if (written == 0 || errno != EINTR) {
            return;
        }
    }
}

// Raw keys, no echo, no signals from the keyboard (Ctrl-C and Ctrl-Z are
// keys), and the terminal's modes on. Safe in a signal handler.
void enter_terminal() {
    tcsetattr(terminal_in, TCSADRAIN, &raw_termios);
    write_all({enter_sequence, enter_length});
}

// The terminal as it was before: the same bytes on every way out (the end,
// a signal, a crash, a suspend). Safe in a signal handler.
void leave_terminal() {
    write_all({leave_sequence, leave_length});
    tcsetattr(terminal_in, TCSADRAIN, &saved_termios);
}

void wake_key_wait(int signal_number) {
    const int saved_errno = errno;
    const char byte = static_cast<char>(signal_number);
    [[maybe_unused]] const ssize_t written = write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

// A hangup, interrupt or terminate signal: remembered, and the key wait
// woken up.
void on_closing_signal(int signal_number) {
    closing_signal = signal_number;
    wake_key_wait(signal_number);
}

// The terminal's size changed: the key wait wakes up and follows it.
void on_resize_signal(int signal_number) {
    resized = 1;
    wake_key_wait(signal_number);
}

// Continued after a stop (also one that could not be caught): the key wait
// takes the terminal over again and redraws it whole.
void on_continue_signal(int signal_number) {
    continued = 1;
    wake_key_wait(signal_number);
}

// Ctrl-Z from a shell's job control, or a kill: the terminal is given back,
// and the program stops as the signal's default does.
void on_stop_signal(int signal_number) {
    const int saved_errno = errno;
    leave_terminal();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(signal_number, &stop, &ours);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal_number);
    // Continued, or never stopped (the kernel drops a stop signal for an
    // orphaned process group): either way the key wait takes the terminal
    // over again.
    sigaction(signal_number, &ours, nullptr);
    continued = 1;
    wake_key_wait(SIGCONT);
    errno = saved_errno;
}

// A crash or SIGQUIT: the terminal goes back to how it was, then the signal
// takes its former course (the default ends the program by the same signal,
// SIGQUIT with a core dump).
void on_crash_signal(int signal_number) {
    leave_terminal();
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

// Keeps bytes ready for the signal handlers, which may not allocate.
std::size_t keep(const std::string& bytes, char (&buffer)[512]) {
    const std::size_t length = std::min(bytes.size(), sizeof buffer);
    std::memcpy(buffer, bytes.data(), length);
    return length;
}

struct termios raw_mode(const struct termios& cooked) {
    struct termios raw = cooked;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// ESCDELAY in milliseconds, as curses programs take it; the default when it
// is unset or not a number in range.
std::chrono::milliseconds escape_delay() {
    if (const char* text = std::getenv("ESCDELAY"); text && *text) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (*end == '\0' && value >= 0 && value <= max_escape_delay_ms)
            return std::chrono::milliseconds(value);
    }
    return std::chrono::milliseconds(default_escape_delay_ms);
}

TerminalSize terminal_size_now(TerminalSize otherwise) {
    struct winsize size {};
    if (ioctl(terminal_out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        return {size.ws_col, size.ws_row};
    return otherwise;
}

}  // namespace

std::optional<std::string> terminal_problem() {
    if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
    if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
    return std::nullopt;
}

struct TerminalConsole::Terminal {
    Terminal(TerminalDescription description_, TerminalCharset charset_)
        : description(std::move(description_)), charset(charset_) {}

    // Brings the terminal up to date with the model in one write.
    void show(const Screen& model);
    // What the terminal shows is no longer known (its size changed, or it
    // was given away for a while).
    void forget_shown() {
        shown = {};
        request.clear();
    }
    bool too_small() const { return size.columns < min_columns || size.rows < min_rows; }
    // The terminal's new size, and while it is large enough the model's
    // height; a terminal too small to use leaves the model as it is.
    void follow_size(Screen& model) {
        size = terminal_size_now(size);
        if (!too_small()) model.resize(size.rows);
    }
    // What the program gets of a decoded input; nothing for a character
    // that the code page does not have.
    std::optional<ConsoleInput> console_input(const TerminalInput& input) const;
    // A key while the terminal is too small: Q quits as the main menu's Q
    // does, Ctrl-C ends the program as SIGINT does; any other input is
    // dropped.
    void leave_on_request(const TerminalInput& input) const;

    TerminalDescription description;
    TerminalCharset charset;
    TerminalSize size{min_columns, min_rows};
    ShownScreen shown;
    std::string request;    // the request to enlarge the terminal while it shows
    bool bell_due = false;  // the bell rings with the next update
    std::optional<KeyDecoder> decoder;
    std::chrono::milliseconds escape_delay{default_escape_delay_ms};
};

std::optional<ConsoleInput> TerminalConsole::Terminal::console_input(
    const TerminalInput& input) const {
    switch (input.kind) {
        case TerminalInput::Kind::key:
            return ConsoleInput{input.key, false, {}};
        case TerminalInput::Kind::paste:
            return ConsoleInput{0, true, charset.cp437_text(input.text)};
        case TerminalInput::Kind::character:
            break;
    }
    const auto byte = static_cast<unsigned char>(input.text.front());
    if (input.text.size() == 1 && byte < 0x80) {
        // DEL is what most terminals send for Backspace.
        return ConsoleInput{byte == key_delete_character ? key_backspace : byte, false, {}};
    }
    if (const auto code = charset.cp437_of(input.text)) return ConsoleInput{*code, false, {}};
    return std::nullopt;
}

void TerminalConsole::Terminal::leave_on_request(const TerminalInput& input) const {
    const std::optional<ConsoleInput> converted = console_input(input);
    if (!converted || converted->is_paste) return;
    if (converted->key == 'Q' || converted->key == 'q') throw ConsoleClosed::quit_key();
    if (converted->key == ctrl('C')) throw ConsoleClosed(SIGINT);
}

TerminalConsole::TerminalConsole() : Console(min_rows) {
    if (signal_pipe[0] != -1) throw std::logic_error("only one terminal console at a time");
    terminal_in = STDIN_FILENO;
    terminal_out = STDOUT_FILENO;
    const TerminalCharset charset = TerminalCharset::from_environment();
    terminal_ = std::make_unique<Terminal>(
        read_terminal_description(std::getenv("TERM"), terminal_out), charset);
    Terminal& terminal = *terminal_;
    for (int byte = 0; byte < 256; ++byte)
        terminal.description.drawing.glyphs[byte] = charset.glyph(static_cast<unsigned char>(byte));
    terminal.escape_delay = escape_delay();
    terminal.decoder.emplace(charset.utf8(), terminal.description.application_keypad,
                             terminal.description.keys);
    terminal.size = terminal_size_now(terminal.size);
    screen().resize(std::max(min_rows, terminal.size.rows));

    if (tcgetattr(terminal_in, &saved_termios) != 0 ||
        pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        const std::string reason = std::strerror(errno);
        release_terminal_description();
        throw std::runtime_error("cannot take over the terminal: " + reason);
    }
    raw_termios = raw_mode(saved_termios);
    enter_length = keep(terminal.description.enter, enter_sequence);
    leave_length = keep(terminal.description.leave, leave_sequence);
    closing_signal = 0;
    resized = 0;
    continued = 0;
    install(crash_signals, on_crash_signal, previous_crash);
    install(closing_signals, on_closing_signal, previous_closing);
    install(resize_signals, on_resize_signal, previous_resize);
    install(continue_signals, on_continue_signal, previous_continue);
    install(stop_signals, on_stop_signal, previous_stop);
    enter_terminal();
}

TerminalConsole::~TerminalConsole() {
    // The stop handler goes first, so that the terminal is not given back
    // twice by a suspend in between.
    restore(stop_signals, previous_stop);
    leave_terminal();
    restore(continue_signals, previous_continue);
    restore(resize_signals, previous_resize);
    restore(closing_signals, previous_closing);
    restore(crash_signals, previous_crash);
    release_terminal_description();
    close(signal_pipe[0]);
    close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}

std::optional<std::string> TerminalConsole::description_note() const {
    return terminal_->description.note;
}

// Asks for a larger terminal while it is too small, with the keys that
// leave, each row cut to the terminal's width; otherwise sends the update
// from what the terminal shows to the model.
void TerminalConsole::Terminal::show(const Screen& model) {
    const TerminalDrawing& drawing = description.drawing;
    if (too_small()) {
        char text[80];
        std::snprintf(text, sizeof text,
                      "Please enlarge the terminal to at least 80x24 (it is %dx%d)", size.columns,
                      size.rows);
        const bool showing = request == text;
        forget_shown();
        bell_due = false;
        if (!showing) {
            const auto width = static_cast<std::size_t>(size.columns);
            std::string bytes = drawing.clear + std::string(text).substr(0, width);
            if (size.rows >= 2)
                bytes += drawing.cursor_address(0, 1) + std::string(leave_keys).substr(0, width);
            write_all(bytes);
        }
        request = text;
        return;
    }
    request.clear();
    TerminalUpdate update = terminal_update(drawing, size, shown, model);
    if (bell_due) update.bytes += description.bell;
    bell_due = false;
    write_all(update.bytes);
    shown = std::move(update.shown);
}

namespace {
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

void TerminalConsole::show_now() {
    terminal_->show(screen());
}

void TerminalConsole::bell() {
    terminal_->bell_due = true;
}

ConsoleInput TerminalConsole::next_input() {
    KeyDecoder& decoder = *terminal_->decoder;
    for (;;) {
        if (closing_signal) throw ConsoleClosed(closing_signal);
        if (continued) {
            // Back from a stop: the terminal is the shell's as it left it.
            continued = 0;
            enter_terminal();
            resized = 1;
        }
        if (resized) {
            resized = 0;
            terminal_->follow_size(screen());
            terminal_->forget_shown();
        }
        while (const auto input = decoder.next()) {
            if (terminal_->too_small()) {
                terminal_->leave_on_request(*input);
                continue;
            }
            if (const auto converted = terminal_->console_input(*input)) return *converted;
            // A character that the code page lacks is not taken: the bell says so.
            terminal_->bell_due = true;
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
