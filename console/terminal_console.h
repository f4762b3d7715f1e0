// The console on the real terminal, through ncursesw. The screen model is
// shown cell by cell as code page 437 characters, so no byte of it ever
// reaches the terminal as a control; before each key read the terminal is
// brought up to date with whichever is shorter: the cells that changed, or
// the screen cleared and printed whole.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/console.h"

// Why the console cannot run here: "standard input is not a terminal" or
// "standard output is not a terminal"; empty when both are terminals. Asked
// before anything else is done, so that nothing is opened in vain.
std::optional<std::string> terminal_problem();

class TerminalConsole : public Console {
  public:
    // Takes over the terminal: raw keys, no echo, the model as tall as the
    // terminal (at least 24 rows). Throws std::runtime_error when the
    // terminal cannot be used (an unknown TERM, say).
    TerminalConsole();
    // Gives the terminal back as it was.
    ~TerminalConsole() override;

  protected:
    // Brings the terminal up to date from the model, then waits for a key
    // or a paste without spinning; the terminal's bytes are read and decoded
    // here, whole sequences at a time. Throws ConsoleClosed on a hangup, a
    // terminate signal or the end of input.
    ConsoleInput next_input() override;

  private:
    struct Terminal;
    std::unique_ptr<Terminal> terminal_;
};
