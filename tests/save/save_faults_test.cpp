// A fault at every system call of a save, as a real process, of embsetup
// (from its lock to its end, or from the load of a file it creates) and of
// embupdat (from its lock, before the load, to its end): a kill, a failing disk (EIO) and a full
// disk (ENOSPC). Afterwards each file is either as it was (or absent, where it was) or as a run
// without the fault leaves it; a file that embsetup reported as saved is the new one, a file it
// reported as failing is the old one, and a run that ended with 0 saved every file.
// The calls of the history database are in the table too: after any fault the
// history still opens, each file that it shows applied holds its bytes after,
// and each file that the run replaced is named by a record; a fault at a call
// of the history, but a kill, does not stop the save, which goes on without it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "history/history.h"
#include "tests/setup/sanitizer.h"
#include "tests/setup/session.h"
#include "tests/support/call_faults.h"
#include "tests/support/file_offsets.h"
#include "tests/support/real_run.h"

using namespace real_run;

namespace {

// The operator renames player 0 and sets the fights per day, so that two
// files are written and five are read again and left alone.
const std::string two_edits = "P1Alice\r-G420\rRQ";

struct Scenario {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    std::string keys = two_edits;
    // What the line of the first call of the table begins with in strace's
    // output, a regular expression.
    std::string first_call = exclusive_lock_call;
    // The run changes a file that was there, so it makes a record.
    bool recorded = true;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

const Scenario scenarios[] = {
    {"Replaced", [](const fs::path& dir) { write_game(dir); }},
    // A second hard link: users.dat is written in place, and both names
    // always show the same bytes.
    {"InPlace",
     [](const fs::path& dir) {
         write_game(dir);
         fs::create_hard_link(dir / "users.dat", dir / "users.lnk");
     }},
    // config.dat is missing and created at start-up: from its load on, it
    // is either absent or whole, never empty or short. The space goes past
    // the start-up notice of a create that failed; the menu ignores it.
    {"Created",
     [](const fs::path& dir) {
         write_game(dir);
         fs::remove(dir / "config.dat");
     },
     " P1Alice\r-Q", R"(openat\(AT_FDCWD, "config.dat")"},
};

// The calls at which a full disk can be met.
const std::set<std::string> calls_that_may_fill_a_disk = {
    "openat", "write", "pwrite64", "fsync", "fdatasync", "close", "rename", "link", "ftruncate"};

// A new copy that a kill, or a failing clean-up, may leave beside a file:
// ".users.dat.Xy12Zq".
bool is_new_copy(const std::string& name) {
    for (const DataFile& file : data_files)
        if (name.starts_with("." + std::string(file.name) + ".")) return true;
    return false;
}

// What the run said of each file: "embsetup: users.dat: saved (...)" or
// "embsetup: users.dat: <why it failed>".
std::map<std::string, bool> reported_saved(const std::string& errors) {
    std::map<std::string, bool> saved;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        for (const DataFile& file : data_files) {
            const std::string prefix = "embsetup: " + std::string(file.name) + ": ";
            if (line.starts_with(prefix))
                saved[file.name] = line.compare(prefix.size(), 6, "saved ") == 0;
        }
    }
    return saved;
}

// The line that ends a run whose change the history could not take.
constexpr char not_in_history[] = ": this change is not in the history: ";

bool is_game_file(const std::string& name) {
    return std::ranges::any_of(data_files, [&](const DataFile& file) { return name == file.name; });
}

std::vector<RecordDetail> details_of(const History& history) {
    std::vector<RecordDetail> details;
    for (const RecordSummary& summary : history.records())
        if (std::optional<RecordDetail> detail = history.record(summary.number))
            details.push_back(std::move(*detail));
    return details;
}

// Every record of the history of dir, as a later run reads them (none when
// the run made no history). A history that does not open for reading is a
// failure; its records are then read as the next writer finds them, for
// the checks that follow.
std::vector<RecordDetail> history_of(const fs::path& dir) {
    setenv("EMBRITH_HISTORY", (dir / "embrith-history.sqlite").c_str(), 1);
    std::vector<RecordDetail> details;
    try {
        if (const auto history = History::open_existing()) details = details_of(*history);
    } catch (const HistoryError& error) {
        ADD_FAILURE() << "the history does not open for reading: " << error.what();
        try {
            details = details_of(*History::open());
        } catch (const HistoryError& again) {
            ADD_FAILURE() << "nor for writing: " << again.what();
        }
    }
    unsetenv("EMBRITH_HISTORY");
    return details;
}

std::string digest_of_bytes(const Bytes& bytes) {
    return digest_of(std::as_bytes(std::span(bytes)));
}

// The history agrees with the files after: each file that a record shows
// applied holds its bytes after (or is gone, where the record deleted it).
void expect_applied_files_hold_their_bytes_after(const std::vector<RecordDetail>& records,
                                                 const DiskState& after) {
    for (const RecordDetail& record : records) {
        for (const RecordedFile& file : record.files) {
            if (!file.applied) continue;
            const auto found = after.find(file.name);
            SCOPED_TRACE(file.name + " in record " + std::to_string(record.summary.number));
            if (!file.after_digest) {
                EXPECT_EQ(found, after.end()) << "deleted by the record, but there";
            } else if (found == after.end()) {
                ADD_FAILURE() << "applied, but missing";
            } else {
                EXPECT_EQ(digest_of_bytes(found->second.bytes), *file.after_digest)
                    << "applied, but holds other bytes";
            }
        }
    }
}

bool named_by_a_record(const std::vector<RecordDetail>& records, const std::string& name,
                       const Bytes& bytes) {
    const std::string digest = digest_of_bytes(bytes);
    return std::ranges::any_of(records, [&](const RecordDetail& record) {
        return std::ranges::any_of(record.files, [&](const RecordedFile& file) {
            return file.name == name && file.after_digest == digest;
        });
    });
}

// Under the sanitizers a run takes several times as long, and what they can
// find there, a fault in the code that a failing call leads to, a sample of
// the calls finds as well: about sample_size of them, spread evenly over the
// table, each kind of fault from a start of its own. The default build takes
// every call, and so does a sanitizer build with
// EMBRITH_FAULTS_AT_EVERY_CALL=1 in the environment (CI).
std::vector<SystemCall> sample_of(const std::vector<SystemCall>& table, CallFault fault) {
    static const bool every_call =
        !built_with_address_sanitizer || std::getenv("EMBRITH_FAULTS_AT_EVERY_CALL") != nullptr;
    constexpr std::size_t sample_size = 32;
    const std::size_t step = every_call ? 1 : std::max<std::size_t>(1, table.size() / sample_size);
    std::vector<SystemCall> sample;
    for (std::size_t i = static_cast<std::size_t>(fault) % step; i < table.size(); i += step)
        sample.push_back(table[i]);
    return sample;
}

// The part of a table that one test runs: a table of parts parts is cut
// into that many tests that run at once, part p with every parts-th call
// from the p-th.
struct TablePart {
    int part = 0;
    int parts = 1;
};

// Runs the program with the fault at each call of calls (or the sample of
// them) of its part in a directory laid out by prepare, and checks the
// directory after each run against old (as prepared) and fresh (after a
// run without a fault).
void expect_old_or_new_at_each_call(const fs::path& program, const std::vector<std::string>& args,
                                    const Scenario& scenario, CallFault fault,
                                    TablePart table_part = {}) {
    const auto& prepare = scenario.prepare;
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    GameDir clean;
    prepare(clean.path());
    const DiskState old = snapshot(clean.path());
    const std::vector<SystemCall> calls =
        calls_from(scenario.first_call, program, args, clean.path());
    const DiskState fresh = snapshot(clean.path());
    ASSERT_NE(differences(old, fresh), "") << "the run changes nothing";
    ASSERT_EQ(std::ranges::any_of(calls, is_history_call), scenario.recorded);
    ASSERT_EQ(history_of(clean.path()).size(), scenario.recorded ? 1u : 0u);

    std::vector<SystemCall> fault_calls;
    std::ranges::copy_if(calls, std::back_inserter(fault_calls), [&](const SystemCall& call) {
        return fault != CallFault::no_space || calls_that_may_fill_a_disk.contains(call.name);
    });
    const std::vector<SystemCall> sample = sample_of(fault_calls, fault);
    int runs = 0;
    int failed_runs = 0;
    for (std::size_t i = static_cast<std::size_t>(table_part.part); i < sample.size();
         i += static_cast<std::size_t>(table_part.parts)) {
        const SystemCall& call = sample[i];
        SCOPED_TRACE(call.name + " #" + std::to_string(call.ordinal) + " " + name_of(fault) +
                     (call.file.empty() ? "" : " on " + fs::path(call.file).filename().string()));
        GameDir dir;
        prepare(dir.path());
        const ProcessResult run = run_with_fault(program, args, dir.path(), call, fault);
        ++runs;
        if (run.exit_status != 0) ++failed_runs;
        const DiskState after = snapshot(dir.path());
        const std::map<std::string, bool> saved = reported_saved(run.err);
        for (const auto& [name, entry] : fresh) {
            const bool was_there = old.contains(name);
            if (!after.contains(name)) {
                EXPECT_FALSE(was_there) << name << " is gone";
                continue;
            }
            const DiskEntry& now = after.at(name);
            EXPECT_TRUE(now == entry || (was_there && now == old.at(name)))
                << name << " is neither old nor new: " << differences(fresh, after);
            if (const auto said = saved.find(name); said != saved.end() && was_there) {
                EXPECT_EQ(now, said->second ? entry : old.at(name)) << name << ": " << run.err;
            }
        }
        if (fresh.contains("users.lnk")) {
            EXPECT_EQ(after.at("users.lnk").bytes, after.at("users.dat").bytes);
        }
        const bool may_leave_copies = fault == CallFault::kill || call.name == "unlink";
        DiskState game_files = after;
        for (const auto& [name, entry] : after) {
            if (!fresh.contains(name)) {
                EXPECT_TRUE(may_leave_copies && is_new_copy(name)) << "left behind: " << name;
                game_files.erase(name);
            }
        }
        if (run.exit_status == 0) {
            EXPECT_EQ(differences(fresh, game_files), "") << run.err;
        }

        const std::vector<RecordDetail> records = history_of(dir.path());
        expect_applied_files_hold_their_bytes_after(records, after);
        const bool recorded = run.err.find(not_in_history) == std::string::npos;
        if (!recorded) {
            EXPECT_TRUE(run.exit_status == 1 || run.exit_status == 3) << run.err;
        }
        // What the run replaced is in the history, unless the run said it is not.
        for (const auto& [name, entry] : fresh) {
            if (!recorded || !is_game_file(name) || !old.contains(name) || entry == old.at(name))
                continue;
            if (const auto now = after.find(name); now != after.end() && now->second == entry) {
                EXPECT_TRUE(named_by_a_record(records, name, entry.bytes))
                    << name << " is new, but no record names it: " << run.err;
            }
        }
        // A fault in the history's own calls, but a kill, leaves the save to
        // go on without it: every file is saved.
        if (fault != CallFault::kill && is_history_call(call)) {
            EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 3) << run.err;
            EXPECT_EQ(run.exit_status == 3, !recorded) << run.err;
            EXPECT_EQ(differences(fresh, game_files), "") << run.err;
        }
    }
    EXPECT_GT(failed_runs, 0) << "no fault of " << runs << " runs made a difference";
}

