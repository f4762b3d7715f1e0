// The test backend: a scripted keyboard and the in-memory screen.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

class ScriptedConsole : public Console {
  public:
    static constexpr int test_rows = 25;

    // keys: one key per byte.
    explicit ScriptedConsole(std::string_view keys = {});

    void push_keys(std::string_view keys);
    void push_key(Key key);
    // A paste of text (code page 437 bytes), as the terminal console gives it.
    void push_paste(std::string_view text);
    // The console goes away when the script reaches this point.
    void push_end_of_input();
    void push_signal(int signal_number);

    // Row y counted from 1, as its bytes with trailing blanks removed.
    std::string row(int y) const;
    std::vector<std::string> rows() const;
    bool script_done() const { return script_.empty(); }

  protected:
    // Throws std::logic_error when the script has run out, so a test that
    // expects more keys fails at once instead of hanging. After the end of
    // input or a signal every further read throws ConsoleClosed again.
    ConsoleInput next_input() override;

  private:
    struct Step {
        ConsoleInput input;
        bool closes;
        int signal;
    };
    std::deque<Step> script_;
    std::optional<int> closed_signal_;
};
