// The whole-file store on a temporary game directory: what each load and save
// reports and what is on disk afterwards.
#include "data/store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/call_faults.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/outcome_names.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

// Checks loading, creating and saving of whole game files against real files in a temporary
// directory. A case prepares a GameDir, runs one store operation on a GameFile and compares the
// outcome, the error message, the record's bytes and what the directory holds afterwards. The
// GameFile's record is a view into a Records object, so the tests fill it or read it there, and
// the Records must outlive it. Conditions that need another user, a failing system call or a time
// limit run in store_tool as a process of its own, whose printed outcome takes the place of the
// result object.
Bytes zeros(std::size_t size) {
    return Bytes(size, 0);
}

// Copies the viewed bytes into a container of their own, so that they can be compared with a Bytes
// and stay as they were when the record behind the view changes later. An empty view gives an
// empty Bytes.
Bytes bytes_of(std::span<const std::byte> record) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(record.data());
    return Bytes(first, first + record.size());
}

// No error gives the empty string, so a case whose expected message is "" demands that nothing was
// reported, and a case that breaks this rule prints the store's own message in the test log.
std::string message_of(const std::optional<StoreError>& error) {
    return error ? error->message() : "";
}

// Looks the file up by the lower-case name the program uses, not by what is on disk. The GameFile
// is returned by value, but its record still views the bytes of records, so records must live as
// long as the result is used. A name that the load order lacks throws, so a misspelt table row
// cannot pass unnoticed.
GameFile file_named(Records& records, const std::string& name) {
    for (const GameFile& file : load_order(records))
        if (name == file.name) return file;
    throw std::invalid_argument("no game file " + name);
}

// A listening Unix socket at path, as a server leaves one.
void bind_socket(const fs::path& path) {
    // The ASSERT macros return from the function at once, which is why this helper returns void.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The comparison is strict because strcpy also writes the terminating zero: a path exactly as
    // long as sun_path would run one byte past it.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    // It is bind that makes the directory entry. Closing the descriptor afterwards does not remove
    // it, so the store meets a socket that nobody serves.
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// The inode number tells the two ways of saving apart: a file written in place keeps its number, a
// file replaced by a renamed copy has another. stat follows symlinks, so for a symlink the number
// is that of its target.
ino_t inode_of(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
}

// ---------------------------------------------------------------- load

struct LoadCase {
    const char* label;
    // The program's own name for the file, which picks the record. The entry on disk may be spelt
    // otherwise, as in the USERS.DAT case.
    const char* file;
    std::function<void(const GameDir&)> prepare;
    // The outcome as name_of spells it; the reason for a failure is compared separately, through
    // message.
    const char* outcome;
    const char* message;
    std::function<Bytes()> record;                   // the record after the load
    std::function<void(const GameDir&)> check_disk;  // what is on disk afterwards
};

// The table is static, so the reference returned stays valid. The contents to expect are held as
// functions, which are called only when their case runs.
const std::vector<LoadCase>& load_cases() {
    static const std::vector<LoadCase> cases = {
        {"missing users.dat is created as zero bytes", "users.dat", [](const GameDir&) {},
         "created", "", [] { return zeros(users_size); },
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "users.dat"), zeros(users_size));
             const fs::file_status status = fs::status(dir / "users.dat");
             EXPECT_TRUE(fs::is_regular_file(status));
             // Only the owner's bits are demanded, since the umask of whoever runs the tests may
             // take away those of the group and of others.
             const fs::perms owner_rw = fs::perms::owner_read | fs::perms::owner_write;
             EXPECT_EQ(status.permissions() & owner_rw, owner_rw);
         }},
        {"missing converse.dat (opened read-write) is created", "converse.dat",
         [](const GameDir&) {}, "created", "", [] { return zeros(840); },
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "converse.dat"), zeros(840)); }},
        {"empty users.dat loads as zero and stays empty", "users.dat",
         [](const GameDir& dir) { write_file(dir / "users.dat", {}); }, "loaded", "",
         [] { return zeros(users_size); },
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "users.dat"), Bytes{}); }},
        {"empty config.dat loads as zero, without the new file's defaults", "config.dat",
         [](const GameDir& dir) { write_file(dir / "config.dat", {}); }, "loaded", "",
         [] { return zeros(98); },
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "config.dat"), Bytes{}); }},
        {"short users.dat fills the front of the record", "users.dat",
         [](const GameDir& dir) { write_file(dir / "users.dat", patterned(100)); }, "loaded", "",
         [] {
             // The 100 bytes of the file land at the start of the record, and bytes 100 to 36001
             // must read as zero. The file itself must stay 100 bytes long: a load does not pad
             // it.
             Bytes record = zeros(users_size);
             const Bytes front = patterned(100);
             std::copy(front.begin(), front.end(), record.begin());
             return record;
         },
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "users.dat"), patterned(100)); }},
        {"short config.dat is not completed with defaults", "config.dat",
         [](const GameDir& dir) {
             // Three bytes of 98, so the record's remaining 95 must be zero. Defaults filled in
             // behind them would show up as bytes other than zero.
             write_file(dir / "config.dat", {0x01, 0x00, 0x02});
         },
         "loaded", "",
         [] {
             Bytes record = zeros(98);
             record[0] = 0x01;
             record[2] = 0x02;
             return record;
         },
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "config.dat"), (Bytes{0x01, 0x00, 0x02}));
         }},
        {"long users.dat loads its first 36002 bytes", "users.dat",
         [](const GameDir& dir) { write_file(dir / "users.dat", patterned(40000)); }, "loaded", "",
         [] {
             // The expectation is cut from the same 40000 bytes that were written, so it is the
             // front of this very file. The 3998 bytes past the record are not loaded, but they
             // must still be on disk.
             Bytes record = patterned(40000);
             record.resize(users_size);
             return record;
         },
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "users.dat"), patterned(40000)); }},
        {"a directory in place of users.dat", "users.dat",
         [](const GameDir& dir) { fs::create_directory(dir / "users.dat"); }, "failed",
         "users.dat: not a regular file (a directory)", [] { return zeros(users_size); },
         [](const GameDir& dir) {
             EXPECT_TRUE(fs::is_directory(dir / "users.dat"));
             EXPECT_TRUE(fs::is_empty(dir / "users.dat"));
         }},
        {"a directory in place of converse.dat", "converse.dat",
         [](const GameDir& dir) { fs::create_directory(dir / "converse.dat"); }, "failed",
         "converse.dat: not a regular file (a directory)", [] { return zeros(840); },
         [](const GameDir& dir) { EXPECT_TRUE(fs::is_directory(dir / "converse.dat")); }},
        {"users.dat a symlink to a device is refused", "users.dat",
         [](const GameDir& dir) { fs::create_symlink("/dev/zero", dir / "users.dat"); }, "failed",
         "users.dat: not a regular file (a character device)", [] { return zeros(users_size); },
         [](const GameDir& dir) { EXPECT_EQ(fs::read_symlink(dir / "users.dat"), "/dev/zero"); }},
        // A socket cannot even be opened (ENXIO): the refusal names it all the same.
        {"a socket in place of users.dat is refused", "users.dat",
         [](const GameDir& dir) { bind_socket(dir / "users.dat"); }, "failed",
         "users.dat: not a regular file (a socket)", [] { return zeros(users_size); },
         [](const GameDir& dir) { EXPECT_TRUE(fs::is_socket(dir / "users.dat")); }},
        {"a dangling symlink is never created through", "users.dat",
         [](const GameDir& dir) { fs::create_symlink("elsewhere.dat", dir / "users.dat"); },
         "failed", "users.dat: File exists", [] { return zeros(users_size); },
         [](const GameDir& dir) {
             // "File exists" is the system's text for EEXIST, which an open with O_CREAT and
             // O_EXCL gives for a symlink even when its target is missing. Both ends are checked:
             // the link is still a link, and no file has appeared at the name it points to.
             EXPECT_TRUE(fs::is_symlink(dir / "users.dat"));
             EXPECT_FALSE(file_exists(dir / "elsewhere.dat"));
         }},
        {"USERS.DAT from DOS is the file loaded", "users.dat",
         [](const GameDir& dir) { write_file(dir / "USERS.DAT", patterned(users_size)); }, "loaded",
         "", [] { return patterned(users_size); },
         [](const GameDir& dir) {
             // The listing shows that no lower-case users.dat was created beside the file found,
             // which the next load would have to take for a second match.
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"USERS.DAT"});
             EXPECT_EQ(read_file(dir / "USERS.DAT"), patterned(users_size));
         }},
        {"two names that match users.dat without regard to case: neither is taken, none created",
         "users.dat",
         [](const GameDir& dir) {
             // The two files differ in size and content, and the record is expected to be all
             // zero, so a load that picked either of them would be noticed.
             write_file(dir / "USERS.DAT", patterned(users_size));
             write_file(dir / "Users.Dat", patterned(100));
         },
         "failed", "users.dat: several files match this name without regard to case",
         [] { return zeros(users_size); },
         [](const GameDir& dir) {
             EXPECT_EQ(entry_names(dir.path()),
                       (std::vector<std::string>{"USERS.DAT", "Users.Dat"}));
             // The larger file must still hold its bytes: refusing to choose must not touch the
             // candidates.
             EXPECT_EQ(read_file(dir / "USERS.DAT"), patterned(users_size));
         }},
    };
    return cases;
}

