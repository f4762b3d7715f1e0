// What embsetup works on: the seven records, and what the reset did to them.
#pragma once

#include "data/records.h"

struct SetupState {
    Records records;
    // Set by the reset, which deleted converse.dat: the quit then creates it
    // only if the conversation in memory holds anything but zero bytes.
    bool converse_deleted = false;
};
