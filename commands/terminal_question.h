// A yes-or-no question to the operator on the terminal, for a command that
// asks before it changes much.
#pragma once

#include <optional>
#include <string>

// Asks question on the controlling terminal (or on standard input and
// standard error, where standard input is a terminal and there is no
// controlling one) and reads one line: true for y or yes in any case,
// false for anything else or the end of input. Nothing when there is no
// terminal to ask on.
std::optional<bool> ask_on_terminal(const std::string& question);