TEST(LoadRecord, EachCaseReportsAndLeavesTheDiskAsExpected) {
    for (const LoadCase& c : load_cases()) {
        SCOPED_TRACE(c.label);
        // Each case has a directory and a Records of its own, so neither files nor record bytes
        // left by one case can help the next one pass.
        GameDir dir;
        c.prepare(dir);
        Records records;
        const GameFile file = file_named(records, c.file);
        const LoadResult result = load_record(file);
        // Both sides are C strings, so their text must be compared; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(name_of(result.outcome), c.outcome);
        EXPECT_EQ(message_of(result.error), c.message);
        // The record is checked after failures too: a failed load must leave defined bytes in it,
        // since the caller goes on holding the record.
        EXPECT_EQ(bytes_of(file.record), c.record());
        c.check_disk(dir);
    }
}

// Only a missing config.dat gets the new file's settings, and they are what
// the create step writes.
TEST(LoadRecord, FillsANewRecordOnlyWhenTheFileIsMissing) {
    GameDir dir;
    Records records;
    int fills = 0;
    const GameFile config = config_file(records.configuration);
    // The fill changes the same object that config.record views. The defaults therefore reach the
    // file only if the load calls it before it writes the new file, which the comparison of the
    // file with the record below establishes.
    const auto fill = [&] {
        ++fills;
        set_new_configuration_defaults(records.configuration);
    };
    EXPECT_EQ(load_record(config, fill).outcome, LoadOutcome::created);
    EXPECT_EQ(fills, 1);
    const Bytes created = read_file(dir / "config.dat");
    EXPECT_EQ(created, bytes_of(config.record));
    // Two values of the defaults are read back from the file itself. Without them, a fill that did
    // nothing would leave file and record equal, both zero, and the test would still pass.
    EXPECT_EQ(get_i16(created, config_at::ftsday), 15);
    EXPECT_EQ(get_text(created, config_at::sysname, config_at::name_width), "Sample SysOp");

    // A second Records that no fill has touched: the callback here only counts, so bytes equal to
    // the created file can only have come from reading it. The count staying at 1 shows that an
    // existing file gets no fill.
    Records again;
    EXPECT_EQ(load_record(config_file(again.configuration), [&] { ++fills; }).outcome,
              LoadOutcome::loaded);
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(bytes_of(record_bytes(again.configuration)), created);
}

// In an empty directory the load order creates all seven files at their sizes.
TEST(LoadRecord, CreatesEveryMissingFileAtItsSize) {
    GameDir dir;
    Records records;
    // No fill is passed here, so config.dat too is created as zero bytes, unlike in the test
    // before. That is why one expectation serves every file below.
    for (const GameFile& file : load_order(records)) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(load_record(file).outcome, LoadOutcome::created);
    }
    const std::vector<std::pair<std::string, std::size_t>> sizes = {
        {"users.dat", 36002}, {"config.dat", 98},    {"monsters.dat", 5100}, {"weapons.dat", 720},
        {"armour.dat", 720},  {"converse.dat", 840}, {"clas.dat", 155}};
    for (const auto& [name, size] : sizes) EXPECT_EQ(read_file(dir / name), zeros(size)) << name;
}

