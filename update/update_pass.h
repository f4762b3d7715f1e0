// The update pass of embupdat over the player base.
#pragma once

#include "data/userbase.h"

// For every slot 0..249: player_att += player_addatt + player_startatt in
// 16-bit two's-complement arithmetic (32767 + 1 wraps to -32768), then both
// amounts become 0. Nothing else of the record changes.
void update_pass(Userbase& userbase);
