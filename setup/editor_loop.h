// The cycle that every editor runs: draw the whole screen on a cleared
// console, read a key, look it up, act, draw again.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "console/console.h"

// What a key's command asks of the loop afterwards: draw the screen again;
// draw it again with a notice on its prompt row (the draw prints it), which
// the next key takes away, also one that no binding names; or leave.
enum class EditorStep { redraw, redraw_with_notice, leave };

struct KeyBinding {
    Key key;
    std::function<EditorStep()> command;
};

// Runs an editor until a command returns EditorStep::leave. draw prints the
// screen from the top of a cleared console. A key that no binding names is
// ignored: nothing is printed, nothing is drawn, the next key is read.
void run_editor(Console& console, const std::function<void()>& draw,
                std::span<const KeyBinding> keys);

// Replaces the row of the cursor with text, the cursor behind it: a question
// or a notice in place of the editor's prompt.
void replace_prompt_row(Console& console, const std::string& text);

// The notice that a command left, if any, in place of the prompt, and
// forgotten: the draw after the next key shows the prompt again.
void show_notice(Console& console, std::string& notice);