// Loading and saving every file with no change writes nothing: each file is
// the one that was there (the same inode), with the same bytes.
TEST(StoreRoundTrip, AnUnchangedFileIsNotWritten) {
    GameDir dir;
    const std::vector<std::pair<std::string, std::size_t>> sizes = {
        {"users.dat", 36002}, {"config.dat", 98},    {"monsters.dat", 5100}, {"weapons.dat", 720},
        {"armour.dat", 720},  {"converse.dat", 840}, {"clas.dat", 155}};
    // Each file gets a seed of its own, from 1 for users.dat to 7 for clas.dat. weapons.dat and
    // armour.dat have the same size, so with one common pattern a mix-up of the two would go
    // unseen.
    unsigned seed = 1;
    for (const auto& [name, size] : sizes) write_file(dir / name, patterned(size, seed++));
    Records records;
    for (const GameFile& file : load_order(records)) {
        EXPECT_EQ(load_record(file).outcome, LoadOutcome::loaded) << file.name;
    }
    // The numbers are taken between the load and the save, so a difference afterwards can only
    // come from the save. They are kept by name because the files are saved in an order of their
    // own.
    std::map<std::string, ino_t> inodes;
    for (const auto& [name, size] : sizes) inodes[name] = inode_of(dir / name);
    for (const GameFile& file : save_order(records)) {
        EXPECT_EQ(save_record(file, file.name).outcome, SaveOutcome::unchanged) << file.name;
    }
    for (const auto& [name, size] : sizes) EXPECT_EQ(inode_of(dir / name), inodes[name]) << name;
    // Starting the seeds again gives each file the pattern it was written with, as long as both
    // loops go through sizes in the same order.
    seed = 1;
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(read_file(dir / name), patterned(size, seed++)) << name;
}

// ---------------------------------------------------------------- save

struct SaveCase {
    const char* label;
    // Picks the record to save, while name below is the directory entry it goes to. The two differ
    // in the cases with an upper-case USERS.DAT.
    const char* file;
    const char* name;  // the name the save is given, as a load would have found it
    std::function<void(const GameDir&)> prepare;
    // Decides only how a missing file is reported: "absent" without an error when true, "failed"
    // with the system's reason when false. As the cases show, a file that exists is still written
    // and a directory is still refused.
    bool absent_is_expected;
    const char* outcome;
    const char* message;
    std::function<void(const GameDir&)> check_disk;
};

// Every save writes a record whose bytes are all 0x5A.
const std::vector<SaveCase>& save_cases() {
    static const std::vector<SaveCase> cases = {
        {"short users.dat grows to the record's size", "users.dat", "users.dat",
         [](const GameDir& dir) { write_file(dir / "users.dat", patterned(100)); }, false, "saved",
         "",
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "users.dat"), Bytes(36002, 0x5A)); }},
        {"long users.dat keeps its tail", "users.dat", "users.dat",
         [](const GameDir& dir) { write_file(dir / "users.dat", patterned(40000)); }, false,
         "saved", "",
         [](const GameDir& dir) {
             // The record replaces the first 36002 bytes, and the last 3998 must be the old ones
             // at their old place.
             Bytes expected = patterned(40000);
             std::fill(expected.begin(), expected.begin() + users_size, 0x5A);
             EXPECT_EQ(read_file(dir / "users.dat"), expected);
         }},
        {"missing users.dat is not created", "users.dat", "users.dat", [](const GameDir&) {}, false,
         "failed", "users.dat: No such file or directory",
         [](const GameDir& dir) {
             // An empty listing rules out two things at once: a users.dat made by the save, and a
             // new copy left under some other name.
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{});
         }},
        {"missing converse.dat, absent as expected", "converse.dat", "converse.dat",
         [](const GameDir&) {}, true, "absent", "",
         [](const GameDir& dir) {
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{});
         }},
        {"converse.dat that exists is written even when absence was expected", "converse.dat",
         "converse.dat",
         [](const GameDir& dir) { write_file(dir / "converse.dat", patterned(840)); }, true,
         "saved", "",
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "converse.dat"), Bytes(840, 0x5A)); }},
        {"a directory in place of users.dat", "users.dat", "users.dat",
         [](const GameDir& dir) { fs::create_directory(dir / "users.dat"); }, false, "failed",
         "users.dat: not a regular file (a directory)",
         [](const GameDir& dir) { EXPECT_TRUE(fs::is_empty(dir / "users.dat")); }},
        {"a directory in place of users.dat, absent as expected", "users.dat", "users.dat",
         [](const GameDir& dir) { fs::create_directory(dir / "users.dat"); }, true, "failed",
         "users.dat: not a regular file (a directory)",
         [](const GameDir& dir) { EXPECT_TRUE(fs::is_directory(dir / "users.dat")); }},
        {"users.dat a symlink to a device is never written", "users.dat", "users.dat",
         [](const GameDir& dir) { fs::create_symlink("/dev/null", dir / "users.dat"); }, false,
         "failed", "users.dat: not a regular file (a character device)",
         [](const GameDir& dir) { EXPECT_EQ(fs::read_symlink(dir / "users.dat"), "/dev/null"); }},
        {"USERS.DAT from DOS is written in place", "users.dat", "USERS.DAT",
         [](const GameDir& dir) { write_file(dir / "USERS.DAT", patterned(users_size)); }, false,
         "saved", "",
         [](const GameDir& dir) {
             // The listing has to be exactly this one name, so a save that wrote the data to a new
             // lower-case file, or left a copy behind, fails here.
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"USERS.DAT"});
             EXPECT_EQ(read_file(dir / "USERS.DAT"), Bytes(36002, 0x5A));
         }},
        {"the name given is written, not a users.dat that appeared beside it", "users.dat",
         "USERS.DAT",
         [](const GameDir& dir) {
             // Both names exist and a load would refuse to choose between them, but a save is told
             // which one it is to write. The second file has another seed, so each can be
             // recognised afterwards.
             write_file(dir / "USERS.DAT", patterned(users_size));
             write_file(dir / "users.dat", patterned(users_size, 3));
         },
         false, "saved", "",
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "USERS.DAT"), Bytes(36002, 0x5A));
             EXPECT_EQ(read_file(dir / "users.dat"), patterned(users_size, 3));
         }},
        {"clas.dat (opened read-write) is written whole", "clas.dat", "clas.dat",
         [](const GameDir& dir) { write_file(dir / "clas.dat", patterned(155)); }, false, "saved",
         "", [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "clas.dat"), Bytes(155, 0x5A)); }},
    };
    return cases;
}

TEST(SaveRecord, EachCaseReportsAndLeavesTheDiskAsExpected) {
    for (const SaveCase& c : save_cases()) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        c.prepare(dir);
        Records records;
        const GameFile file = file_named(records, c.file);
        // The GameFile is const, but its record is a view of bytes that may be written, so the
        // fill changes records itself. No load comes first: the save must cope with whatever file
        // it finds.
        std::fill(file.record.begin(), file.record.end(), std::byte{0x5A});
        const SaveResult result = save_record(file, c.name, c.absent_is_expected);
        EXPECT_STREQ(name_of(result.outcome), c.outcome);
        EXPECT_EQ(message_of(result.error), c.message);
        // The disk is looked at after failed saves too, because a reported failure must also have
        // left the entry as it was.
        c.check_disk(dir);
    }
}

