#include "setup/editor_loop.h"

#include <algorithm>

void run_editor(Console& console, const std::function<void()>& draw,
                std::span<const KeyBinding> keys) {
    for (;;) {
        console.clrscr();
        draw();
        const KeyBinding* binding = nullptr;
        while (!binding) {
            const Key key = console.getch();
            const auto found = std::find_if(keys.begin(), keys.end(),
                                            [key](const KeyBinding& b) { return b.key == key; });
            if (found != keys.end()) binding = &*found;
        }
        if (binding->command() == EditorStep::leave) return;
    }
}
