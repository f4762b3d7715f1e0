// A program running on a pseudo-terminal of its own, driven key by key: the
// benchmark sends keys, counts every byte that the program writes to the
// terminal and knows when the program waits for its next key.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/terminal_screen.h"

using Clock = std::chrono::steady_clock;

// The program did not do what the benchmark expected of it.
struct SessionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TerminalSize {
    int columns;
    int rows;
};

class PtySession {
  public:
    // Starts program in directory with TERM=xterm-256color on a terminal of
    // the given size.
    PtySession(const std::filesystem::path& program, const std::filesystem::path& directory,
               TerminalSize size);
    // The same with arguments; with watch_child, argv[0] is a program that
    // runs another (strace), and the waits for a key watch that one.
    PtySession(const std::vector<std::string>& argv, const std::filesystem::path& directory,
               TerminalSize size, bool watch_child = false);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void send(std::string_view keys);

    // Reads what the program writes until the screen shows every text of
    // expected and the program sits in a read of the terminal, with nothing
    // more on its way. Returns the bytes written since the last call.
    std::size_t wait_for_key_read(const std::vector<std::string_view>& expected);

    // Waits for the program to end; returns its exit status.
    int wait_for_exit();
    // When wait_for_exit saw the program end.
    Clock::time_point ended() const { return ended_; }

    const TerminalScreen& screen() const { return screen_; }
    // Every byte that the program has written to the terminal.
    const std::string& output() const { return output_; }
    Clock::time_point started() const { return started_; }
    Clock::time_point last_output() const { return last_output_; }

  private:
    // Reads what is there within timeout; false when nothing came.
    bool read_output(std::chrono::milliseconds timeout);
    bool waits_for_input();
    [[noreturn]] void fail(const std::string& what) const;

    std::string name_;
    pid_t pid_ = -1;
    pid_t watched_ = -1;  // the process whose reads are watched: pid_ or its child
    bool watch_child_ = false;
    Clock::time_point ended_;
    int master_ = -1;
    TerminalScreen screen_;
    std::string output_;
    Clock::time_point started_;
    Clock::time_point last_output_;
};