TEST(CreateRecord, CreatesOnlyAMissingFile) {
    GameDir dir;
    Records records;
    const GameFile users = users_file(records.userbase);
    std::fill(users.record.begin(), users.record.end(), std::byte{0x5A});
    const SaveResult created = create_record(users);
    EXPECT_EQ(created.outcome, SaveOutcome::saved);
    EXPECT_EQ(message_of(created.error), "");
    EXPECT_EQ(read_file(dir / "users.dat"), Bytes(36002, 0x5A));

    // The record is given other bytes before the second attempt. If create_record wrote over the
    // existing file, it would hold 0x11 instead of 0x5A, and the last check would show it.
    std::fill(users.record.begin(), users.record.end(), std::byte{0x11});
    const SaveResult again = create_record(users);
    EXPECT_EQ(again.outcome, SaveOutcome::failed);
    EXPECT_EQ(message_of(again.error), "users.dat: File exists");
    EXPECT_EQ(read_file(dir / "users.dat"), Bytes(36002, 0x5A));
}

// ---------------------------------------------------------------- names

// The load names the file it read; saving under that name writes that file,
// even when an entry of the lower-case name has appeared since.
TEST(StoreNames, TheFileSavedIsTheFileLoaded) {
    const struct {
        const char* label;
        const char* on_disk;  // the entry before the load; none when empty
        // The name the load must report, and also the file in which the saved bytes must be found.
        const char* loaded_as;
    } cases[] = {
        {"USERS.DAT from DOS", "USERS.DAT", "USERS.DAT"},
        {"Users.Dat", "Users.Dat", "Users.Dat"},
        {"users.dat", "users.dat", "users.dat"},
        {"missing users.dat, created by the load", "", "users.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        // An empty on_disk writes nothing, so the load finds no file and has to create users.dat
        // itself.
        if (*c.on_disk) write_file(dir / c.on_disk, patterned(users_size));
        Records records;
        const GameFile file = users_file(records.userbase);
        const LoadResult loaded = load_record(file);
        // Loaded and created are both right here, depending on the case. A failed load ends the
        // test, since there would be no name to save under.
        ASSERT_NE(loaded.outcome, LoadOutcome::failed) << message_of(loaded.error);
        EXPECT_EQ(loaded.name, c.loaded_as);

        // A decoy under the program's own name, only 100 bytes long and with another seed. It is
        // left out when the loaded file already has that name, as it would overwrite that file
        // before the save.
        if (loaded.name != "users.dat") write_file(dir / "users.dat", patterned(100, 3));
        std::fill(file.record.begin(), file.record.end(), std::byte{0x5A});
        EXPECT_EQ(save_record(file, loaded.name).outcome, SaveOutcome::saved);
        EXPECT_EQ(read_file(dir / c.loaded_as), Bytes(36002, 0x5A));
        if (loaded.name != "users.dat") {
            // A save that went by the program's name instead of the loaded one would have grown
            // the decoy to 36002 bytes.
            EXPECT_EQ(read_file(dir / "users.dat"), patterned(100, 3));
        }
    }
}

// converse.dat as the reset treats it: loaded as CONVERSE.DAT, deleted
// during the run, then absent at the save and created again under the name
// the program uses.
TEST(StoreNames, AFileDeletedDuringTheRunComesBackUnderItsLowerCaseName) {
    GameDir dir;
    write_file(dir / "CONVERSE.DAT", patterned(840));
    Records records;
    const GameFile file = converse_file(records.converse);
    const LoadResult loaded = load_record(file);
    ASSERT_EQ(loaded.outcome, LoadOutcome::loaded);
    EXPECT_EQ(loaded.name, "CONVERSE.DAT");
    // Removed under the name the load reported. The record in memory still holds the file's bytes,
    // so the file can be made again from it.
    fs::remove(dir / loaded.name);

    std::fill(file.record.begin(), file.record.end(), std::byte{0x5A});
    EXPECT_EQ(save_record(file, loaded.name, /*absent_is_expected=*/true).outcome,
              SaveOutcome::absent);
    // create_record is given no name and uses the one in the GameFile. The save before it must
    // therefore have created nothing, and the file returns as converse.dat although it was loaded
    // as CONVERSE.DAT.
    EXPECT_EQ(create_record(file).outcome, SaveOutcome::saved);
    EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"converse.dat"});
    EXPECT_EQ(read_file(dir / "converse.dat"), Bytes(840, 0x5A));
}

