// Faults of the game directory, each as a real embsetup in a real terminal:
// the menu comes up in every case; after Q, what the program reported on
// standard error, its exit status, and everything on disk, which changes
// only where the case says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"
#include "tests/support/real_run.h"

using namespace real_run;

namespace {

// The seven names in the order embsetup saves them: armour before weapons.
std::vector<std::string> saved_names() {
    return {"users.dat",   "config.dat",   "monsters.dat", "armour.dat",
            "weapons.dat", "converse.dat", "clas.dat"};
}

std::vector<std::string> loaded_names() {
    std::vector<std::string> names;
    for (const DataFile& file : data_files) names.push_back(file.name);
    return names;
}

// "name: reason" for each name.
std::vector<std::string> named(const std::vector<std::string>& names, const std::string& reason) {
    std::vector<std::string> lines;
    for (const std::string& name : names) lines.push_back(name + ": " + reason);
    return lines;
}

// Bytes padded with zeros to size.
Bytes zero_extended(Bytes bytes, std::size_t size) {
    bytes.resize(std::max(bytes.size(), size), 0);
    return bytes;
}

struct Peek {
    std::string keys;  // typed at the menu
    int row;           // then this row
    std::string text;  // holds this text
    std::string back;  // and these keys bring the menu back
};

void no_change(DiskState&) {}

struct FaultCase {
    const char* name;
    // Lays out the game directory.
    std::function<void(const fs::path&)> prepare;
    // Runs without root's rights; restrict then takes rights away.
    bool unprivileged = false;
    std::function<void(const fs::path&)> restrict = {};
    std::vector<Peek> peeks = {};
    // What the start-up notice lists, and the files it names as not to be
    // written; what the save reports before it asks to try again.
    std::vector<std::string> load_problems = {};
    std::vector<std::string> unread = {};
    // The notice's lines of files of another size than their layout's, each
    // "NAME: SIZE bytes: ..." (their rows are the notice's tests').
    std::vector<std::string> odd_sizes = {};
    std::vector<std::string> save_failures = {};
    // What the save reports of each file it wrote, after the failures.
    std::vector<std::string> saved = {};
    // The start-up created all seven files, which a line says before them.
    bool creates_world = false;
    int exit_status = 0;
    // What the run makes of the directory as it was before.
    std::function<void(DiskState&)> change = no_change;
};

// The seven files created as a new game has them.
void new_game_created(DiskState& state) {
    for (const DataFile& file : data_files)
        state[file.name] = {DiskEntry::Kind::file, created_file_perms(), Bytes(file.size, 0), {}};
    state["config.dat"].bytes = new_config_image();
}

// "name: saved (0 fields changed, grown from N to SIZE bytes; history 1)"
// for each of the seven files, in the order of saving, grown from half
// their size: one save, the first record of the directory's history.
std::vector<std::string> grown_from(bool half) {
    std::vector<std::string> lines;
    for (const std::string& name : saved_names()) {
        const auto file =
            std::ranges::find_if(data_files, [&](const DataFile& f) { return f.name == name; });
        lines.push_back(name + ": saved (0 fields changed, grown from " +
                        std::to_string(half ? file->size / 2 : 0) + " to " +
                        std::to_string(file->size) + " bytes; history 1)");
    }
    return lines;
}

// The start of the notice's line of each of the seven files, in the order
// of loading, at the size that size_of makes of its layout's.
std::vector<std::string> sized(const std::function<std::size_t(std::size_t)>& size_of) {
    std::vector<std::string> lines;
    for (const DataFile& file : data_files)
        lines.push_back(std::string(file.name) + ": " + std::to_string(size_of(file.size)) +
                        " bytes: ");
    return lines;
}

void files_grown_to_size(DiskState& state) {
    for (const DataFile& file : data_files)
        state[file.name].bytes = zero_extended(state[file.name].bytes, file.size);
}

void make_read_only(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

void make_directory_read_only(const fs::path& dir) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
}

const std::vector<FaultCase> fault_cases = {
    {.name = "MissingFilesAreCreated",
     .prepare = [](const fs::path&) {},
     .creates_world = true,
     .change = new_game_created},
    {.name = "EmptyFilesGrowToFullSizeWithoutDefaults",
     .prepare =
         [](const fs::path& dir) {
             for (const DataFile& file : data_files) write_file(dir / file.name, {});
         },
     .odd_sizes = sized([](std::size_t) -> std::size_t { return 0; }),
     .saved = grown_from(false),
     .change = files_grown_to_size},
    {.name = "ShortFilesKeepTheirBytesAndGrow",
     .prepare =
         [](const fs::path& dir) {
             for (const DataFile& file : data_files)
                 write_file(dir / file.name, session::patterned(file.size / 2, 7));
         },
     .odd_sizes = sized([](std::size_t size) { return size / 2; }),
     .saved = grown_from(true),
     .change = files_grown_to_size},
    {.name = "LongFilesKeepTheirTails",
     .prepare = [](const fs::path& dir) { write_game(dir, 500); },
     .odd_sizes = sized([](std::size_t size) { return size + 500; })},
    {.name = "ReadOnlyFilesLoadAndAreReportedAtSave",
     .prepare =
         [](const fs::path& dir) {
             write_game(dir);
             Bytes converse = read_file(dir / "converse.dat");
             put(converse, text_at(converse_at::text, "Welcome to the bar"));
             write_file(dir / "converse.dat", converse);
         },
     .unprivileged = true,
     .restrict =
         [](const fs::path& dir) {
             for (const DataFile& file : data_files) make_read_only(dir / file.name);
         },
     // converse.dat, opened for writing at load, is read read-only instead;
     // armour.dat, changed, cannot be saved, and the unchanged files need not be.
     .peeks = {{"B", 4, "<1> Line Text: Welcome to the bar", "r"},
               {"A1Plate\r", 4, "<1> Armour Name: Plate", "R"}},
     .save_failures = named({"armour.dat"}, "not saved: Permission denied"),
     .exit_status = 1},
    {.name = "ReadOnlyDirectoryWithoutFilesCreatesNothing",
     .prepare = [](const fs::path&) {},
     .unprivileged = true,
     .restrict = make_directory_read_only,
     .load_problems = named(loaded_names(), "Permission denied"),
     .unread = saved_names(),
     .exit_status = 1},
    {.name = "ReadOnlyDirectoryWithWritableFilesSavesThem",
     .prepare = [](const fs::path& dir) { write_game(dir); },
     .unprivileged = true,
     .restrict = make_directory_read_only},
    {.name = "DirectoriesInPlaceOfFilesAreNeverWritten",
     .prepare =
         [](const fs::path& dir) {
             write_game(dir);
             for (const char* name : {"users.dat", "converse.dat"}) {
                 fs::remove(dir / name);
                 fs::create_directory(dir / name);
             }
         },
     .load_problems = named({"users.dat", "converse.dat"}, "not a regular file (a directory)"),
     .unread = {"users.dat", "converse.dat"},
     .exit_status = 1},
    // A full disk at a save is reported as such in ConcurrentEdit's tests.
    {.name = "DevicesInPlaceOfFilesAreNeverWrittenAndTheLinksStay",
     .prepare =
         [](const fs::path& dir) {
             write_game(dir);
             for (const char* name : {"users.dat", "config.dat"}) {
                 fs::remove(dir / name);
                 fs::create_symlink("/dev/full", dir / name);
             }
         },
     .load_problems = named({"users.dat", "config.dat"}, "not a regular file (a character device)"),
     .unread = {"users.dat", "config.dat"},
     .exit_status = 1},
    {.name = "UnreadableFileIsNeverWrittenOver",
     .prepare = [](const fs::path& dir) { write_game(dir); },
     .unprivileged = true,
     .restrict = [](const fs::path& dir) { fs::permissions(dir / "users.dat", fs::perms::none); },
     .load_problems = named({"users.dat"}, "Permission denied"),
     .unread = {"users.dat"},
     .exit_status = 1},
    // Its save could open it, but what it holds was never read.
    {.name = "WriteOnlyFileIsNeverWrittenOver",
     .prepare = [](const fs::path& dir) { write_game(dir); },
     .unprivileged = true,
     .restrict =
         [](const fs::path& dir) { fs::permissions(dir / "users.dat", fs::perms::owner_write); },
     .load_problems = named({"users.dat"}, "Permission denied"),
     .unread = {"users.dat"},
     .exit_status = 1},
    {.name = "UpperCaseUsersDatIsTheFileLoadedAndSaved",
     .prepare =
         [](const fs::path& dir) {
             write_game(dir);
             fs::rename(dir / "users.dat", dir / "USERS.DAT");
         },
     .peeks = {{"P1Bob\r", 5, "<1> Player Name: Bob ", "-"}},
     .saved = {"USERS.DAT: saved (1 field changed; history 1)"},
     .change =
         [](DiskState& state) { put(state["USERS.DAT"].bytes, text_at(users_at::player, "Bob")); }},
    // Two files match users.dat without regard to case and neither exactly:
    // neither is taken, and no third is created beside them.
    {.name = "TwoCaseVariantsAreBothLeftAlone",
     .prepare =
         [](const fs::path& dir) {
             write_game(dir);
             fs::rename(dir / "users.dat", dir / "USERS.DAT");
             write_file(dir / "Users.Dat", session::patterned(session::users_size, 99));
         },
     .load_problems = named({"users.dat"}, "several files match this name without regard to case"),
     .unread = {"users.dat"},
     .exit_status = 1},
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, MenuThenQuit) {
    const FaultCase& c = GetParam();
    GameDir dir;
    c.prepare(dir.path());
    if (c.unprivileged) {
        ASSERT_TRUE(can_run_unprivileged()) << "cannot run a program that permissions stop here";
        dir.open_to_everyone();
    }
    if (c.restrict) c.restrict(dir.path());
    DiskState expected = snapshot(dir.path());
    c.change(expected);

    TmuxSession tmux(embsetup_command(c.unprivileged), {dir.path()});
    // What went wrong at start-up comes before the menu, until a key.
    if (!c.load_problems.empty()) {
        std::vector<std::string> notice = {"Problems with the game files:", ""};
        notice.insert(notice.end(), c.load_problems.begin(), c.load_problems.end());
        notice.push_back("");
        if (!c.unread.empty()) {
            // A name that would not fit on the row begins the next one.
            std::string row = "These files will not be written when you quit:";
            for (std::size_t i = 0; i < c.unread.size(); ++i) {
                const std::string item = c.unread[i] + (i + 1 < c.unread.size() ? "," : "");
                if (row.size() + 1 + item.size() > 80) {
                    notice.push_back(row);
                    row = item;
                } else {
                    row += " " + item;
                }
            }
            notice.push_back(row);
        }
        notice.push_back("Press any key to go on.");
        notice.resize(25);
        ASSERT_TRUE(tmux.wait_for_rows(notice)) << tmux.dump() << tmux.error_output();
        tmux.send_text(" ");
    } else if (!c.odd_sizes.empty()) {
        ASSERT_TRUE(tmux.wait_for_row(1, "Problems with the game files:")) << tmux.dump();
        for (const std::string& line : c.odd_sizes)
            EXPECT_TRUE(tmux.wait_for_text(line)) << line << "\n" << tmux.dump();
        ASSERT_TRUE(tmux.wait_for_text("Press any key to go on.")) << tmux.dump();
        tmux.send_text(" ");
    }
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump() << tmux.error_output();
    for (const Peek& peek : c.peeks) {
        tmux.send_text(peek.keys);
        EXPECT_TRUE(tmux.wait_for_row_containing(peek.row, peek.text)) << tmux.dump();
        tmux.send_text(peek.back);
        ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump();
    }
    tmux.send_text("Q");
    // A save that failed is shown, and the question whether to try again
    // is answered no.
    if (!c.save_failures.empty()) {
        std::vector<std::string> failures = c.save_failures;
        failures.push_back("");
        failures.push_back("Try again? (Y/N)");
        failures.resize(25);
        ASSERT_TRUE(tmux.wait_for_rows(failures)) << tmux.dump();
        tmux.send_text("n");
    }
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();

    std::string errors;
    for (const std::string& line : c.load_problems) errors += "embsetup: " + line + "\n";
    if (c.creates_world) errors += "embsetup: " + created_files_line(dir) + "\n";
    for (const std::string& line :
         named(c.unread, "not written, since it could not be read at start-up"))
        errors += "embsetup: " + line + "\n";
    for (const std::string& line : c.save_failures) errors += "embsetup: " + line + "\n";
    for (const std::string& line : c.saved) errors += "embsetup: " + line + "\n";
    EXPECT_EQ(tmux.error_output(), errors);
    EXPECT_EQ(tmux.exit_status(), c.exit_status);
    EXPECT_EQ(differences(expected, snapshot(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(Directory, Fault, ::testing::ValuesIn(fault_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A save that fails while the operator is there: the failure and the
// question; once the cause is mended, Y saves the session's edits.
TEST(SaveFailure, IsShownAndTriedAgainOnceMended) {
    ASSERT_TRUE(can_run_unprivileged()) << "cannot run a program that permissions stop here";
    GameDir dir;
    write_game(dir.path());
    dir.open_to_everyone();
    const Bytes config_before = read_file(dir / "config.dat");

    TmuxSession tmux(embsetup_command(true), {dir.path()});
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump() << tmux.error_output();
    tmux.send_text("G4");
    ASSERT_TRUE(tmux.wait_for_row_containing(12, "New fights?")) << tmux.dump();
    tmux.send_text("33\r");
    ASSERT_TRUE(tmux.wait_for_row(5, "<4> Fights Per Day: 33")) << tmux.dump();
    tmux.send_text("R");
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump();

    make_read_only(dir / "config.dat");
    tmux.send_text("Q");
    std::vector<std::string> question = {"config.dat: not saved: Permission denied", "",
                                         "Try again? (Y/N)"};
    question.resize(25);
    ASSERT_TRUE(tmux.wait_for_rows(question)) << tmux.dump();
    EXPECT_EQ(read_file(dir / "config.dat"), config_before);

    fs::permissions(dir / "config.dat",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::add);
    tmux.send_text("Y");
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
    // The first attempt was recorded before its write failed: the retry is
    // the second record.
    EXPECT_EQ(tmux.error_output(), "embsetup: config.dat: saved (1 field changed; history 2)\n");
    Bytes expected = config_before;
    put(expected, i16_at(config_at::ftsday, 33));
    EXPECT_EQ(read_file(dir / "config.dat"), expected);
}

}  // namespace
