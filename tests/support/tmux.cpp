/*
 * Drives a program in a detached tmux session and observes it in two ways. Keys, screen contents
 * and terminal queries go through tmux(), which runs one client process per call against the
 * private socket. The process id, exit status, error output and saved terminal settings come from
 * files that the wrapper script writes into the session's folder, so they stay readable after the
 * tmux server has gone. Since the program runs on its own time, the wait functions repeat such a
 * query until it holds or a deadline passes.
 */
#include "tests/support/tmux.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The pause between two tries; a try that runs a tmux client adds its own time.
constexpr auto poll_interval = 10ms;

// Runs the command in the session's terminal and records what became of it.
// The hangup that ends the session must not end the wrapper before it has
// written the status, so it traps HUP; the program gets the default back.
constexpr char wrapper_script[] = R"(d=$1; shift
trap : HUP
stty -a > "$d/stty.before" 2>/dev/null
sh -c 'echo $$ > "$0/pid.part" && mv "$0/pid.part" "$0/pid" && exec "$@"' "$d" "$@" 2> "$d/stderr"
status=$?
stty -a > "$d/stty.after" 2>/dev/null
echo $status > "$d/status.part" && mv "$d/status.part" "$d/status"
)";

// No status line (the pane is the whole window), the pane kept after the
// program ended so the restored screen can be read, a terminal type whose
// description every ncurses install has.
constexpr char tmux_config[] = R"(set -g status off
set -g remain-on-exit on
set -g default-terminal screen
set -g history-limit 0
)";

fs::path find_tmux() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / "tmux";
        // An empty PATH entry would mean the current directory and is passed over.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error("tmux is not installed");
}

// A missing file gives an empty string, which the callers take as "not written yet".
std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> split_rows(const std::string& text, bool trim) {
    std::vector<std::string> rows;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // For a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole row is erased. "ab  " is cut from index 1 + 1 = 2.
        if (trim) line.erase(line.find_last_not_of(' ') + 1);
        rows.push_back(line);
    }
    return rows;
}

template <typename Condition>
bool poll_until(std::chrono::milliseconds wait, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // The condition comes before the deadline, so even a wait of zero tries once, and the last
        // sleep is followed by one more try.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

}  // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& command, const TmuxOptions& options) {
    // Both files must exist before the first tmux call, which starts the server with this
    // configuration and the session with this script.
    write_text(folder_.path() / "run.sh", wrapper_script);
    write_text(folder_.path() / "tmux.conf", tmux_config);

    const fs::path directory = options.directory.empty() ? folder_.path() : options.directory;
    std::vector<std::string> args = {"new-session",
                                     "-d",
                                     "-s",
                                     session_,
                                     "-x",
                                     std::to_string(options.columns),
                                     "-y",
                                     std::to_string(options.rows),
                                     "-c",
                                     directory.string(),
                                     "-e",
                                     "LANG=C.UTF-8",
                                     "-e",
                                     "LC_ALL=C.UTF-8",
                                     "--",
                                     "/bin/sh",
                                     (folder_.path() / "run.sh").string(),
                                     folder_.path().string()};
    // The wrapper takes the folder as its first argument and runs the remaining words as the
    // command, so arguments with spaces stay whole.
    args.insert(args.end(), command.begin(), command.end());
    // With -d the client returns without waiting for the program, so its screen and its process id
    // may not be there yet.
    tmux(args);
}

TmuxSession::~TmuxSession() {
    try {
        // Ending the server takes the terminal away and thereby hangs up on the wrapper.
        tmux({"kill-server"});
    } catch (const std::exception&) {
        // the server may have ended with its last session
    }
    // The wrapper still writes its last files after the hangup. Waiting here, for at most the
    // default time, lets it finish before the folder member is destroyed and removes them.
    wait_for_exit();
}

// The first -u belongs to env and unsets TMUX, so a run from inside another tmux does not count as
// nested; the second is tmux's own UTF-8 switch. args must hold at least the subcommand, which the
// error message names.
std::string TmuxSession::tmux(const std::vector<std::string>& args) const {
    // A private server and configuration; the locale that makes tmux read
    // and write UTF-8 whatever the test's own environment says.
    std::vector<std::string> full = {"-u",
                                     "TMUX",
                                     "LC_ALL=C.UTF-8",
                                     find_tmux().string(),
                                     "-u",
                                     "-S",
                                     (folder_.path() / "sock").string(),
                                     "-f",
                                     (folder_.path() / "tmux.conf").string()};
    full.insert(full.end(), args.begin(), args.end());
    const ProcessResult result = run_process("/usr/bin/env", full);
    if (result.exit_status != 0)
        throw std::runtime_error("tmux " + args.front() + " failed: " + result.err);
    return result.out;
}