// A disk that fills while a missing file is created (a file size limit stands
// in for it): the load reports it and leaves no file behind, not even its
// new copy, so the next start creates the whole file, config.dat with its
// defaults.
TEST(LoadRecord, ACreateThatCannotBeFilledLeavesNoFile) {
    GameDir dir;
    // The file size limit and the ignored signal hold for the whole process, and an unprivileged
    // process cannot raise a lowered hard limit again. A child takes them on, so the other tests
    // keep their own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process that writes past the limit. When it is ignored, the
        // write fails with EFBIG instead, which the store can report.
        signal(SIGXFSZ, SIG_IGN);
        // 50 bytes is less than the 98 of config.dat, so the file can be begun but not completed,
        // as on a disk that fills up halfway.
        const rlimit limit{50, 50};
        setrlimit(RLIMIT_FSIZE, &limit);
        Records records;
        const LoadResult result = load_record(config_file(records.configuration), [&] {
            set_new_configuration_defaults(records.configuration);
        });
        const bool reported =
            result.outcome == LoadOutcome::failed &&
            message_of(result.error) ==
                "config.dat: File too large (past the file size limit, ulimit -f)";
        // An expectation that failed in the child would not reach the parent's test result, so the
        // verdict travels as the exit status. _exit also skips the destructors and exit handlers,
        // leaving the directory and the test run to the parent.
        _exit(reported && fs::is_empty(dir.path()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit. A child ended by a signal, SIGXFSZ for
    // one, must count as a failure, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the failed create was not reported as too large, or left a file";
}

// ------------------------------------------------------ as a real process

// store_tool's outcome line and, for a load, the record's bytes behind it.
struct ToolRun {
    // The first line of the output without its newline: the outcome's name and, after a failure, a
    // colon and the store's message.
    std::string outcome;
    Bytes record;
};

ToolRun tool_run_of(const ProcessResult& run) {
    // The tool exits with 0 even when the store operation failed, because the failure is told in
    // its output. Any other status means that the tool itself did not work, and its error output
    // is shown.
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // The first newline ends the outcome, and everything behind it is record data, which may
    // contain newline bytes of its own. "loaded", a newline and 36002 bytes give that outcome and
    // a record of 36002 bytes. Without a newline the whole output is the outcome and the record is
    // empty.
    const std::size_t end = run.out.find('\n');
    if (end == std::string::npos) return {run.out, {}};
    return {run.out.substr(0, end),
            Bytes(run.out.begin() + static_cast<long>(end) + 1, run.out.end())};
}

// Runs store_tool unprivileged in the directory.
ToolRun run_store_tool(const GameDir& dir, const std::vector<std::string>& args) {
    ProcessOptions options;
    options.directory = dir.path();
    options.unprivileged = true;
    return tool_run_of(run_process(test_tool("store_tool"), args, options));
}

// Runs store_tool in the directory with every call of one system call
// failing as a failing disk makes it fail (EIO).
ToolRun run_store_tool_failing(const GameDir& dir, const char* call,
                               const std::vector<std::string>& args) {
    // The option and the call's name go in front of the operation, as in --failing fsync save
    // users.dat 0x5A. Unlike run_store_tool, this run does not ask for lowered rights, so the
    // injected error is the one under test and not a permission.
    std::vector<std::string> tool_args = {"--failing", call};
    tool_args.insert(tool_args.end(), args.begin(), args.end());
    ProcessOptions options;
    options.directory = dir.path();
    return tool_run_of(run_process(test_tool("store_tool"), tool_args, options));
}

// A write reaches the disk before it counts: a flush or a close that fails
// is a failed save or create, and leaves the file as it was (a create: no
// file), not even the new copy beside it.
TEST(StoreFaults, AFailedFlushOrCloseLeavesTheFileAsItWas) {
    const struct {
        const char* call;
        std::vector<std::string> args;
        const char* outcome;
    } cases[] = {
        {"fsync",
         {"save", "users.dat", "0x5A"},
         "failed: users.dat: cannot flush its new copy: Input/output error"},
        {"close",
         {"save", "users.dat", "0x5A"},
         "failed: users.dat: cannot write its new copy: Input/output error"},
        {"fsync", {"create", "users.dat", "0x5A"}, "failed: users.dat: Input/output error"},
        {"close", {"create", "users.dat", "0x5A"}, "failed: users.dat: Input/output error"},
        {"fsync", {"load", "users.dat"}, "failed: users.dat: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " failing, " + c.args[0]);
        GameDir dir;
        // Only a save needs the file beforehand. The create and the load start without it, so the
        // load row goes through the creation of a missing file and fails at the flush there.
        const bool users_dat_before = c.args[0] == "save";
        if (users_dat_before) write_file(dir / "users.dat", patterned(users_size));
        const ToolRun run = run_store_tool_failing(dir, c.call, c.args);
        EXPECT_EQ(run.outcome, c.outcome);
        if (users_dat_before) {
            // One entry with the old bytes: neither a half-made replacement nor a leftover copy
            // may follow from the failure.
            EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"users.dat"});
            EXPECT_EQ(read_file(dir / "users.dat"), patterned(users_size));
        } else {
            EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{})
                << "a file that failed stayed";
        }
    }
}

// Where the file must be written in place (a second hard link), a flush
// that fails has the old bytes written back; as the flush of those fails
// too, the save is not called "failed", which would say the file is old.
TEST(StoreFaults, AFailedFlushInPlaceIsNeverCalledUnsaved) {
    GameDir dir;
    write_file(dir / "users.dat", patterned(users_size));
    // Replacing users.dat by a renamed copy would leave users.bak with the old file. The second
    // link therefore makes the save write in place, where the file's old bytes are overwritten
    // before the flush is known to fail.
    fs::create_hard_link(dir / "users.dat", dir / "users.bak");
    // Every flush fails: the one of the bytes put back too.
    const ToolRun run = run_store_tool_failing(dir, "fdatasync", {"save", "users.dat", "0x5A"});
    EXPECT_EQ(run.outcome,
              "damaged: users.dat: written in place and failed; the old bytes could not be put "
              "back, so it may hold part of the new ones: Input/output error");
    // Only the flushes fail, not the writes, so the old bytes can be read again through the other
    // link. The outcome must still be "damaged", because without a flush nobody knows what the
    // disk holds.
    EXPECT_EQ(read_file(dir / "users.bak"), patterned(users_size));
}

// A full disk at the write of users.dat (ENOSPC, injected at the first
// write): the save fails with the system's reason and leaves the file as it
// was, with no new copy beside it. A second hard link makes it a write in
// place, whose old bytes are put back.
TEST(StoreFaults, AFullDiskAtTheWriteIsReportedWithItsReason) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    const struct {
        const char* label;
        bool hard_link;
        const char* outcome;
    } cases[] = {
        {"a new copy", false,
         "failed: users.dat: cannot write its new copy: No space left on device"},
        {"in place", true, "failed: users.dat: No space left on device"},
    };
    const std::vector<std::string> args = {"save", "users.dat", "0x5A"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both directories are prepared in the same way, since the call picked in the traced run
        // must come at the same place in the run that gets the fault.
        const auto prepare = [&](const GameDir& dir) {
            write_file(dir / "users.dat", patterned(users_size));
            if (c.hard_link) fs::create_hard_link(dir / "users.dat", dir / "users.bak");
        };
        GameDir traced;
        prepare(traced);
        // First a run without a fault, to learn the sequence of system calls from the opening of
        // users.dat onwards. It saves for real, so its directory is of no use for the second run.
        const std::vector<SystemCall> calls = calls_from(
            R"(openat\(AT_FDCWD, "users.dat")", test_tool("store_tool"), args, traced.path());
        // The first pwrite64 in that sequence is the call to fail. If there is none, the assertion
        // stops the test before the iterator is dereferenced.
        const auto write = std::ranges::find(calls, std::string("pwrite64"), &SystemCall::name);
        ASSERT_NE(write, calls.end());

        GameDir dir;
        prepare(dir);
        const ProcessResult run =
            run_with_fault(test_tool("store_tool"), args, dir.path(), *write, CallFault::no_space);
        EXPECT_EQ(tool_run_of(run).outcome, c.outcome);
        EXPECT_EQ(read_file(dir / "users.dat"), patterned(users_size));
        // With the hard link users.bak and users.dat remain, otherwise users.dat alone; one entry
        // more would be a new copy that was not removed.
        EXPECT_EQ(entry_names(dir.path()).size(), c.hard_link ? 2u : 1u) << "a new copy stayed";
    }
}

