// A program running in a real terminal emulator: a detached tmux session on
// a private tmux server (its socket in a fresh temporary folder), so tests
// that run in parallel never meet. The program runs through a small wrapper
// that records its process id, its standard error, its exit status and the
// terminal's settings before and after it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_directory.h"

struct TmuxOptions {
    std::filesystem::path directory;  // where the program runs; the session's folder when empty
    int columns = 80;
    int rows = 25;
};

class TmuxSession {
  public:
    static constexpr std::chrono::milliseconds default_wait{5000};

    // Starts command (program and arguments) in a new session with a UTF-8
    // locale and no tmux configuration but this harness's own.
    explicit TmuxSession(const std::vector<std::string>& command, const TmuxOptions& options = {});
    // Ends the tmux server (the program's terminal goes away if it still
    // runs) and removes the session's folder.
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // The session's own folder: the socket and the wrapper's files.
    const std::filesystem::path& folder() const { return folder_.path(); }

    // Types the characters of text as they are.
    void send_text(std::string_view text) const;
    // Presses keys by their tmux names: "Enter", "Escape", "BSpace", "Up",
    // "F1", "C-u".
    void send_keys(const std::vector<std::string>& names) const;
    // Sends bytes as they are, in one send-keys -H: a key as a terminal that
    // tmux does not imitate would send it.
    void send_bytes(std::string_view bytes) const;
    // Pastes text as a terminal pastes it: bracketed once the program has
    // asked for that (ESC [ ? 2004 h), each line break arriving as CR.
    void paste(std::string_view text) const;

    // From now on, every byte that the program writes to the terminal is
    // appended to file as well.
    void record_output(const std::filesystem::path& file) const;

    // The pane's rows, trailing blanks removed.
    std::vector<std::string> rows() const;
    // Row y, counted from 1.
    std::string row(int y) const;
    // The pane's rows with the escape sequences of their colours and
    // attributes, as capture-pane -e gives them.
    std::vector<std::string> rows_with_attributes() const;
    // All rows, numbered, for a failure message.
    std::string dump() const;

    // Poll the pane until row y equals (or contains) text; false at the deadline.
    bool wait_for_row(int y, std::string_view text,
                      std::chrono::milliseconds wait = default_wait) const;
    bool wait_for_row_containing(int y, std::string_view text,
                                 std::chrono::milliseconds wait = default_wait) const;
    // Poll the pane until its rows equal rows (as rows() gives them).
    bool wait_for_rows(const std::vector<std::string>& rows,
                       std::chrono::milliseconds wait = default_wait) const;
    // Poll the pane until some row contains text.
    bool wait_for_text(std::string_view text, std::chrono::milliseconds wait = default_wait) const;

    std::string title() const;
    // The cursor, counted from 1.
    int cursor_x() const;
    int cursor_y() const;

    void resize(int columns, int rows) const;

    // Closes the session: the program's terminal goes away. The wrapper shell
    // leads the session and takes the hangup, so the program sees end of
    // input; signal_program(SIGHUP) sends the signal itself.
    void kill_session() const;
    // The program's process id (0 until the wrapper has recorded it).
    pid_t program_pid() const;
    void signal_program(int signal_number) const;

    // Poll until the program has ended; false at the deadline.
    bool wait_for_exit(std::chrono::milliseconds wait = default_wait) const;
    // Its exit status, 128 + n when a signal n ended it; empty while it runs.
    std::optional<int> exit_status() const;
    std::string error_output() const;
    // "stty -a" of the terminal before the program started and after it
    // ended (empty when the terminal had gone away).
    std::string terminal_settings_before() const;
    std::string terminal_settings_after() const;
    // "stty -a" of the terminal now, while the program runs or is stopped.
    std::string terminal_settings_now() const;
    // Runs stty with settings on the terminal, as a shell does to it while
    // the program is stopped ("sane": canonical input with echo).
    void set_terminal_settings(const std::vector<std::string>& settings) const;

  private:
    std::string tmux(const std::vector<std::string>& args) const;
    std::string format(const std::string& variable) const;

    ScratchDirectory folder_{"embrith-tmux"};
    std::string session_ = "test";
};
