/*
 * Resets the player base in one run: it loads the files, works out what would go, shows it or asks
 * about it, and only then changes anything. The same ResetContents feeds the dry run's list and
 * the question. The recorder is made after the answer, so a dry run or a refusal never reaches it,
 * and the reset and the save that follows share it.
 */
#include "commands/reset.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "commands/change_status.h"
#include "commands/list.h"
#include "commands/terminal_question.h"
#include "data/game_directory.h"
#include "history/change_recorder.h"
#include "session/file_session.h"
#include "session/player_base_reset.h"
#include "text/printable.h"

namespace {

std::string players_text(int count) {
    return std::to_string(count) + (count == 1 ? " player" : " players");
}

// "delete 6 players, message.0, news.dat and converse.dat".
std::string deletion_text(const ResetContents& contents) {
    // A comma goes before each file but the last, which gets "and"; with no files the text ends at
    // the players.
    std::string text = "delete " + players_text(contents.named_players);
    for (std::size_t i = 0; i < contents.files.size(); ++i)
        text += (i + 1 == contents.files.size() ? " and " : ", ") + printable(contents.files[i]);
    return text;
}

}  // namespace

int run_reset(const ResetRequest& request) {
    const std::string directory = shown_game_directory();
    // Checked before anything is loaded, so that a directory without a game gets an exit status of
    // its own.
    if (holds_no_game_file()) {
        report("embsetup", directory + ": no game here (none of the seven files)");
        return no_game_status;
    }
    const auto records = std::make_unique<Records>();
    FileSession files(*records);
    for (const std::string& problem : files.load_problems()) report("embsetup", problem);
    // Its emptied names could never be saved, while the files it deletes
    // would be gone.
    if (files.player_base_unread()) {
        report("embsetup", "the player base could not be read, so it cannot be reset");
        return 1;
    }

    const ResetContents contents = reset_contents(records->userbase);
    if (request.dry_run) {
        std::printf("%s\n", players_text(contents.named_players).c_str());
        for (const std::string& name : contents.files) std::printf("%s\n", printable(name).c_str());
        return 0;
    }
    if (!request.yes) {
        // No value means that nobody could be asked, which is status 2; an answer of no is status
        // 1.
        const std::optional<bool> yes = ask_on_terminal(
            "Reset the player base in " + directory + ": " + deletion_text(contents) + "? (y/N) ");
        if (!yes) {
            report("embsetup", "--reset asks on a terminal; give --yes to reset without asking");
            return 2;
        }
        if (!*yes) {
            report("embsetup", "nothing reset");
            return 1;
        }
    }

    ChangeRecorder recorder("embsetup", "reset");
    bool all_done = true;
    // Each line handed back counts as a failure, yet the save below still runs.
    reset_player_base_files(*records, files, recorder, [&](const std::string& line) {
        report("embsetup", line);
        all_done = false;
    });
    files.save_pending(recorder);
    for (const std::string& line : files.report()) report("embsetup", line);
    if (!files.all_written()) all_done = false;
    return finish_change(recorder, all_done);
}