// A FIFO in place of users.dat, or behind a symlink of that name, with no
// program at its other end, would hold an open or a read forever: the load
// and the save refuse it at once and leave it as it was.
TEST(StoreTypes, AFifoIsRefusedWithoutWaitingForAWriter) {
    const struct {
        const char* label;
        bool behind_symlink;
        std::vector<std::string> args;
    } cases[] = {
        {"load", false, {"load", "users.dat"}},
        {"save", false, {"save", "users.dat", "0x5A"}},
        {"load through a symlink", true, {"load", "users.dat"}},
        {"save through a symlink", true, {"save", "users.dat", "0x5A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        // Where the FIFO itself lies. Behind a symlink it gets another name, and users.dat becomes
        // a link with a relative target, which is resolved in the link's own directory.
        const fs::path fifo = dir / (c.behind_symlink ? "elsewhere" : "users.dat");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        if (c.behind_symlink) fs::create_symlink("elsewhere", dir / "users.dat");
        ProcessOptions options;
        options.directory = dir.path();
        // A store that waited for the other end would hang for good, as no other program opens
        // this FIFO. The limit turns such a wait into a failed test.
        options.time_limit = std::chrono::seconds(30);
        const ProcessResult run = run_process(test_tool("store_tool"), c.args, options);
        // The message gives the program's name for the file, not the target's, also when a symlink
        // lies between them.
        EXPECT_EQ(tool_run_of(run).outcome, "failed: users.dat: not a regular file (a FIFO)");
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_EQ(entry_names(dir.path()).size(), c.behind_symlink ? 2u : 1u);
    }
}

// What a save keeps of the file it replaces: the names that lead to it, its
// mode. A second hard link keeps showing the same file (written in place);
// a symlink stays a symlink, and its target is replaced in the target's own
// directory; no new copy is left anywhere.
TEST(SaveRecord, KeepsLinksAndModes) {
    const struct {
        const char* label;
        std::function<void(const GameDir&)> prepare;
        const char* saved_file;  // where the saved bytes are to be found
        // Gets the inode number from before the save, so that each case can say whether the file
        // had to stay the same one or be replaced.
        std::function<void(const GameDir&, ino_t inode_before)> check;
    } cases[] = {
        {"a second hard link",
         [](const GameDir& dir) {
             write_file(dir / "users.dat", patterned(users_size));
             fs::create_hard_link(dir / "users.dat", dir / "users.bak");
         },
         "users.dat",
         [](const GameDir& dir, ino_t inode_before) {
             // The same number means written in place. Reading users.bak then shows that both
             // names still lead to one file.
             EXPECT_EQ(inode_of(dir / "users.dat"), inode_before);
             EXPECT_EQ(read_file(dir / "users.bak"), Bytes(users_size, 0x5A));
             EXPECT_EQ(entry_names(dir.path()),
                       (std::vector<std::string>{"users.bak", "users.dat"}));
         }},
        {"a symlink into another directory",
         [](const GameDir& dir) {
             fs::create_directory(dir / "game");
             write_file(dir / "game" / "users.dat", patterned(users_size));
             fs::create_symlink("game/users.dat", dir / "users.dat");
         },
         "game/users.dat",
         [](const GameDir& dir, ino_t) {
             EXPECT_EQ(fs::read_symlink(dir / "users.dat"), "game/users.dat");
             EXPECT_EQ(entry_names(dir.path()), (std::vector<std::string>{"game", "users.dat"}));
             // The new copy is made beside the target, so that directory is searched for leftovers
             // too: game must hold users.dat and nothing else.
             EXPECT_EQ(std::distance(fs::directory_iterator(dir / "game"), {}), 1);
         }},
        {"mode 0640",
         [](const GameDir& dir) {
             write_file(dir / "users.dat", patterned(users_size));
             fs::permissions(dir / "users.dat", static_cast<fs::perms>(0640));
         },
         "users.dat",
         [](const GameDir& dir, ino_t inode_before) {
             // Without a new inode the check of the mode would prove little, since a file written
             // in place keeps its mode anyway. Here the mode must have been carried over to
             // another file.
             EXPECT_NE(inode_of(dir / "users.dat"), inode_before) << "not replaced";
             EXPECT_EQ(fs::status(dir / "users.dat").permissions(), static_cast<fs::perms>(0640));
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"users.dat"});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        c.prepare(dir);
        // Taken after prepare and before the save. In the symlink case it is the number of
        // game/users.dat, since inode_of follows the link.
        const ino_t inode_before = inode_of(dir / "users.dat");
        Records records;
        const GameFile file = users_file(records.userbase);
        std::fill(file.record.begin(), file.record.end(), std::byte{0x5A});
        // The message is compared instead of the outcome, so that a save that fails prints its
        // reason.
        EXPECT_EQ(message_of(save_record(file, "users.dat").error), "");
        EXPECT_EQ(read_file(dir / c.saved_file), Bytes(users_size, 0x5A));
        c.check(dir, inode_before);
    }
}

// A file owned by another user keeps its owner and group: root gives them
// to the new copy; a user who cannot writes the file in place.
TEST(SaveRecord, KeepsTheOwner) {
    // Without root the first half could not give the file away, so the test is skipped. When root
    // cannot start an unprivileged program, the test fails instead, as its second half would prove
    // nothing.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    ASSERT_TRUE(can_run_unprivileged()) << "cannot run a program that permissions stop here";
    const auto owner_of = [](const fs::path& path) {
        struct stat info {};
        stat(path.c_str(), &info);
        return std::pair(info.st_uid, info.st_gid);
    };
    {
        SCOPED_TRACE("saved by root");
        GameDir dir;
        write_file(dir / "users.dat", patterned(users_size));
        // Gives the file to ids other than root's. A copy made by root would belong to root, so
        // finding the old ids afterwards shows that the save set them.
        ASSERT_EQ(chown((dir / "users.dat").c_str(), 65534, 65534), 0);
        Records records;
        const GameFile file = users_file(records.userbase);
        std::fill(file.record.begin(), file.record.end(), std::byte{0x5A});
        EXPECT_EQ(save_record(file, "users.dat").outcome, SaveOutcome::saved);
        EXPECT_EQ(owner_of(dir / "users.dat"), std::pair(65534u, 65534u));
        EXPECT_EQ(read_file(dir / "users.dat"), Bytes(users_size, 0x5A));
    }
    {
        SCOPED_TRACE("saved by a user who may write it but not own it");
        GameDir dir;
        write_file(dir / "users.dat", patterned(users_size));
        dir.open_to_everyone();
        // Anyone may write the file, but it belongs to root, and an ordinary user cannot give a
        // new copy to root. A replacement would change the owner, so the save has to write in
        // place.
        fs::permissions(dir / "users.dat", static_cast<fs::perms>(0666));
        const ino_t inode_before = inode_of(dir / "users.dat");
        EXPECT_EQ(run_store_tool(dir, {"save", "users.dat", "0x5A"}).outcome, "saved");
        EXPECT_EQ(owner_of(dir / "users.dat"), std::pair(0u, 0u));
        // The unchanged inode tells how the owner was kept: no new file was made at all.
        EXPECT_EQ(inode_of(dir / "users.dat"), inode_before);
        EXPECT_EQ(read_file(dir / "users.dat"), Bytes(users_size, 0x5A));
        EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"users.dat"});
    }
}

