// The test backend: a scripted keyboard and the in-memory screen.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

// The program asked for a key after the script had run out. A type of its
// own, so that a test waiting for this cannot mistake a real fault (an
// out_of_range, say) for the program waiting for a key.
struct ScriptRanOut : std::runtime_error {
    ScriptRanOut()
        : std::runtime_error("the program asked for a key after the script had run out") {}
};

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
    // How many times the program rang the bell.
    int bells() const { return bells_; }
    void bell() override { ++bells_; }

  protected:
    // Throws ScriptRanOut when the script has run out, so a test that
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
    int bells_ = 0;
};
