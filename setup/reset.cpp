#include "setup/reset.h"

void reset_player_base(Console&, SetupState&) {}
