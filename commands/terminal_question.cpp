/*
 * Puts one question and reads one line in answer, on the controlling terminal if it opens, so that
 * the operator is still reached when standard input or output is redirected. Otherwise standard
 * input itself has to be a terminal.
 */
#include "commands/terminal_question.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace {

// The line up to its end or the end of input, without the newline.
std::string read_line(int fd) {
    std::string line;
    char c;
    for (;;) {
        // One byte at a time, so that nothing after the newline is taken from the input.
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') return line;
        line += c;
    }
}

void write_all(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t put = write(fd, text.data() + sent, text.size() - sent);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        sent += static_cast<std::size_t>(put);
    }
}

bool is_yes(std::string answer) {
    // Only trailing white space goes, a carriage return included: "Yes " counts as yes, while " y"
    // does not.
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())))
        answer.pop_back();
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "y" || answer == "yes";
}

}  // namespace

std::optional<bool> ask_on_terminal(const std::string& question) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        write_all(tty, question);
        const bool yes = is_yes(read_line(tty));
        close(tty);
        return yes;
    }
    if (!isatty(STDIN_FILENO)) return std::nullopt;
    write_all(STDERR_FILENO, question);
    return is_yes(read_line(STDIN_FILENO));
}
