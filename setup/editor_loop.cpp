/*
 * Runs an editor as a cycle of a draw callback and a key table, and writes over the prompt row.
 * The step a command returns decides whether the cycle draws again, holds a notice for one key, or
 * ends. The notice's text stays with the caller.
 */
#include "setup/editor_loop.h"

#include <algorithm>

void run_editor(Console& console, const std::function<void()>& draw,
                std::span<const KeyBinding> keys) {
    bool notice_shown = false;
    for (;;) {
        console.clrscr();
        draw();
        const KeyBinding* binding = nullptr;
        while (!binding) {
            const Key key = console.getch();
            // The first match wins, so of two bindings of one key the earlier runs.
            const auto found = std::find_if(keys.begin(), keys.end(),
                                            [key](const KeyBinding& b) { return b.key == key; });
            if (found != keys.end())
                binding = &*found;
            else if (notice_shown)
                break;  // the notice goes: the screen is drawn again without it
        }
        notice_shown = false;
        if (!binding) continue;
        const EditorStep step = binding->command();
        if (step == EditorStep::leave) return;
        notice_shown = step == EditorStep::redraw_with_notice;
    }
}

void replace_prompt_row(Console& console, const std::string& text) {
    // One short of the full row, since filling the last column could move the cursor to the next
    // row.
    const std::string blank(Screen::columns - 1, ' ');
    console.printf("\r%s\r%s", blank.c_str(), text.c_str());
}

void show_notice(Console& console, std::string& notice) {
    if (notice.empty()) return;
    replace_prompt_row(console, notice);
    notice.clear();
}