std::string fault_label(CallFault fault) {
    return fault == CallFault::kill ? "Kill" : fault == CallFault::io_error ? "IoError" : "NoSpace";
}

const auto all_faults =
    ::testing::Values(CallFault::kill, CallFault::io_error, CallFault::no_space);

// embsetup's tables are the longest, several hundred calls: each in three
// parts where every call is taken; the sanitizers' sample is one part.
constexpr int save_table_parts = built_with_address_sanitizer ? 1 : 3;

class SaveFault : public ::testing::TestWithParam<std::tuple<Scenario, CallFault, int>> {};

TEST_P(SaveFault, LeavesEachFileOldOrNew) {
    const auto& [scenario, fault, part] = GetParam();
    expect_old_or_new_at_each_call(test_tool("session_tool"), {scenario.keys}, scenario, fault,
                                   {part, save_table_parts});
}

INSTANTIATE_TEST_SUITE_P(Embsetup, SaveFault,
                         ::testing::Combine(::testing::ValuesIn(scenarios), all_faults,
                                            ::testing::Range(0, save_table_parts)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    fault_label(std::get<1>(info.param)) + "_part" +
                                    std::to_string(std::get<2>(info.param) + 1);
                         });

// users.dat with strength amounts to fold into slots 0 and 249, at the
// offsets of the layout.
void write_users_with_amounts(const fs::path& dir) {
    Bytes users = session::patterned(session::users_size, 5);
    put(users, i16_at(users_at::player_startatt, 3));          // slot 0
    put(users, i16_at(users_at::player_addatt + 2 * 249, 2));  // slot 249
    write_file(dir / "users.dat", users);
}

const Scenario update_scenarios[] = {
    {"Replaced", write_users_with_amounts},
    {"InPlace",
     [](const fs::path& dir) {
         write_users_with_amounts(dir);
         fs::create_hard_link(dir / "users.dat", dir / "users.lnk");
     }},
    // A missing users.dat is created at the load: it is either absent or whole.
    // Created with nothing to update, it is not changed again: no record.
    {"Created", [](const fs::path&) {}, "", exclusive_lock_call, false},
};

class UpdateFault : public ::testing::TestWithParam<std::tuple<Scenario, CallFault>> {};

TEST_P(UpdateFault, LeavesUsersDatOldOrNew) {
    const auto& [scenario, fault] = GetParam();
    expect_old_or_new_at_each_call(built_program("embupdat"), {}, scenario, fault);
}

INSTANTIATE_TEST_SUITE_P(Embupdat, UpdateFault,
                         ::testing::Combine(::testing::ValuesIn(update_scenarios), all_faults),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    fault_label(std::get<1>(info.param));
                         });

}  // namespace
