#include "setup/player_editor.h"

void player_editor(Console&, SetupState&) {}
