// The console on the real terminal, through termios and the terminal's
// terminfo description. The screen model is shown cell by cell as code page
// 437 characters, so no byte of it ever reaches the terminal as a control;
// before each key read the terminal is brought up to date with whichever is
// shorter: the cells that changed, or the screen cleared and printed whole.
//
// The terminal is taken over and given back with one pair of byte strings
// from its description, the same on every way out: the end, SIGHUP, SIGINT
// and SIGTERM (which end the program through ConsoleClosed), SIGQUIT and the
// crash signals (which then take their course), and SIGTSTP, after which
// SIGCONT takes it over again and redraws it whole (also after SIGSTOP).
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
    // terminal (at least 24 rows). Throws std::runtime_error with what is
    // missing and what to do when the terminal cannot be used (TERM unset,
    // say, or without a description).
    TerminalConsole();
    // Gives the terminal back as it was.
    ~TerminalConsole() override;

    // Why another description than TERM's stands in, when one does.
    std::optional<std::string> description_note() const;

    // Brings the terminal up to date from the model.
    void show_now() override;
    void bell() override;

  protected:
    // Brings the terminal up to date from the model, then waits for a key
    // or a paste without spinning; the terminal's bytes are read and decoded
    // here, whole sequences at a time. Throws ConsoleClosed on a hangup, a
    // interrupt or terminate signal or the end of input, and while the
    // terminal is too small on Q (a quit) and Ctrl-C (as SIGINT).
    ConsoleInput next_input() override;

  private:
    struct Terminal;
    std::unique_ptr<Terminal> terminal_;
};
