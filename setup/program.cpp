#include "setup/program.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/store.h"
#include "setup/armour_weapon_editor.h"
#include "setup/class_editor.h"
#include "setup/converse_editor.h"
#include "setup/editor_loop.h"
#include "setup/general_options_editor.h"
#include "setup/monster_editor.h"
#include "setup/player_editor.h"
#include "setup/reset.h"

namespace {

// Each file's load, by its lower-case name: a file is saved under the name
// it was loaded by, and one whose load failed was never read, so it is never
// written over.
using LoadedFiles = std::map<std::string, LoadResult>;

LoadedFiles load_all(Records& records, RunReport& report) {
    LoadedFiles loaded;
    for (const GameFile& file : load_order(records)) {
        const LoadResult result =
            file.policy == FilePolicy::new_gets_defaults
                ? load_record(file, [&] { set_new_configuration_defaults(records.configuration); })
                : load_record(file);
        if (result.error) report.messages.push_back(result.error->message());
        loaded.emplace(file.name, result);
    }
    return loaded;
}

bool all_zero(std::span<const std::byte> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

// converse.dat after a reset deleted it: it stays absent unless the
// conversation in memory holds something the operator typed since.
SaveResult save_deleted_converse(const GameFile& file, const std::string& name) {
    const SaveResult saved = save_record(file, name, /*absent_is_expected=*/true);
    if (saved.outcome != SaveOutcome::absent || all_zero(file.record)) return saved;
    return create_record(file);
}

// Saves the seven records; returns whether every file that had to be saved was.
bool save_all(SetupState& state, const LoadedFiles& loaded, RunReport& report) {
    bool all_saved = true;
    for (const GameFile& file : save_order(state.records)) {
        const LoadResult& load = loaded.at(file.name);
        if (load.outcome == LoadOutcome::failed) {
            report.messages.push_back(
                StoreError{load.name, 0, "not written, since it could not be read at start-up"}
                    .message());
            all_saved = false;
            continue;
        }
        const bool deleted = file.policy == FilePolicy::deleted_by_reset && state.converse_deleted;
        const SaveResult result =
            deleted ? save_deleted_converse(file, load.name) : save_record(file, load.name);
        if (result.outcome == SaveOutcome::failed) {
            if (result.error) report.messages.push_back(result.error->message());
            all_saved = false;
        }
    }
    return all_saved;
}

std::string closed_by(int signal) {
    switch (signal) {
        case 0:
            return "terminal closed, ";
        case SIGHUP:
            return "hangup: ";
        case SIGTERM:
            return "terminated: ";
        default:
            return std::string("signal ") + std::to_string(signal) + ": ";
    }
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
void run_main_menu(Console& console, SetupState& state) {
    Records& r = state.records;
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
        {'R', [&] { reset_player_base(console, state); }},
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

}  // namespace

RunReport run_embsetup(Console& console, SetupState& state) {
    RunReport report{0, {}};
    const LoadedFiles loaded = load_all(state.records, report);

    // Every edit in memory is one the operator completed, so a console that
    // goes away (end of input, hangup, terminate) saves like Q does.
    std::optional<int> closed_signal;
    try {
        run_main_menu(console, state);
    } catch (const ConsoleClosed& closed) {
        closed_signal = closed.signal;
    }

    const bool all_saved = save_all(state, loaded, report);
    if (closed_signal)
        report.messages.push_back(
            closed_by(*closed_signal) +
            (all_saved ? "all files saved" : "not every file could be saved"));
    report.exit_status = all_saved ? 0 : 1;
    return report;
}
