// The cycle that every editor runs: draw the whole screen on a cleared
// console, read a key, look it up, act, draw again.
#pragma once

#include <functional>
#include <span>

#include "console/console.h"

// What a key's command asks of the loop afterwards.
enum class EditorStep { redraw, leave };

struct KeyBinding {
    Key key;
    std::function<EditorStep()> command;
};

// Runs an editor until a command returns EditorStep::leave. draw prints the
// screen from the top of a cleared console. A key that no binding names is
// ignored: nothing is printed, nothing is drawn, the next key is read.
void run_editor(Console& console, const std::function<void()>& draw,
                std::span<const KeyBinding> keys);
