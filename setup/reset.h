// The reset of the player base.
#pragma once

#include "console/console.h"
#include "data/records.h"
#include "session/file_session.h"

// Asks twice; on Y or y both times empties every player's name, deletes the
// game's message files, converse.dat and news.dat, and empties the
// conversation in memory, which files then knows for deleted: the quit
// creates converse.dat again only when lines were typed after the reset.
// Refused when files could not read the player base.
void reset_player_base(Console& console, Records& records, FileSession& files);
