// Drives the whole setup program on the scripted console in a test's game
// directory, and the walkthrough that every editor's test runs: a table of
// keys typed in the editor, the screen row they change and the bytes they
// leave in the editor's file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "setup/program.h"
#include "tests/support/game_dir.h"
#include "tests/support/scripted_console.h"

namespace session {

using ::armour_size;
using ::clas_size;
using ::config_size;
using ::converse_size;
using ::monsters_size;
using ::patterned;
using ::users_size;
using ::weapons_size;

// Runs the program in the current directory until the script ends the way
// it says (Q, or the end of input that the test pushed).
inline RunReport run_program(ScriptedConsole& console) {
    Records records;
    return run_embsetup(console, records);
}

struct FixtureFile {
    std::string name;
    Bytes bytes;
};

// One step of an editor's walkthrough, typed right after the editor opened.
struct FieldCase {
    std::string keys;   // cursor steps, the field key and the typed line
    int row;            // the row that shows the field
    std::string shown;  // that row on the redrawn screen (trailing blanks aside)
    Write value;        // the field's bytes after the session; none: no change
};

// The console's rows from the top, one by one, as rows gives them; each
// row that differs is named.
inline void expect_screen(const ScriptedConsole& console, const std::vector<std::string>& rows) {
    for (std::size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ(console.row(static_cast<int>(row) + 1), rows[row]) << "row " << row + 1;
}

// A row as ScriptedConsole::row gives it: without trailing blanks.
inline std::string trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// Each case on its own: the editor's key, the case's keys, then the end of
// input, which saves. The row shows the value, and the file differs from its
// fixture in the case's bytes only.
inline void expect_each_field_case(Key editor_key, const std::vector<FixtureFile>& fixtures,
                                   const std::vector<FieldCase>& cases) {
    const FixtureFile& edited = fixtures.front();
    for (const FieldCase& c : cases) {
        SCOPED_TRACE("keys: " + c.keys);
        GameDir dir;
        for (const FixtureFile& f : fixtures) write_file(dir / f.name, f.bytes);
        ScriptedConsole console;
        console.push_key(editor_key);
        console.push_keys(c.keys);
        console.push_end_of_input();
        const RunReport report = run_program(console);

        EXPECT_EQ(console.row(c.row), trimmed(c.shown));
        EXPECT_EQ(read_file(dir / edited.name), with(edited.bytes, {c.value}));
        EXPECT_EQ(report.exit_status, 0);
    }
}

// All cases in one session, the editor left with R and entered again before
// each, then Q: the file holds every case's bytes and nothing else changed,
// and the report says how many fields the save changed (each case's field,
// where the session left it other than it was) and that it is the first
// record of the directory's history.
inline void expect_session_after_quit(Key editor_key, const std::vector<FixtureFile>& fixtures,
                                      const std::vector<FieldCase>& cases) {
    GameDir dir;
    for (const FixtureFile& f : fixtures) write_file(dir / f.name, f.bytes);
    Bytes expected = fixtures.front().bytes;
    ScriptedConsole console;
    for (const FieldCase& c : cases) {
        console.push_key(editor_key);
        console.push_keys(c.keys);
        console.push_key('r');
        put(expected, c.value);
    }
    console.push_key('Q');
    const RunReport report = run_program(console);

    const Bytes& before = fixtures.front().bytes;
    std::set<std::size_t> changed;
    for (const FieldCase& c : cases) {
        const auto at = static_cast<std::ptrdiff_t>(c.value.offset);
        const auto width = static_cast<std::ptrdiff_t>(c.value.bytes.size());
        if (!std::equal(expected.begin() + at, expected.begin() + at + width, before.begin() + at))
            changed.insert(c.value.offset);
    }
    EXPECT_TRUE(console.script_done());
    EXPECT_EQ(read_file(dir / fixtures.front().name), expected);
    EXPECT_EQ(report.exit_status, 0);
    std::vector<std::string> present;
    for (const FixtureFile& f : fixtures) present.push_back(f.name);
    EXPECT_EQ(report.messages,
              (std::vector<std::string>{
                  created_files_line(dir, present),
                  fixtures.front().name + ": saved (" + std::to_string(changed.size()) +
                      (changed.size() == 1 ? " field" : " fields") + " changed; history 1)"}));
}

// The editor opened, then keys that are not in its table: nothing is drawn
// again and the screen stays as the editor drew it.
inline void expect_keys_ignored(Key editor_key, const std::string& ignored) {
    GameDir dir;
    ScriptedConsole opened;
    opened.push_key(editor_key);
    opened.push_end_of_input();
    run_program(opened);

    ScriptedConsole console;
    console.push_key(editor_key);
    console.push_keys(ignored);
    for (const Key special : {key_up, key_function_1, key_escape}) console.push_key(special);
    console.push_end_of_input();
    run_program(console);

    EXPECT_EQ(console.clears(), opened.clears());
    EXPECT_EQ(console.rows(), opened.rows());
    EXPECT_EQ(console.screen().cursor_x(), opened.screen().cursor_x());
    EXPECT_EQ(console.screen().cursor_y(), opened.screen().cursor_y());
}

}  // namespace session