// ------------------------------------------------- as an unprivileged user

struct PermissionCase {
    const char* label;
    std::function<void(const GameDir&)> prepare;  // runs after the directory is opened to everyone
    std::vector<std::string> args;
    // The tool's whole first line, so a failure carries its message here, where LoadCase and
    // SaveCase have a field for it.
    const char* outcome;
    std::function<Bytes()> record;  // after a load; empty for a save
    std::function<void(const GameDir&)> check_disk;
};

void make_read_only(const fs::path& path) {
    // fs::permissions replaces the whole mode by default, so the write bits go and the file ends
    // up as 0444.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Writable and searchable, but not readable: it cannot be listed.
void make_unlistable_dir(const fs::path& path) {
    // Mode 0333: a name that is known can be opened and entries can be added, but their names
    // cannot be read. The store can then only try names, not search for a match without regard to
    // case.
    fs::permissions(path, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                              fs::perms::group_exec | fs::perms::others_write |
                              fs::perms::others_exec);
}

void make_read_only_dir(const fs::path& path) {
    // Mode 0555: entries can be listed and files opened, but none created, renamed or removed.
    // Writing into a file that exists depends on that file's own mode.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
}

Bytes converse_with_lines() {
    Bytes bytes(840, 0);
    put(bytes, text_at(converse_at::text, "Welcome to the bar!"));
    put(bytes, text_at(converse_at::text + converse_at::text_width * 19, "Last orders."));
    put(bytes, i16_at(converse_at::pl, 3));
    put(bytes, i16_at(converse_at::pl + 2 * 19, 249));
    return bytes;
}

const std::vector<PermissionCase>& permission_cases() {
    static const std::vector<PermissionCase> cases = {
        {"read-only users.dat loads",
         [](const GameDir& dir) { make_read_only(dir / "users.dat"); },
         {"load", "users.dat"},
         "loaded",
         [] { return patterned(users_size); },
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "users.dat"), patterned(users_size));
         }},
        {"read-only users.dat is not saved",
         [](const GameDir& dir) { make_read_only(dir / "users.dat"); },
         {"save", "users.dat", "0x5A"},
         "failed: users.dat: Permission denied",
         nullptr,
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "users.dat"), patterned(users_size));
         }},
        {"unreadable users.dat is reported and never written over",
         [](const GameDir& dir) { fs::permissions(dir / "users.dat", fs::perms::none); },
         {"load", "users.dat"},
         "failed: users.dat: Permission denied",
         [] { return zeros(users_size); },
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "users.dat"), patterned(users_size));
         }},
        {"unreadable config.dat keeps the start-up record, without defaults",
         [](const GameDir& dir) {
             // config.dat gets a pattern, so the 98 zero bytes expected of the record show that
             // nothing of it was read. They also show that an unreadable file is not treated as a
             // missing one, which would be given the defaults.
             write_file(dir / "config.dat", patterned(98));
             fs::permissions(dir / "config.dat", fs::perms::none);
         },
         {"load", "config.dat"},
         "failed: config.dat: Permission denied",
         [] { return zeros(98); },
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "config.dat"), patterned(98)); }},
        {"read-only converse.dat is read read-only, with its real lines",
         [](const GameDir& dir) {
             write_file(dir / "converse.dat", converse_with_lines());
             make_read_only(dir / "converse.dat");
         },
         {"load", "converse.dat"},
         "loaded",
         converse_with_lines,
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "converse.dat"), converse_with_lines());
         }},
        {"read-only converse.dat is not saved",
         [](const GameDir& dir) {
             write_file(dir / "converse.dat", converse_with_lines());
             make_read_only(dir / "converse.dat");
         },
         {"save", "converse.dat", "0x5A"},
         "failed: converse.dat: Permission denied",
         nullptr,
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "converse.dat"), converse_with_lines());
         }},
        {"read-only directory: missing users.dat cannot be created",
         [](const GameDir& dir) {
             // The file is removed first, because a process bound by permissions can no longer
             // unlink it once the directory is read-only.
             fs::remove(dir / "users.dat");
             make_read_only_dir(dir.path());
         },
         {"load", "users.dat"},
         "failed: users.dat: Permission denied",
         [] { return zeros(users_size); },
         [](const GameDir& dir) { EXPECT_FALSE(file_exists(dir / "users.dat")); }},
        {"read-only directory: missing config.dat still gets its defaults",
         [](const GameDir& dir) { make_read_only_dir(dir.path()); },
         {"load", "config.dat"},
         "failed: config.dat: Permission denied",
         [] { return new_config_image(); },
         [](const GameDir& dir) { EXPECT_FALSE(file_exists(dir / "config.dat")); }},
        {"read-only directory: missing users.dat is not saved",
         [](const GameDir& dir) {
             // A save does not create a missing file, so the reason is that the file is missing
             // and not that the directory refuses new entries.
             fs::remove(dir / "users.dat");
             make_read_only_dir(dir.path());
         },
         {"save", "users.dat", "0x5A"},
         "failed: users.dat: No such file or directory",
         nullptr,
         [](const GameDir& dir) { EXPECT_FALSE(file_exists(dir / "users.dat")); }},
        {"read-only directory: create_record fails",
         [](const GameDir& dir) {
             fs::remove(dir / "users.dat");
             make_read_only_dir(dir.path());
         },
         {"create", "users.dat", "0x5A"},
         "failed: users.dat: Permission denied",
         nullptr,
         [](const GameDir& dir) { EXPECT_FALSE(file_exists(dir / "users.dat")); }},
        {"unlistable directory: users.dat is loaded",
         [](const GameDir& dir) { make_unlistable_dir(dir.path()); },
         {"load", "users.dat"},
         "loaded",
         [] { return patterned(users_size); },
         [](const GameDir& dir) {
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"users.dat"});
         }},
        {"unlistable directory: USERS.DAT is found by its upper-case name",
         [](const GameDir& dir) {
             // Renamed before the directory loses its read permission. The upper-case spelling can
             // be tried by name, so the load succeeds without a listing.
             fs::rename(dir / "users.dat", dir / "USERS.DAT");
             make_unlistable_dir(dir.path());
         },
         {"load", "users.dat"},
         "loaded",
         [] { return patterned(users_size); },
         [](const GameDir& dir) {
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"USERS.DAT"});
         }},
        {"unlistable directory: users.dat under neither name is not created",
         [](const GameDir& dir) {
             // Even with the file really gone the load must not create it: without a listing it
             // cannot tell this case from the next one, where Users.Dat is there.
             fs::remove(dir / "users.dat");
             make_unlistable_dir(dir.path());
         },
         {"load", "users.dat"},
         "failed: users.dat: cannot read the directory to look for it: Permission denied",
         [] { return zeros(users_size); },
         [](const GameDir& dir) {
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{});
         }},
        {"unlistable directory: Users.Dat is beyond reach, and nothing is created beside it",
         [](const GameDir& dir) {
             // A users.dat created beside this file would give two matches for one name, and a
             // later load that could list the directory would refuse both.
             fs::rename(dir / "users.dat", dir / "Users.Dat");
             make_unlistable_dir(dir.path());
         },
         {"load", "users.dat"},
         "failed: users.dat: cannot read the directory to look for it: Permission denied",
         [] { return zeros(users_size); },
         [](const GameDir& dir) {
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"Users.Dat"});
         }},
        {"read-only directory: an existing users.dat is saved in place",
         [](const GameDir& dir) { make_read_only_dir(dir.path()); },
         {"save", "users.dat", "0x5A"},
         "saved",
         nullptr,
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "users.dat"), Bytes(36002, 0x5A)); }},
        // Its own file, so that only the directory stands in the way of a
        // rename: one that cannot be flushed there is not made.
        {"unlistable directory: its own users.dat is saved in place",
         [](const GameDir& dir) {
             // Run by root, the test has written a file that belongs to root, so it is given away.
             // Run by another user, the file already belongs to that user, who could not change
             // its owner.
             if (geteuid() == 0) {
                 ASSERT_EQ(chown((dir / "users.dat").c_str(), 65534, 65534), 0);
             }
             make_unlistable_dir(dir.path());
         },
         {"save", "users.dat", "0x5A"},
         "saved",
         nullptr,
         [](const GameDir& dir) {
             EXPECT_EQ(read_file(dir / "users.dat"), Bytes(36002, 0x5A));
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"users.dat"});
         }},
    };
    return cases;
}

