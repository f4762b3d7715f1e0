/*
 * Builds lists of key bindings whose commands move a cursor or leave the editor. The commands hold
 * the cursor by reference, so it must outlive the list.
 */
#include "setup/editor_keys.h"

void add_stepping_keys(std::vector<KeyBinding>& keys, int16_t& cursor, int16_t last, Key back,
                       Key back_alt, Key forward, Key forward_alt) {
    const auto step_back = [&cursor] {
        if (cursor > 0) --cursor;
        return EditorStep::redraw;
    };
    // last is copied while cursor is referenced: with last 4, a step from 3 gives 4 and the next
    // one stays at 4, still redrawing.
    const auto step_forward = [&cursor, last] {
        if (cursor < last) ++cursor;
        return EditorStep::redraw;
    };
    keys.push_back({back, step_back});
    keys.push_back({back_alt, step_back});
    keys.push_back({forward, step_forward});
    keys.push_back({forward_alt, step_forward});
}

void add_entry_keys(std::vector<KeyBinding>& keys, int16_t& cursor, int16_t last) {
    add_stepping_keys(keys, cursor, last, '<', ',', '>', '.');
}

void add_return_keys(std::vector<KeyBinding>& keys) {
    const auto leave = [] { return EditorStep::leave; };
    keys.push_back({'R', leave});
    keys.push_back({'r', leave});
}

std::vector<KeyBinding> entry_and_return_keys(int16_t& cursor, int16_t last) {
    std::vector<KeyBinding> keys;
    add_entry_keys(keys, cursor, last);
    add_return_keys(keys);
    return keys;
}
