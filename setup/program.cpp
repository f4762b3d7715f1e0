#include "setup/program.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/directory_lock.h"
#include "data/game_directory.h"
#include "session/file_session.h"
#include "setup/armour_weapon_editor.h"
#include "setup/class_editor.h"
#include "setup/converse_editor.h"
#include "setup/editor_loop.h"
#include "setup/general_options_editor.h"
#include "setup/monster_editor.h"
#include "setup/player_editor.h"
#include "setup/reset.h"

namespace {

std::string closed_by(int signal) {
    switch (signal) {
        case 0:
            return "terminal closed, ";
        case SIGHUP:
            return "hangup: ";
        case SIGTERM:
            return "terminated: ";
        case SIGINT:
            return "interrupted: ";
        default:
            return std::string("signal ") + std::to_string(signal) + ": ";
    }
}

// The line that names the files the start-up created, since they were
// missing, in the game directory by its absolute name; nothing when it
// created none. A directory where all were missing held no game, and may
// be the wrong one.
std::optional<std::string> created_files_line(const std::vector<std::string>& created,
                                              std::size_t all_files) {
    if (created.empty()) return std::nullopt;
    const std::string directory = shown_game_directory();
    if (created.size() == all_files)
        return directory + ": no game here; created the seven files of an empty world";
    // Each is created under its own lower-case name, which needs no escape.
    std::string names;
    for (const std::string& name : created) names += (names.empty() ? "" : ", ") + name;
    return directory + ": created " + names;
}

void draw_main_menu(Console& console) {
    console.printf("E M B S E T U P\n");
    console.printf("Embrith Setup and Editor Program\n\n");
    console.printf("<A>rmour Editor\n");
    console.printf("<B>ar Conversation Editor\n");
    console.printf("<C>lass Editor\n");
    console.printf("<G>eneral Options\n");
    console.printf("<M>onster Editor\n");
    console.printf("<P>layer Editor\n");
    console.printf("<W>eapon Editor\n");
    console.printf("<R>ESET PLAYER BASE\n");
    console.printf("<Q>uit to DOS\n\n");
    console.printf("What will you do? ");
}

// The main menu until Q. Each editor opens on its first entry, since it
// starts its cursors anew each time.
void run_main_menu(Console& console, Records& r, FileSession& files) {
    const PlayerTables player_tables{r.armour, r.weapon, r.clas};
    const struct {
        char key;
        std::function<void()> run;
    } entries[] = {
        {'A', [&] { armour_editor(console, r.armour); }},
        {'B', [&] { converse_editor(console, r.converse, r.userbase); }},
        {'C', [&] { class_editor(console, r.clas); }},
        {'G', [&] { general_options_editor(console, r.configuration); }},
        {'M', [&] { monster_editor(console, r.monsters); }},
        {'P',
         [&] {
             int16_t slot = 0;
             player_editor(console, r.userbase, player_tables, slot);
         }},
        {'W', [&] { weapon_editor(console, r.weapon); }},
        {'R', [&] { reset_player_base(console, r, files); }},
    };

    std::vector<KeyBinding> keys;
    for (const auto& entry : entries) {
        const auto open = [&entry] {
            entry.run();
            return EditorStep::redraw;
        };
        keys.push_back({entry.key, open});
        keys.push_back({entry.key - 'A' + 'a', open});
    }
    const auto quit = [&console] {
        console.printf("\n");
        return EditorStep::leave;
    };
    keys.push_back({'Q', quit});
    keys.push_back({'q', quit});

    run_editor(
        console, [&console] { draw_main_menu(console); }, keys);
}

// How many rows of the screen a line takes.
int rows_of(const std::string& line) {
    return std::max<int>(1,
                         static_cast<int>((line.size() + Screen::columns - 1) / Screen::columns));
}

int rows_of(const std::vector<std::string>& lines) {
    int rows = 0;
    for (const std::string& line : lines) rows += rows_of(line);
    return rows;
}

// Words on rows of the screen, one blank between them: a word that would
// not fit on the row begins the next one.
std::vector<std::string> wrapped(const std::vector<std::string>& words) {
    std::vector<std::string> rows;
    for (const std::string& word : words) {
        if (rows.empty() || rows.back().size() + 1 + word.size() > Screen::columns)
            rows.push_back(word);
        else
            rows.back() += " " + word;
    }
    return rows;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::vector<std::string> wrapped(const std::string& text) {
    return wrapped(words_of(text));
}

void print_rows(Console& console, const std::vector<std::string>& rows) {
    for (const std::string& row : rows) console.printf("%s\n", row.c_str());
}

std::string other_session_line(const OpenSession& other) {
    return "another embsetup, pid " + std::to_string(other.pid) + ", user " + other.user +
           ", open since " + other.since +
           ": the later save merges field by field and asks about fields you both changed";
}

// Before the main menu: the other sessions on the game directory, what
// went wrong at start-up and the files of a size not their layout's, while
// the operator can still mend it (and start again) instead of editing in
// vain. The size lines take the rows that the rest leaves; those that do
// not fit are counted on the last of them.
void show_start_notice(Console& console, const FileSession& files,
                       const std::vector<OpenSession>& other_sessions) {
    const std::vector<std::string>& sizes = files.size_lines();
    if (files.load_problems().empty() && sizes.empty() && other_sessions.empty()) return;
    std::vector<std::string> top;
    for (const OpenSession& other : other_sessions) {
        const std::vector<std::string> rows = wrapped(other_session_line(other));
        top.insert(top.end(), rows.begin(), rows.end());
    }
    if (!other_sessions.empty()) top.emplace_back();
    std::vector<std::string> bottom;
    if (!files.load_problems().empty() || !sizes.empty()) {
        top.insert(top.end(), {"Problems with the game files:", ""});
        for (const std::string& problem : files.load_problems()) {
            const std::vector<std::string> rows = wrapped(problem);
            top.insert(top.end(), rows.begin(), rows.end());
        }
        bottom.emplace_back();
        if (const std::vector<std::string> unread = files.unread_files(); !unread.empty()) {
            std::vector<std::string> words =
                words_of("These files will not be written when you quit:");
            for (std::size_t i = 0; i < unread.size(); ++i)
                words.push_back(unread[i] + (i + 1 < unread.size() ? "," : ""));
            const std::vector<std::string> rows = wrapped(words);
            bottom.insert(bottom.end(), rows.begin(), rows.end());
        }
    }
    console.clrscr();
    print_rows(console, top);
    // The prompt's row stays below the last line.
    int rows_left = console.screen().rows() - 1 - rows_of(top) - rows_of(bottom);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::vector<std::string> rows = wrapped(sizes[i]);
        const bool last = i + 1 == sizes.size();
        // The row for "and N more" stays while more are to come.
        if (rows_of(rows) > rows_left - (last ? 0 : 1)) {
            const std::size_t more = sizes.size() - i;
            console.printf("and %lu more file%s of the wrong size (embsetup --check names them)\n",
                           more, more == 1 ? "" : "s");
            break;
        }
        print_rows(console, rows);
        rows_left -= rows_of(rows);
    }
    print_rows(console, bottom);
    console.printf("Press any key to go on.");
    console.getch();
}

// After a save that failed: its report, and whether to try again once the
// operator has mended the cause (a permission, a full disk).
bool ask_to_try_again(Console& console, const std::vector<std::string>& report) {
    console.clrscr();
    for (const std::string& line : report) console.printf("%s\n", line.c_str());
    console.printf("\nTry again? (Y/N) ");
    const Key answer = console.getch();
    return answer == 'Y' || answer == 'y';
}

// Before a save: the values that the operator and another program both
// changed, as many as fit on the screen, and whether the operator's stand.
// Only Y or N answers.
bool ask_to_keep_yours(Console& console, const std::vector<Conflict>& conflicts) {
    console.clrscr();
    console.printf("Another program changed fields that you changed too:\n");
    // Below the title: the lines, a blank row and the question.
    int rows_left = console.screen().rows() - 3;
    for (std::size_t i = 0; i < conflicts.size(); ++i) {
        const std::string line = conflicts[i].line();
        const bool last = i + 1 == conflicts.size();
        // The room for "and N more" stays while more are to come.
        if (rows_of(line) > rows_left - (last ? 0 : 1)) {
            console.printf("and %lu more\n", conflicts.size() - i);
            break;
        }
        console.printf("%s\n", line.c_str());
        rows_left -= rows_of(line);
    }
    console.printf("\nKeep your values (Y), or take those on disk (N)? ");
    for (;;) {
        const Key answer = console.getch();
        if (answer == 'Y' || answer == 'y') return true;
        if (answer == 'N' || answer == 'n') return false;
    }
}

// Asks about the conflicts that a save would settle for the operator and
// that were not asked about yet, and drops the operator's values where the
// answer is to take those on disk. A conflict that comes up only after the
// question keeps the operator's value, and the save's lines name it.
void settle_conflicts(Console& console, FileSession& files, std::vector<Conflict>& asked) {
    std::vector<Conflict> conflicts = files.conflicts_now();
    std::erase_if(conflicts, [&](const Conflict& conflict) {
        return std::ranges::find(asked, conflict) != asked.end();
    });
    if (conflicts.empty()) return;
    const bool keep_yours = ask_to_keep_yours(console, conflicts);
    asked.insert(asked.end(), conflicts.begin(), conflicts.end());
    if (!keep_yours) files.take_disk_values(conflicts);
}

}  // namespace

