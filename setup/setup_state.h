// What embsetup works on: the seven records, what the reset did to them,
// and whether the player base can be reset.
#pragma once

#include "data/records.h"

struct SetupState {
    Records records;
    // Set by the reset, which deleted converse.dat: the quit then creates it
    // only if the conversation in memory holds anything but zero bytes.
    bool converse_deleted = false;
    // users.dat could not be read at start-up: it is not written at quit, so
    // the reset, which only empties names in it, is refused.
    bool player_base_unread = false;
};
