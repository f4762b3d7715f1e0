// Key bindings that the table editors share: stepping a cursor through its
// entries and the return to the main menu.
#pragma once

#include <cstdint>
#include <vector>

#include "setup/editor_loop.h"

// back and back_alt step cursor down by one, stopping at 0; forward and
// forward_alt step it up by one, stopping at last. Neither wraps.
void add_stepping_keys(std::vector<KeyBinding>& keys, int16_t& cursor, int16_t last, Key back,
                       Key back_alt, Key forward, Key forward_alt);

// '<' and ',' step back, '>' and '.' forward: the entry cursor of every table editor.
void add_entry_keys(std::vector<KeyBinding>& keys, int16_t& cursor, int16_t last);

// R and r: back to the main menu, without a word.
void add_return_keys(std::vector<KeyBinding>& keys);

// The keys of an editor of one table: the entry cursor's and the return.
std::vector<KeyBinding> entry_and_return_keys(int16_t& cursor, int16_t last);
