// What embsetup works on: the seven records and the editors' cursors.
#pragma once

#include <cstdint>

#include "data/records.h"

struct SetupState {
    Records records;
    // The entry an editor shows; the loop counter of the reset.
    int16_t counter = 0;
    // The monster number within its level; scratch in the player editor.
    int16_t cnt = 0;
    // Scratch text: "Yes"/"No", and the names of message files.
    char strbuf[40] = {};
    // Set by the reset, which deleted converse.dat: the quit then creates it
    // only if the conversation in memory holds anything but zero bytes.
    bool converse_deleted = false;
};
