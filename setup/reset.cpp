#include "setup/reset.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "data/file_names.h"

namespace {

bool is_yes(Key key) {
    return key == 'Y' || key == 'y';
}

// Reads one answer, with echo.
bool confirmed(Console& console) {
    return is_yes(console.getche());
}

// Deletes a game file under the name the store would open it by. A missing
// file is passed over in silence; one that stays is named on a row of its
// own with the reason. unlink, not remove: a directory of that name is
// never taken for the game's file.
void delete_game_file(Console& console, const char* lower_name) {
    const std::optional<std::string> name = resolve_game_file(lower_name);
    if (!name) {
        console.printf("\nCould not delete %s: %s", lower_name, ambiguous_name_reason);
        return;
    }
    if (unlink(name->c_str()) == 0 || errno == ENOENT) return;
    const int error = errno;
    console.printf("\nCould not delete %s: %s", name->c_str(), std::strerror(error));
}

}  // namespace

void reset_player_base(Console& console, SetupState& state) {
    console.printf("\n\nDo you wish to reset the player base of Embrith? ");
    if (!confirmed(console)) return;
    console.printf("\nAre you sure? ");
    if (!confirmed(console)) return;

    for (int slot = 0; slot < player_slots; ++slot) {
        state.records.userbase.player[slot][0] = '\0';
        const std::string message_file = "message." + std::to_string(slot);
        delete_game_file(console, message_file.c_str());
    }

    // The conversation goes with the player base. Emptied in memory as the
    // next start would create it, so the editor shows what the game will
    // have; the quit recreates converse.dat only for lines typed after this.
    state.records.converse = Converse{};
    state.converse_deleted = true;
    delete_game_file(console, "converse.dat");
    delete_game_file(console, "news.dat");

    console.printf("\nDone...\nPress a key...");
    console.getch();
}
