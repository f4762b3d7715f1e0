#include "setup/reset.h"

#include <algorithm>
#include <string>
#include <vector>

#include "history/change_recorder.h"
#include "session/player_base_reset.h"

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
    const bool deleted_unrecorded = reset_player_base_files(
        records, files, recorder, [&](const std::string& line) { failures.add(line); });
    recorder.finish();
    if (deleted_unrecorded) files.not_in_history(recorder.problem());

    console.printf("\nDone...\nPress a key...");
    console.getch();
}
