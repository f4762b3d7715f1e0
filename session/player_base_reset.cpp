#include "session/player_base_reset.h"

#include <optional>

#include "data/file_names.h"
#include "session/file_deletion.h"

namespace {

std::string message_file(int slot) {
    return "message." + std::to_string(slot);
}

}  // namespace

ResetContents reset_contents(const Userbase& userbase) {
    ResetContents contents;
    const auto add_if_there = [&](const std::string& lower_name) {
        if (!game_file_absent(lower_name))
            contents.files.push_back(look_up_game_file(lower_name).name);
    };
    for (int slot = 0; slot < player_slots; ++slot) {
        if (userbase.player[slot][0] != '\0') ++contents.named_players;
        add_if_there(message_file(slot));
    }
    add_if_there("news.dat");
    add_if_there("converse.dat");
    return contents;
}

bool reset_player_base_files(Records& records, FileSession& files, ChangeRecorder& recorder,
                             const std::function<void(const std::string& line)>& on_kept) {
    FileDeletion deletion(recorder);
    // True when the file is gone.
    const auto delete_game_file = [&](const std::string& lower_name) {
        const std::optional<std::string> kept = deletion.remove(lower_name.c_str());
        if (kept) on_kept(*kept);
        return !kept;
    };
    for (int slot = 0; slot < player_slots; ++slot) {
        records.userbase.player[slot][0] = '\0';
        delete_game_file(message_file(slot));
    }

    // The conversation goes with the player base. Emptied in memory as the
    // next start would create it, so the editor shows what the game will
    // have; the save recreates converse.dat only for lines typed after this.
    records.converse = Converse{};
    if (delete_game_file("converse.dat")) files.mark_deleted(converse_file(records.converse));
    delete_game_file("news.dat");
    return deletion.deleted_unrecorded();
}
