/*
 * Plays a prepared queue of keys, pastes and closings to the code that reads from the console. The
 * push methods append steps, next_input takes them from the front, and row and rows show what is
 * on the screen.
 */
#include "tests/support/scripted_console.h"

ScriptedConsole::ScriptedConsole(std::string_view keys) : Console(test_rows) {
    push_keys(keys);
}

void ScriptedConsole::push_keys(std::string_view keys) {
    // The cast keeps bytes from 0x80 up positive: 0xE9 becomes key 233, not a negative number.
    for (const char byte : keys) push_key(static_cast<unsigned char>(byte));
}

void ScriptedConsole::push_key(Key key) {
    script_.push_back({{key, false, {}}, false, 0});
}

void ScriptedConsole::push_paste(std::string_view text) {
    script_.push_back({{0, true, std::string(text)}, false, 0});
}

void ScriptedConsole::push_end_of_input() {
    // Signal 0 marks an end of input without a signal.
    script_.push_back({{}, true, 0});
}

void ScriptedConsole::push_signal(int signal_number) {
    script_.push_back({{}, true, signal_number});
}

std::string ScriptedConsole::row(int y) const {
    // Rows count from 1 here and from 0 in the screen, so row(14) reads row_text(13).
    return screen().row_text(y - 1);
}

std::vector<std::string> ScriptedConsole::rows() const {
    std::vector<std::string> all;
    for (int y = 0; y < screen().rows(); ++y) all.push_back(screen().row_text(y));
    return all;
}

ConsoleInput ScriptedConsole::next_input() {
    // A console that went away stays away, as a real terminal does.
    if (closed_signal_) throw ConsoleClosed(*closed_signal_);
    // Throwing ends code that asks for more input than the test scripted, where a real console
    // would wait.
    if (script_.empty()) throw ScriptRanOut();
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.closes) {
        closed_signal_ = step.signal;
        throw ConsoleClosed(step.signal);
    }
    return std::move(step.input);
}