TEST(StoreAsUnprivilegedUser, EachCaseReportsAndLeavesTheDiskAsExpected) {
    // Where permissions stop nothing, these cases must fail, not pass.
    ASSERT_TRUE(can_run_unprivileged()) << "cannot run a program that permissions stop here";
    for (const PermissionCase& c : permission_cases()) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        // A readable and writable users.dat is there in every case, and prepare then removes,
        // renames or restricts it. The cases on config.dat and converse.dat simply leave it alone.
        write_file(dir / "users.dat", patterned(users_size));
        // Has to come before prepare: opening the directory afterwards would undo the modes that
        // prepare takes away.
        dir.open_to_everyone();
        c.prepare(dir);
        const ToolRun run = run_store_tool(dir, c.args);
        EXPECT_EQ(run.outcome, c.outcome);
        // A row with nullptr for its record gives an empty std::function, which tests as false.
        // Calling it would throw std::bad_function_call.
        if (c.record) {
            EXPECT_EQ(run.record, c.record());
        }
        c.check_disk(dir);
    }
}

}  // namespace

// A save sees a file's head only: a new head of the same size is followed
// by the file's other bytes as they were, a shorter one ends the file, and
// a longer one is a caller's fault that writes nothing; by a new copy and,
// with a second hard link, in place.
TEST(StoreSave, ANewHeadKeepsTheRestOfTheFileOnlyAtItsOwnSize) {
    const Bytes file = patterned(100, 7);
    const Bytes head(file.begin(), file.begin() + 40);
    struct Case {
        const char* label;
        // How many bytes compose returns for the 40-byte head it is shown.
        std::size_t new_size;
        Bytes after;  // empty: the save throws
    };
    // What the same-size case must leave: 40 bytes of 0x11, then bytes 40 to 99 of the old file.
    // The shorter case leaves 10 bytes in all, so the old 60 behind the head must go as well.
    Bytes same = file;
    std::fill(same.begin(), same.begin() + 40, 0x11);
    const std::vector<Case> cases = {
        {"the same size", 40, same}, {"shorter", 10, Bytes(10, 0x11)}, {"longer", 41, {}}};
    for (const bool in_place : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (in_place ? ", in place" : ", a new copy"));
            GameDir dir;
            write_file(dir / "news.dat", file);
            // The second link makes the save write in place instead of replacing the file, so each
            // case goes through both ways.
            if (in_place) fs::create_hard_link(dir / "news.dat", dir / "news.link");
            Bytes seen;
            // The save calls this with the part of the file it has read and writes what it
            // returns. The copy in seen keeps that input for the check at the end.
            const auto compose = [&](std::span<const std::byte> current) {
                seen = bytes_of(current);
                return std::vector<std::byte>(c.new_size, std::byte{0x11});
            };
            // An empty after stands for the refused case. 41 bytes for a head of 40 would
            // overwrite the first byte behind it, so the save must throw and leave all 100 bytes
            // as they were.
            if (c.after.empty()) {
                EXPECT_THROW(save_file("news.dat", OpenMode::write_only, 40, compose),
                             std::logic_error);
                EXPECT_EQ(read_file(dir / "news.dat"), file);
            } else {
                EXPECT_EQ(save_file("news.dat", OpenMode::write_only, 40, compose).outcome,
                          SaveOutcome::saved);
                EXPECT_EQ(read_file(dir / "news.dat"), c.after);
            }
            // Holds for the refused case too: compose has run by then and was shown the first 40
            // bytes only, not all 100.
            EXPECT_EQ(seen, head);
        }
    }
}
