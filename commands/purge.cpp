/*
 * Deletes players by how long ago they last played: the player base is read once, players_gone
 * picks the slots and words a line for each, and the lines are printed before a dry run returns,
 * so both modes list the same players. A real run then empties the names, saves them through the
 * session, and goes on to the message files only if that save is complete. One recorder goes to
 * both the save and the deletions, and finish_change turns the outcome into the exit status.
 */
#include "commands/purge.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/change_status.h"
#include "data/last_played.h"
#include "data/records.h"
#include "data/store.h"
#include "data/text_field.h"
#include "history/change_recorder.h"
#include "session/file_deletion.h"
#include "session/file_session.h"
#include "text/printable.h"

namespace {

using std::chrono::sys_days;

// EMBRITH_TODAY's date, YYYY-MM-DD.
std::optional<sys_days> date_of(const std::string& text) {
    // The length of ten and the count of three work together: %c matches only if a character is
    // left after the day, which makes the count four. So 2025-12-18 passes, while 2025-12-1x is
    // refused.
    unsigned year = 0, month = 0, day = 0;
    char end = '\0';
    if (text.size() != 10 ||
        std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &end) != 3)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                           std::chrono::month{month}, std::chrono::day{day}};
    // Digits in the right places may still name no day: 2025-02-30 is refused here.
    if (!date.ok()) return std::nullopt;
    return sys_days{date};
}

// Today by the local clock, as the game dates a play; or EMBRITH_TODAY's
// date. Nothing, said on standard error, when that is no date.
std::optional<sys_days> today() {
    // An empty setting counts as unset and falls through to the clock.
    if (const char* setting = std::getenv("EMBRITH_TODAY"); setting && *setting) {
        const std::optional<sys_days> date = date_of(setting);
        if (!date)
            report("embsetup",
                   "EMBRITH_TODAY is '" + printable(setting) + "', not a date YYYY-MM-DD");
        return date;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 125 and 11 become December 2025.
    return sys_days{std::chrono::year{local.tm_year + 1900} /
                    std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                    std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// The line is worded while the name is still in the record, since run_purge empties it later.
struct Purged {
    int slot;
    std::string line;  // "slot 4: Oswin Tallowmere, last played 12/18/25"
};

// The named players of userbase who last played more than days days before
// today; the players whose date cannot be read are said and left out.
std::vector<Purged> players_gone(const Userbase& userbase, sys_days today, int days) {
    std::vector<Purged> gone;
    for (int slot = 0; slot < player_slots; ++slot) {
        const std::string_view name = field_text(userbase.player[slot]);
        if (name.empty()) continue;
        const std::string_view played = field_text(userbase.player_lastplayed[slot]);
        const std::string who = "slot " + std::to_string(slot) + ": " + printable(name);
        const std::optional<std::chrono::year_month_day> date = last_played_date(played);
        if (!date) {
            report("embsetup", who + ": last played '" + printable(played) +
                                   "', which is no date MM/DD/YY; kept");
            continue;
        }
        // Strictly more: with days at 30 and a last play on 12/18/25, 17 January 2026 is 30 days
        // on and keeps the player, while 18 January is 31 and does not.
        if ((today - sys_days{*date}).count() > days)
            gone.push_back({slot, who + ", last played " + printable(played)});
    }
    return gone;
}

std::string count_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " player" : " players");
}

}  // namespace

int run_purge(const PurgeRequest& request) {
    const std::optional<sys_days> now = today();
    if (!now) return 1;
    const auto records = std::make_unique<Records>();
    const GameFile users = users_file(records->userbase);
    const LoadResult read = read_record(users);
    if (read.outcome == LoadOutcome::failed) {
        report("embsetup", read.error->message());
        return 1;
    }
    FileSession session(users, read);

    const std::vector<Purged> gone = players_gone(records->userbase, *now, request.days);
    for (const Purged& player : gone) std::printf("%s\n", player.line.c_str());
    if (request.dry_run) {
        std::printf("%s would be purged\n", count_text(gone.size()).c_str());
        return 0;
    }
    if (gone.empty()) {
        std::printf("0 players purged\n");
        return 0;
    }

    ChangeRecorder recorder("embsetup", "purge " + std::to_string(request.days));
    // Only the first byte is cleared; the rest of the slot's data stays as it was read.
    for (const Purged& player : gone) records->userbase.player[player.slot][0] = '\0';
    session.save_pending(recorder);
    for (const std::string& line : session.report()) report("embsetup", line);
    // The message files go only with their players.
    if (!session.all_written()) return finish_change(recorder, false);
    bool all_done = true;
    {
        FileDeletion deletion(recorder);
        for (const Purged& player : gone) {
            const std::string message_file = "message." + std::to_string(player.slot);
            // A value here is the reason why the file was kept. The other files are still tried,
            // and the players stay purged.
            if (const std::optional<std::string> kept = deletion.remove(message_file.c_str())) {
                report("embsetup", *kept);
                all_done = false;
            }
        }
    }
    std::printf("%s purged\n", count_text(gone.size()).c_str());
    return finish_change(recorder, all_done);
}