std::string TmuxSession::format(const std::string& variable) const {
    std::string value = tmux({"display-message", "-p", "-t", session_, variable});
    // display-message ends its output with one newline, which is not part of the value.
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

void TmuxSession::send_text(std::string_view text) const {
    // With -l the text is not looked up as key names, so "Enter" types five letters; -- allows
    // text that begins with a dash.
    tmux({"send-keys", "-t", session_, "-l", "--", std::string(text)});
}

void TmuxSession::send_keys(const std::vector<std::string>& names) const {
    std::vector<std::string> args = {"send-keys", "-t", session_};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

void TmuxSession::send_bytes(std::string_view bytes) const {
    std::vector<std::string> args = {"send-keys", "-t", session_, "-H"};
    for (const char byte : bytes) {
        char hex[3];
        // The cast prevents sign extension: where char is signed, byte e9 would otherwise print as
        // ffffffe9 and be cut to "ff". Two digits and the terminating null fill the array.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
        args.emplace_back(hex);
    }
    tmux(args);
}

void TmuxSession::paste(std::string_view text) const {
    // Each paste overwrites the same named buffer, then inserts it into the pane.
    tmux({"set-buffer", "-b", "test", "--", std::string(text)});
    tmux({"paste-buffer", "-p", "-b", "test", "-t", session_});
}

std::vector<std::string> TmuxSession::rows() const {
    return split_rows(tmux({"capture-pane", "-p", "-t", session_}), true);
}

std::string TmuxSession::row(int y) const {
    const std::vector<std::string> all = rows();
    // A row outside the pane gives an empty string, just as a blank row does, so waiting for ""
    // also succeeds for a y that does not exist. Row 1 is index 0.
    return y >= 1 && y <= static_cast<int>(all.size()) ? all[static_cast<std::size_t>(y - 1)] : "";
}

std::vector<std::string> TmuxSession::rows_with_attributes() const {
    // Only blanks at the very end of a line are cut; those followed by an escape sequence stay.
    return split_rows(tmux({"capture-pane", "-p", "-e", "-t", session_}), true);
}

std::string TmuxSession::dump() const {
    std::string text;
    int y = 1;
    for (const std::string& line : rows()) text += std::to_string(y++) + "|" + line + "\n";
    return text;
}

bool TmuxSession::wait_for_row(int y, std::string_view text, std::chrono::milliseconds wait) const {
    return poll_until(wait, [&] { return row(y) == text; });
}

bool TmuxSession::wait_for_rows(const std::vector<std::string>& expected,
                                std::chrono::milliseconds wait) const {
    // Each try compares a single capture, so the rows all come from the same moment.
    return poll_until(wait, [&] { return rows() == expected; });
}

bool TmuxSession::wait_for_row_containing(int y, std::string_view text,
                                          std::chrono::milliseconds wait) const {
    // A row outside the pane reads as empty and so contains no text but the empty one.
    return poll_until(wait, [&] { return row(y).find(text) != std::string::npos; });
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds wait) const {
    return poll_until(wait, [&] {
        for (const std::string& line : rows())
            if (line.find(text) != std::string::npos) return true;
        return false;
    });
}

std::string TmuxSession::title() const {
    return format("#{pane_title}");
}

int TmuxSession::cursor_x() const {
    // tmux counts columns from 0: its 0 is column 1 here.
    return std::stoi(format("#{cursor_x}")) + 1;
}

int TmuxSession::cursor_y() const {
    return std::stoi(format("#{cursor_y}")) + 1;
}

void TmuxSession::resize(int columns, int rows) const {
    tmux({"resize-window", "-t", session_, "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
}

void TmuxSession::kill_session() const {
    // Afterwards the calls that need the pane throw, while those that read the wrapper's files
    // still work.
    tmux({"kill-session", "-t", session_});
}

pid_t TmuxSession::program_pid() const {
    // The inner shell writes its own id and then turns into the program with exec, which keeps the
    // id. The file is renamed into place once complete, so a half-written number is never read.
    // The id stays there after the program has ended.
    const std::string text = read_text(folder_.path() / "pid");
    return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

void TmuxSession::signal_program(int signal_number) const {
    pid_t pid = 0;
    // Lets a test send a signal right after construction, before the wrapper has recorded the id.
    poll_until(default_wait, [&] { return (pid = program_pid()) != 0; });
    if (pid == 0) throw std::runtime_error("the program never started");
    kill(pid, signal_number);
}

bool TmuxSession::wait_for_exit(std::chrono::milliseconds wait) const {
    // The wrapper writes the status last, so once this returns true the error output and the
    // settings after the run are complete.
    return poll_until(wait, [&] { return exit_status().has_value(); });
}

std::optional<int> TmuxSession::exit_status() const {
    const std::string text = read_text(folder_.path() / "status");
    // The status file also appears by a rename, so empty text means that the wrapper has not
    // finished. Signal 15, for example, is recorded as 128 + 15 = 143.
    if (text.empty()) return std::nullopt;
    return std::stoi(text);
}

std::string TmuxSession::error_output() const {
    // Standard error goes to this file instead of the pane, so it never shows up in rows(); before
    // the exit it may be incomplete.
    return read_text(folder_.path() / "stderr");
}

std::string TmuxSession::terminal_settings_before() const {
    return read_text(folder_.path() / "stty.before");
}

std::string TmuxSession::terminal_settings_after() const {
    return read_text(folder_.path() / "stty.after");
}

void TmuxSession::record_output(const std::filesystem::path& file) const {
    // tmux gives the command to a shell, so the quotes keep a path with spaces in one piece. With
    // -o a second call would close the open pipe and end the recording, so call this once per
    // session.
    tmux({"pipe-pane", "-t", session_, "-o", "cat >> '" + file.string() + "'"});
}

std::string TmuxSession::terminal_settings_now() const {
    // stty runs outside the session, so -F names the pane's terminal device instead of standard
    // input.
    const ProcessResult result = run_process("/bin/stty", {"-a", "-F", format("#{pane_tty}")});
    if (result.exit_status != 0) throw std::runtime_error("stty failed: " + result.err);
    return result.out;
}

void TmuxSession::set_terminal_settings(const std::vector<std::string>& settings) const {
    std::vector<std::string> args = {"-F", format("#{pane_tty}")};
    args.insert(args.end(), settings.begin(), settings.end());
    const ProcessResult result = run_process("/bin/stty", args);
    if (result.exit_status != 0) throw std::runtime_error("stty failed: " + result.err);
}
