#include "setup/reset.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "history/change_recorder.h"
#include "session/file_deletion.h"

namespace {

bool is_yes(Key key) {
    return key == 'Y' || key == 'y';
}

// Reads one answer, with echo.
bool confirmed(Console& console) {
    return is_yes(console.getche());
}

// The rows below the answers where the files that could not be deleted are
// named, one each. When they are full, the names scroll within them, so that
// the answers above and "Done..." below stay on the screen.
class FailureRows {
  public:
    explicit FailureRows(Console& console)
        : console_(console),
          first_row_(console.wherey() + 1),
          // "Done..." and "Press a key..." take the last two rows.
          last_row_(std::max(first_row_, console.screen().rows() - 2)) {}

    void add(const std::string& line) {
        lines_.push_back(line);
        if (used_rows_ + rows_of(line) <= last_row_ - first_row_ + 1) {
            console_.printf("\n%s", line.c_str());
            used_rows_ += rows_of(line);
            return;
        }
        // The newest names that fit, from the first row of the area on.
        std::size_t first = lines_.size();
        int rows = 0;
        while (first > 0 && rows + rows_of(lines_[first - 1]) <= last_row_ - first_row_ + 1)
            rows += rows_of(lines_[--first]);
        const std::string blank_row(Screen::columns, ' ');
        for (int y = first_row_; y <= last_row_; ++y) {
            console_.gotoxy(1, y);
            console_.printf("%s", blank_row.c_str());
        }
        console_.gotoxy(1, first_row_);
        for (std::size_t i = first; i < lines_.size(); ++i) {
            if (i > first) console_.printf("\n");
            console_.printf("%s", lines_[i].c_str());
        }
        used_rows_ = rows;
    }

  private:
    static int rows_of(const std::string& line) {
        return std::max<int>(
            1, static_cast<int>((line.size() + Screen::columns - 1) / Screen::columns));
    }

    Console& console_;
    int first_row_;
    int last_row_;
    int used_rows_ = 0;
    std::vector<std::string> lines_;
};

// Deletes a game file as a part of the reset's change; true when it is gone.
bool delete_game_file(FileDeletion& deletion, FailureRows& failures, const char* lower_name) {
    const std::optional<std::string> kept = deletion.remove(lower_name);
    if (kept) failures.add(*kept);
    return !kept;
}

}  // namespace

void reset_player_base(Console& console, Records& records, FileSession& files) {
    // Its emptied names could never be saved, while the messages and the
    // bar talk it deletes would be gone.
    if (files.player_base_unread()) {
        console.printf("\n\nThe player base could not be read, so it cannot be reset.\n");
        console.printf("Press any key to go on.");
        console.getch();
        return;
    }
    console.printf("\n\nDo you wish to reset the player base of Embrith? ");
    if (!confirmed(console)) return;
    console.printf("\nAre you sure? ");
    if (!confirmed(console)) return;

    FailureRows failures(console);
    ChangeRecorder recorder("embsetup", "reset");
    FileDeletion deletion(recorder);
    for (int slot = 0; slot < player_slots; ++slot) {
        records.userbase.player[slot][0] = '\0';
        const std::string message_file = "message." + std::to_string(slot);
        delete_game_file(deletion, failures, message_file.c_str());
    }

    // The conversation goes with the player base. Emptied in memory as the
    // next start would create it, so the editor shows what the game will
    // have; the quit recreates converse.dat only for lines typed after this.
    records.converse = Converse{};
    if (delete_game_file(deletion, failures, "converse.dat"))
        files.mark_deleted(converse_file(records.converse));
    delete_game_file(deletion, failures, "news.dat");
    recorder.finish();
    if (deletion.deleted_unrecorded()) files.not_in_history(recorder.problem());

    console.printf("\nDone...\nPress a key...");
    console.getch();
}