RunReport run_embsetup(Console& console, Records& records,
                       const std::vector<OpenSession>& other_sessions) {
    // While another of our tools writes, the screen says why nothing
    // happens; a console that is gone by then does not stop the load or the
    // save.
    const auto say_waiting = [&console](const std::string& holder) {
        try {
            console.printf("\nWaiting for another embsetup or embupdat to finish...");
            if (!holder.empty()) console.printf("\n(the lock is held by %s)", holder.c_str());
            console.show_now();
        } catch (const ConsoleClosed&) {
        }
    };
    // The files are read under the shared lock, so that none is read in the
    // middle of another of our tools' write in place.
    std::optional<DirectoryLock> reading(std::in_place, LockMode::shared,
                                         DirectoryLock::default_wait, say_waiting);
    FileSession files(records);
    if (reading->timed_out())
        files.add_load_problem(directory_locked_reason(reading->holder()) +
                               ", so the files were read while it may be writing them");
    reading.reset();
    RunReport report{0, files.load_problems()};
    if (const std::optional<std::string> created =
            created_files_line(files.created_files(), load_order(records).size()))
        report.messages.push_back(*created);

    // Every edit in memory is one the operator completed, so a console that
    // goes away (end of input, hangup, terminate) saves like Q does, and
    // asks nothing; so does a quit from a screen that can ask nothing.
    std::optional<ConsoleClosed> closed;
    try {
        show_start_notice(console, files, other_sessions);
        run_main_menu(console, records, files);
    } catch (const ConsoleClosed& closing) {
        closed = closing;
    }

    // Nobody can answer a console that is gone: the operator's values stand.
    std::vector<Conflict> asked;
    if (!closed) {
        try {
            settle_conflicts(console, files, asked);
        } catch (const ConsoleClosed& closing) {
            closed = closing;
        }
    }
    // Each round is one change of the history.
    auto recorder = std::make_unique<ChangeRecorder>("embsetup", "save");
    bool all_saved = files.save_pending(
        *recorder, closed ? std::function<void(const std::string&)>{} : say_waiting);
    recorder->finish();
    if (!closed) {
        try {
            while (!all_saved && ask_to_try_again(console, files.report())) {
                settle_conflicts(console, files, asked);
                recorder = std::make_unique<ChangeRecorder>("embsetup", "save");
                all_saved = files.save_pending(*recorder, say_waiting);
                recorder->finish();
            }
        } catch (const ConsoleClosed& closing) {
            closed = closing;
        }
    }

    const std::vector<std::string> reports = files.report();
    report.messages.insert(report.messages.end(), reports.begin(), reports.end());
    // One line for each reason, however many changes it kept out.
    std::vector<std::string> history_problems = files.history_problems();
    if (!recorder->problem().empty() &&
        std::ranges::find(history_problems, recorder->problem()) == history_problems.end())
        history_problems.push_back(recorder->problem());
    for (const std::string& problem : history_problems)
        report.messages.push_back(not_in_history_line(problem));
    const bool recorded = history_problems.empty();
    const bool all_written = files.all_written();
    if (closed && !closed->quit)
        report.messages.push_back(
            closed_by(closed->signal) +
            (all_written ? "all files saved" : "not every file could be saved"));
    report.exit_status = !all_written ? 1 : recorded ? 0 : 3;
    return report;
}
