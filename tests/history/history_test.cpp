// The history's database, in a scratch game directory: records written and
// read back, the bytes it keeps, pruning, where the database lives and how
// its failures read. Where a test needs a state that the interface cannot
// make (an old record, damaged bytes, a foreign database), it makes it
// with SQLite directly.
#include "history/history.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/change_recorder.h"
#include "tests/support/game_dir.h"

namespace {

namespace fs = std::filesystem;

using ByteVector = std::vector<std::byte>;

// The result is sized first because transform writes through out.begin() and does not grow it.
// Bytes holds plain integers while the history's interface takes std::byte, so the test files made
// by patterned() and put() pass through here.
ByteVector bytes_of(const Bytes& bytes) {
    ByteVector out(bytes.size());
    std::ranges::transform(bytes, out.begin(), [](std::uint8_t b) { return std::byte{b}; });
    return out;
}

// Taking int lets a test mix numbers and character literals in one list. The cast keeps the low
// eight bits, so values belong in 0 to 255: 256 would turn into 0 without a word.
ByteVector bytes_of(std::initializer_list<int> values) {
    ByteVector out;
    for (int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
}

// users.dat as a new game has it: one player among zero bytes.
ByteVector mostly_zero_users() {
    // The long runs of zeros matter: KeepsIdenticalBytesOnceAndCompressed expects these bytes to
    // shrink below a fiftieth of users_size, which patterned bytes might not do.
    Bytes users(users_size, 0);
    put(users, text_at(2, "Sample Player"));
    return bytes_of(users);
}

// The environment that the history reads, unset for the test and given
// back after it.
class Environment {
  public:
    // Each value is copied into a string before unsetenv, since the pointer from getenv need not
    // stay valid after it. A variable that was not set is saved as nullopt, which keeps it apart
    // from one set to an empty string.
    Environment() {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    // Walks the names in the order in which the constructor saved them. A variable that was unset
    // before is unset again, even when the test has set it meanwhile, so no test sees what an
    // earlier one left.
    ~Environment() {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (saved_[i])
                setenv(names[i], saved_[i]->c_str(), 1);
            else
                unsetenv(names[i]);
        }
    }
    // A copy would give the environment back a second time, perhaps after another test had changed
    // it.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    // SUDO_USER is among them because a record keeps it as its sudo_user: run under sudo, a test
    // would otherwise record the name of whoever ran it.
    static constexpr const char* names[] = {"EMBRITH_HISTORY", "EMBRITH_HISTORY_DAYS", "SUDO_USER"};
    // Parallel to names: saved_[i] is the earlier value of names[i].
    std::vector<std::optional<std::string>> saved_;
};

// SQL run on the database at path with a connection of the test's own.
class Sql {
  public:
    // The default path is relative, so the connection opens the database of the directory that is
    // current at that moment. sqlite3_open makes the file when there is none, and normally sets
    // db_ even when it fails, which is why the message can be read from it. The failure is a
    // non-fatal one because gtest's ASSERT macros return, which a constructor cannot do with them.
    explicit Sql(const std::string& path = "embrith-history.sqlite") {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    }
    // SQLite refuses to close a connection that still has unfinalized statements; integer()
    // finalizes its own before it returns, so none is left here.
    ~Sql() { sqlite3_close(db_); }
    // Two objects with one db_ would close it twice.
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    // Takes one statement or several separated by semicolons. An SQL error is added as a test
    // failure and the test goes on, so later expectations may fail in its wake.
    void run(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (message ? message : "?");
        // The message is SQLite's allocation and has to go back to it; freeing null, as after
        // success, does nothing.
        sqlite3_free(message);
    }
    // The one integer that sql returns.
    std::int64_t integer(const std::string& sql) {
        // Stays null when the SQL does not compile, and finalizing null is harmless, so one path
        // serves success and failure. On failure the value returned is -1. Text is converted by
        // SQLite, so a result of '10' comes back as the number 10, which the recorder test below
        // uses.
        sqlite3_stmt* statement = nullptr;
        std::int64_t value = -1;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        else
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
        // Comes after the error message is read, since it is the connection's last error that is
        // reported, and before the connection can be closed.
        sqlite3_finalize(statement);
        return value;
    }

  private:
    sqlite3* db_ = nullptr;
};

// The members' order counts: the environment is cleared before the scratch directory is made, and
// given back after the directory is gone. With EMBRITH_HISTORY unset, each test's database is
// embrith-history.sqlite in its own directory, so record numbers start at 1 there.
class HistoryTest : public testing::Test {
  protected:
    Environment environment_;
    GameDir dir_;
};

// What the call throws, as a HistoryError; empty when it throws nothing.
template <typename Call>
std::string history_error(Call call) {
    // Only a HistoryError is turned into text. Another exception passes through and fails the
    // test, so an empty result means that the call returned normally.
    try {
        call();
    } catch (const HistoryError& error) {
        return error.what();
    }
    return "";
}

// Uses the real user id, not the effective one, and falls back to the number as text when the id
// has no entry in the user database.
std::string login_name() {
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : std::to_string(getuid());
}

// Writes one record with three kinds of file: one with bytes before and a digest after, one with
// no bytes before, and one with no digest after. The first file is recorded as MONSTERS.DAT while
// its changes say monsters.dat; both spellings have to come back as they were given.
TEST_F(HistoryTest, GivesBackARecordWithItsFilesChangesAndBytesBefore) {
    setenv("SUDO_USER", "alice", 1);
    const ByteVector monsters = bytes_of(patterned(monsters_size));
    const ByteVector weapons = bytes_of(patterned(weapons_size, 3));
    const std::vector<ValueChange> changes = {
        {"monsters.dat", 3, "monster_gold", bytes_of({1, 0, 0, 0}), bytes_of({9, 1, 0, 0}),
         ChangeKind::written},
        {"monsters.dat",
         49,
         "monster_name",
         {},
         bytes_of({'O', 'r', 'c', 0}),
         ChangeKind::overwritten},
        {"monsters.dat", 0, "monster_hp", bytes_of({5, 0}), bytes_of({6, 0}), ChangeKind::theirs},
    };

    // Taken on both sides of the writing, so the record's time must lie between them, however slow
    // the run; equal values are allowed because the clock counts whole seconds.
    const std::int64_t before = std::time(nullptr);
    std::int64_t number = 0;
    {
        // The block ends the writer's life before the reading connection is opened.
        auto history = History::open();
        number = history->begin("embsetup", "import monsters from gold.tsv");
        history->add_file(number, {"MONSTERS.DAT", monsters, "after-monsters"}, changes);
        // With nullopt for the bytes before, the file reads back with no digest and a size of 0,
        // unlike an empty file, which has a digest.
        history->add_file(number, {"message.7", std::nullopt, "after-message"}, {});
        history->add_file(number, {"weapons.dat", weapons, std::nullopt},
                          {{"weapons.dat", 2, "weapon_price", bytes_of({7}), bytes_of({8}),
                            ChangeKind::written}});
    }
    const std::int64_t after = std::time(nullptr);

    // Committed: another connection sees it all.
    auto history = History::open_existing();
    ASSERT_TRUE(history);
    const std::vector<RecordSummary> records = history->records();
    ASSERT_EQ(records.size(), 1u);
    const RecordSummary& summary = records[0];
    EXPECT_EQ(summary.number, number);
    EXPECT_GE(summary.time, before);
    EXPECT_LE(summary.time, after);
    EXPECT_EQ(summary.user, login_name());
    EXPECT_EQ(summary.sudo_user, "alice");
    EXPECT_EQ(summary.program, "embsetup");
    EXPECT_EQ(summary.action, "import monsters from gold.tsv");
    EXPECT_EQ(summary.files,
              (std::vector<std::string>{"MONSTERS.DAT", "message.7", "weapons.dat"}));
    // Four changes are stored, but three count: monster_gold and weapon_price are written,
    // monster_name is overwritten, and monster_hp, being theirs, is left out.
    EXPECT_EQ(summary.fields, 3u) << "the written and overwritten values, not theirs";
    EXPECT_FALSE(summary.applied);

    const std::optional<RecordDetail> detail = history->record(number);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->summary.files, summary.files);
    ASSERT_EQ(detail->files.size(), 3u);
    EXPECT_EQ(detail->files[0].before_digest, digest_of(monsters));
    EXPECT_EQ(detail->files[0].before_size, monsters_size);
    EXPECT_EQ(detail->files[0].after_digest, "after-monsters");
    EXPECT_EQ(detail->files[1].before_digest, std::nullopt);
    EXPECT_EQ(detail->files[1].before_size, 0u);
    EXPECT_EQ(detail->files[2].after_digest, std::nullopt);
    ASSERT_EQ(detail->changes.size(), 4u);
    // Changes come back in the order in which they were added, across files: the first three are
    // those of MONSTERS.DAT, and the fourth, checked after the loop, came with weapons.dat.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(detail->changes[i].file, changes[i].file);
        EXPECT_EQ(detail->changes[i].entry, changes[i].entry);
        EXPECT_EQ(detail->changes[i].field, changes[i].field);
        EXPECT_EQ(detail->changes[i].old_bytes, changes[i].old_bytes);
        EXPECT_EQ(detail->changes[i].new_bytes, changes[i].new_bytes);
        EXPECT_EQ(detail->changes[i].kind, changes[i].kind);
    }
    EXPECT_EQ(detail->changes[3].field, "weapon_price");

    EXPECT_EQ(history->stored_bytes(digest_of(monsters)), monsters);
    EXPECT_EQ(history->stored_bytes(digest_of(weapons)), weapons);
    // An unknown number gives an empty result, not an exception.
    EXPECT_FALSE(history->record(number + 1));
}

// Marks the two files in the reverse of the order in which they were added, so the record cannot
// pass as applied on the strength of its last file alone.
TEST_F(HistoryTest, IsAppliedOnceEachOfItsFilesIsMarked) {
    auto history = History::open();
    const std::int64_t number = history->begin("embupdat", "update");
    history->add_file(number, {"users.dat", bytes_of({1}), "a"}, {});
    history->add_file(number, {"config.dat", bytes_of({2}), "b"}, {});
    const std::int64_t empty = history->begin("embsetup", "save");

    // Reads the record afresh at each call, so it shows what the database holds after each mark.
    const auto applied = [&](std::int64_t n) { return history->record(n)->summary.applied; };
    EXPECT_FALSE(applied(number));
    history->mark_applied(number, "config.dat");
    EXPECT_FALSE(applied(number));
    EXPECT_FALSE(history->record(number)->files[0].applied);
    EXPECT_TRUE(history->record(number)->files[1].applied);
    history->mark_applied(number, "users.dat");
    EXPECT_TRUE(applied(number));
    EXPECT_TRUE(applied(empty)) << "a record with no files changes nothing left to apply";

    // The number 1 in the message holds because this is the first record of a new database.
    EXPECT_EQ(history_error([&] { history->mark_applied(number, "clas.dat"); }),
              "history embrith-history.sqlite: mark clas.dat applied in record 1: the record has "
              "no such file");
}

// A recorder's file is marked applied in the commit that adds the next
// file, so each commit up to the last leaves a file that is not marked: a
// crash anywhere before the end shows the record not applied.
TEST_F(HistoryTest, RecorderMarksEachFileWithTheNextAndTheLastAtTheEnd) {
    // Both runs use the same database, so the second one's record has another number; it is taken
    // from the recorder, and marks() looks at that record's files alone.
    const auto run = [&](bool finish) {
        auto recorder = std::make_unique<ChangeRecorder>("embsetup", "save");
        ASSERT_TRUE(recorder->add({"users.dat", bytes_of({1}), "a"}, {}));
        // Opened after the first add and kept for the whole run, because data_version can only be
        // compared between reads on one connection.
        Sql sql;
        const std::string number = std::to_string(*recorder->record());
        const auto marks = [&] {
            // Joins the files' marks in their order and reads the result as a number: '10' is 10,
            // the first file marked and the second not, and '11' is 11, both marked. A single
            // unmarked file gives 0, and would give 1 once marked.
            return sql.integer(
                "SELECT group_concat(applied, '') FROM"
                " (SELECT applied FROM files WHERE record = " +
                number + " ORDER BY position)");
        };
        // The value changes when another connection has committed, so an equal value means that
        // the recorder wrote nothing in between.
        const auto commits = [&] { return sql.integer("PRAGMA data_version"); };
        EXPECT_EQ(marks(), 0);
        const std::int64_t after_first = commits();
        recorder->applied("users.dat");
        EXPECT_EQ(commits(), after_first)
            << "marked with the next file, not by a commit of its own";
        EXPECT_EQ(marks(), 0);

        ASSERT_TRUE(recorder->add({"config.dat", bytes_of({2}), "b"}, {}));
        EXPECT_EQ(marks(), 10) << "users.dat marked in the commit that adds config.dat";
        recorder->applied("config.dat");
        EXPECT_EQ(marks(), 10);
        if (finish) recorder->finish();
        // After finish() this changes nothing in the marks; without it, the destructor is what
        // marks config.dat. The marks must read 11 either way.
        recorder.reset();
        EXPECT_EQ(marks(), 11);
        EXPECT_TRUE(History::open()->record(std::stoll(number))->summary.applied);
    };
    run(true);
    run(false);  // destroyed without finish: the last file is still marked
}

// Record 7 was never begun, so the file's row has no record to belong to and the foreign key stops
// it. The error names both the file and the record.
TEST_F(HistoryTest, AddsNothingOfAFileThatFailsAndStaysUsable) {
    auto history = History::open();
    const ByteVector users = mostly_zero_users();
    EXPECT_EQ(history_error([&] {
                  history->add_file(7, {"users.dat", users, "x"}, {});
              }),
              "history embrith-history.sqlite: add users.dat to record 7: FOREIGN KEY constraint "
              "failed");
    EXPECT_EQ(Sql().integer("SELECT count(*) FROM contents"), 0) << "the bytes are rolled back";

    // No transaction was left open: the next one begins and commits.
    const std::int64_t number = history->begin("embsetup", "save");
    history->add_file(number, {"users.dat", users, "x"}, {});
    EXPECT_EQ(History::open_existing()->record(number)->files.size(), 1u);
}

// Three records hold the same bytes: three rows in files, each pointing by digest at one row in
// contents.
TEST_F(HistoryTest, KeepsIdenticalBytesOnceAndCompressed) {
    const ByteVector users = mostly_zero_users();
    {
        auto history = History::open();
        for (const char* action : {"save", "update", "reset"}) {
            const std::int64_t number = history->begin("embsetup", action);
            history->add_file(number, {"users.dat", users, "x"}, {});
        }
        EXPECT_EQ(history->stored_bytes(digest_of(users)), users);
    }
    Sql sql;
    EXPECT_EQ(sql.integer("SELECT count(*) FROM files"), 3);
    EXPECT_EQ(sql.integer("SELECT count(*) FROM contents"), 1);
    EXPECT_LT(sql.integer("SELECT length(compressed) FROM contents"),
              static_cast<std::int64_t>(users_size / 50));
}

// Bytes of any size come back as they were: the compression fits its
// window to the size, on either side of each step of it.
TEST_F(HistoryTest, GivesBackTheBytesOfAFileOfAnySize) {
    auto history = History::open();
    // Size 0 checks that an empty file is stored and found by its digest like any other; 511, 512
    // and 513 lie just below, at and just above one power of two.
    for (const std::size_t size : {0, 1, 98, 511, 512, 513, 5100, 36002, 70000}) {
        SCOPED_TRACE(size);
        ByteVector bytes(size);
        // The seed depends on the size, so each size gets its own bytes, the same in every run.
        // The multiplication wraps around, as unsigned arithmetic may, and the shift by 28 leaves
        // the top four bits, 0 to 15.
        std::uint32_t state = static_cast<std::uint32_t>(size) + 1;
        for (std::byte& b : bytes) {
            state = state * 1103515245u + 12345u;
            b = static_cast<std::byte>(state >> 28);  // sixteen values: some repeats
        }
        const std::int64_t number = history->begin("embsetup", "save");
        history->add_file(number, {"news.dat", bytes, "x"}, {});
        EXPECT_EQ(history->stored_bytes(digest_of(bytes)), bytes);
    }
}

// For each file that a record from the given number on touches, the earliest such record tells
// what the file was. From the first record on, users.dat is a, since the first record comes before
// the second; from the second on it is b. The files are listed in the order in which they first
// turn up.
TEST_F(HistoryTest, GivesEachFileAsItWasBeforeTheFirstRecordFromANumberOn) {
    auto history = History::open();
    const ByteVector a = bytes_of({1}), b = bytes_of({2, 2}), c = bytes_of({3, 3, 3}),
                     d = bytes_of({4});
    const std::int64_t first = history->begin("embsetup", "save");
    history->add_file(first, {"users.dat", a, "x"}, {});
    // message.7 has no bytes before the first record and d before the third. Asked from the first
    // on, the answer is therefore no digest and size 0, not the later d.
    history->add_file(first, {"message.7", std::nullopt, "x"}, {});
    const std::int64_t second = history->begin("embupdat", "update");
    history->add_file(second, {"users.dat", b, "x"}, {});
    history->add_file(second, {"monsters.dat", c, "x"}, {});
    const std::int64_t third = history->begin("embsetup", "save");
    history->add_file(third, {"message.7", d, std::nullopt}, {});

    struct Before {
        std::string name;
        std::optional<std::string> digest;
        std::size_t size;
    };
    const struct {
        std::int64_t number;
        std::vector<Before> expected;
    } cases[] = {
        {first,
         {{"users.dat", digest_of(a), 1},
          {"message.7", std::nullopt, 0},
          {"monsters.dat", digest_of(c), 3}}},
        {second,
         {{"users.dat", digest_of(b), 2},
          {"monsters.dat", digest_of(c), 3},
          {"message.7", digest_of(d), 1}}},
        {third, {{"message.7", digest_of(d), 1}}},
        {third + 1, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.number);
        const std::vector<RecordedFile> files = history->files_before(test.number);
        // Stops the test when the counts differ, since the loop indexes both lists.
        ASSERT_EQ(files.size(), test.expected.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i].name, test.expected[i].name);
            EXPECT_EQ(files[i].before_digest, test.expected[i].digest);
            EXPECT_EQ(files[i].before_size, test.expected[i].size);
        }
    }
}

TEST_F(HistoryTest, PrunesOldRecordsButTheNewestAndTheBytesNoneNeeds) {
    // Five records, the first four two days old; records 2 and 4 share
    // their bytes.
    const ByteVector only_first = bytes_of({1}), shared = bytes_of({2}), only_third = bytes_of({3});
    // Record n holds contents[n - 1], as numbering starts at 1 in each case's new database.
    const ByteVector contents[] = {only_first, shared, only_third, shared, bytes_of({5})};
    // A record goes only when it is older than the days and not among the newest to keep. With 1
    // day and 2 kept, records 1 to 3 go: all four old ones are past the day, but 4 is one of the
    // newest two. With 1 day and 0 kept, only 5 is young enough. Keeping 10 covers all five, and
    // at 3 days none is old enough. The numbers left are in the order of records(), newest first.
    const struct {
        int days;
        std::size_t keep;
        std::vector<std::int64_t> left;
    } cases[] = {
        {1, 2, {5, 4}},
        {1, 0, {5}},
        {1, 10, {5, 4, 3, 2, 1}},
        {3, 0, {5, 4, 3, 2, 1}},
    };
    int n = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.days << " days, keep " << test.keep);
        // A database for each case, so that pruning in one does not reach the next and the numbers
        // run from 1 to 5 again.
        const std::string path = "case" + std::to_string(n++) + ".sqlite";
        setenv("EMBRITH_HISTORY", path.c_str(), 1);
        auto history = History::open();
        for (const ByteVector& bytes : contents) {
            const std::int64_t number = history->begin("embsetup", "save");
            // One file and one change for each record, so that both tables must end with as many
            // rows as there are records left.
            history->add_file(number, {"users.dat", bytes, "x"},
                              {{"users.dat", 0, "user_gold", bytes, bytes, ChangeKind::written}});
        }
        Sql sql(path);
        // begin() stamps the current time, so the first four are moved back by 172800 seconds, two
        // days, in the database itself.
        sql.run("UPDATE records SET time = time - 2 * 86400 WHERE number < 5");

        // The result is the number of records removed: 3 when records 5 and 4 are left.
        EXPECT_EQ(history->prune({test.days, test.keep}), 5 - test.left.size());
        std::vector<std::int64_t> left;
        for (const RecordSummary& record : history->records()) left.push_back(record.number);
        EXPECT_EQ(left, test.left);
        // Nothing is left over for a second pass with the same limits.
        EXPECT_EQ(history->prune({test.days, test.keep}), 0u);

        const auto needed = [&](std::int64_t number) {
            return std::ranges::find(test.left, number) != test.left.end();
        };
        const std::int64_t rows = static_cast<std::int64_t>(test.left.size());
        EXPECT_EQ(sql.integer("SELECT count(*) FROM files"), rows);
        EXPECT_EQ(sql.integer("SELECT count(*) FROM changes"), rows);
        // One row fewer than records only when 2 and 4 are both left, as they share theirs. With
        // all five left there are 4 rows; with 5 and 4 left there are 2.
        EXPECT_EQ(sql.integer("SELECT count(*) FROM contents"),
                  rows - (needed(2) && needed(4) ? 1 : 0));
        for (std::int64_t number = 1; number <= 5; ++number) {
            const std::string digest = digest_of(contents[number - 1]);
            // Bytes outlive their own record while another needs them: with 5 and 4 left, record 2
            // is gone but its bytes stay for 4, while those of 1 and 3 are gone.
            const bool kept =
                needed(number) || (digest == digest_of(shared) && (needed(2) || needed(4)));
            // stored_bytes throws for bytes that are not stored, so an empty error text means that
            // they were kept.
            EXPECT_EQ(history_error([&] { history->stored_bytes(digest); }).empty(), kept)
                << "the bytes of record " << number;
        }
    }
}

TEST_F(HistoryTest, TakesTheDaysToKeepFromTheEnvironmentWhenAWholeNumber) {
    // Only plain digits that make a number above zero and fit are taken. A sign, a space, trailing
    // letters, zero or 99999999999 all give the 120 days that also hold when the variable is
    // unset.
    const struct {
        const char* value;
        int days;
    } cases[] = {
        {nullptr, 120}, {"", 120},   {"30", 30},   {"1", 1},    {"0", 120},
        {"-5", 120},    {"+5", 120}, {"12x", 120}, {" 7", 120}, {"99999999999", 120},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value ? test.value : "(unset)");
        if (test.value)
            setenv("EMBRITH_HISTORY_DAYS", test.value, 1);
        else
            unsetenv("EMBRITH_HISTORY_DAYS");
        EXPECT_EQ(prune_limits().days, test.days);
        // The number of records to keep does not follow the variable.
        EXPECT_EQ(prune_limits().keep, 100u);
    }
}

// An empty variable counts as unset. A set one replaces the path as a whole, folder included.
TEST_F(HistoryTest, LivesWhereTheEnvironmentSays) {
    EXPECT_EQ(history_path(), "embrith-history.sqlite");
    setenv("EMBRITH_HISTORY", "", 1);
    EXPECT_EQ(history_path(), "embrith-history.sqlite");

    // Made by the test, because open() does not make a missing folder.
    fs::create_directory("elsewhere");
    setenv("EMBRITH_HISTORY", "elsewhere/game.sqlite", 1);
    History::open()->begin("embsetup", "save");
    // Nothing but the folder is in the game directory: no database is made at the usual place as
    // well.
    EXPECT_EQ(entry_names(dir_.path()), std::vector<std::string>{"elsewhere"});
    ASSERT_TRUE(History::open_existing());
    EXPECT_EQ(History::open_existing()->records().size(), 1u);
}

TEST_F(HistoryTest, ReadsNothingAndMakesNothingWhereThereIsNoHistoryYet) {
    // No history is an empty result here, not an error, and asking must not leave a file behind.
    EXPECT_FALSE(History::open_existing());
    EXPECT_TRUE(entry_names(dir_.path()).empty());

    // The file that open() makes holds no history until its tables are in.
    write_file(dir_ / "embrith-history.sqlite", {});
    EXPECT_FALSE(History::open_existing());
    // The empty file is no obstacle to open(), which puts the tables in; after that
    // open_existing() finds a history, though one without records.
    EXPECT_TRUE(History::open()->records().empty());
    EXPECT_TRUE(History::open_existing());
}

// A umask of 002 takes away only the others' right to write: 0666 less 002 is 0664, while 0644
// would stay 0644. That difference is what the test sees.
TEST_F(HistoryTest, CreatesItsFileWithTheModeOfTheGameFiles) {
    // SQLite would take 0644 less the umask: the group could not write.
    const mode_t umask_before = umask(002);
    History::open();
    // The umask belongs to the whole process, so it is put back before the assertions, one of
    // which can end the test early.
    umask(umask_before);
    struct stat status {};
    ASSERT_EQ(stat("embrith-history.sqlite", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0664u);
}

// The record is written through open() first, since open_existing() gives nothing without a
// history.
TEST_F(HistoryTest, ReadsButCannotWriteThroughOpenExisting) {
    History::open()->begin("embsetup", "save");
    auto history = History::open_existing();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->records().size(), 1u);
    EXPECT_EQ(history_error([&] { history->begin("embsetup", "save"); }),
              "history embrith-history.sqlite: begin a record: attempt to write a readonly "
              "database");
}

TEST_F(HistoryTest, IsReadInADirectoryThatMayNotBeWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write in any directory";
    {
        // The database is written and closed while the directory can still be written; begin()
        // runs first, as its number is an argument of add_file.
        auto history = History::open();
        history->add_file(history->begin("embsetup", "save"), {"users.dat", bytes_of({1}), "x"},
                          {});
    }
    // Leaves the owner reading and entering the directory. Files in it can still be opened, but
    // none can be added, and SQLite adds a journal file when it writes.
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);

    auto history = History::open_existing();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->records().size(), 1u);
    EXPECT_EQ(history->stored_bytes(digest_of(bytes_of({1}))), bytes_of({1}));
    // The journal cannot be made.
    const std::string error = history_error([] { History::open()->begin("embsetup", "save"); });
    // Only the beginning is compared; the rest is SQLite's own wording.
    EXPECT_TRUE(error.starts_with("history embrith-history.sqlite: begin a record: ")) << error;

    // Here the database itself is missing, so the failure comes earlier, when open() tries to
    // create it, and carries the system's message.
    setenv("EMBRITH_HISTORY", "new.sqlite", 1);
    EXPECT_EQ(history_error([] { History::open(); }),
              "history new.sqlite: create: Permission denied");
}

TEST_F(HistoryTest, RefusesWhatIsNoHistoryOfOurs) {
    // Each make is a lambda without captures, so it fits a plain function pointer. It prepares the
    // state in whatever directory is current when it is called.
    const struct {
        const char* label;
        void (*make)();
        std::string error;
    } cases[] = {
        {"no folder", [] { setenv("EMBRITH_HISTORY", "missing/h.sqlite", 1); },
         "history missing/h.sqlite: create: No such file or directory"},
        {"no database", [] { write_file("embrith-history.sqlite", Bytes(4096, 'x')); },
         "history embrith-history.sqlite: open: file is not a database"},
        {"another program's database", [] { Sql().run("CREATE TABLE scores(name TEXT)"); },
         "history embrith-history.sqlite: open: it holds other tables than a history's"},
        {"a newer history",
         [] {
             // The temporary history is closed at the end of this statement, before the second
             // connection changes the version.
             History::open();
             Sql().run("PRAGMA user_version = 7");
         },
         "history embrith-history.sqlite: open: its tables are of version 7, not 1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // A new directory for each case, made before make() runs, because the paths are relative
        // and one case's file would otherwise meet the next.
        GameDir dir;
        test.make();
        EXPECT_EQ(history_error([] { History::open(); }), test.error);
        // The missing folder shows up in creating the file, which open_existing() does not do.
        if (std::string(test.label) != "no folder") {
            EXPECT_EQ(history_error([] { History::open_existing(); }), test.error);
        }
        // The first case sets the variable; the others count on the default path.
        unsetenv("EMBRITH_HISTORY");
    }
}

// Damages the stored row of users.dat in four ways and expects one and the same error. A wrong
// size alone is enough, even though the compressed bytes are intact.
TEST_F(HistoryTest, RefusesStoredBytesThatAreDamagedOrMissing) {
    const ByteVector users = mostly_zero_users(), config = bytes_of(patterned(config_size));
    auto history = History::open();
    const std::int64_t number = history->begin("embsetup", "save");
    history->add_file(number, {"users.dat", users, "x"}, {});
    history->add_file(number, {"config.dat", config, "x"}, {});
    const std::string digest = digest_of(users);
    const std::string damaged =
        "history embrith-history.sqlite: read the bytes stored as " + digest + ": they are damaged";

    Sql sql;
    // The third case copies in the row of size 98, the one of config.dat, with its size. Those
    // bytes unpack without trouble and fit their size, so only the comparison with the digest can
    // tell that they are not the ones asked for.
    const struct {
        const char* label;
        std::string sql;
    } cases[] = {
        {"garbage", "UPDATE contents SET compressed = x'00ff00ff'"},
        {"cut short", "UPDATE contents SET compressed = substr(compressed, 1, 20)"},
        {"another file's bytes",
         "UPDATE contents SET compressed = (SELECT compressed FROM contents WHERE size = 98),"
         " size = 98"},
        {"a wrong size", "UPDATE contents SET size = size - 1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // The condition limits the damage to one row, so that config.dat's bytes can be checked
        // after the loop.
        sql.run(test.sql + " WHERE digest = '" + digest + "'");
        EXPECT_EQ(history_error([&] { history->stored_bytes(digest); }), damaged);
        // Put back: the bytes as the history stored them.
        sql.run("DELETE FROM files WHERE name = 'users.dat'");
        // The damaged row has to go before the file is added again: bytes with the same digest are
        // kept once, so a row already there would stand for the new ones.
        sql.run("DELETE FROM contents WHERE digest = '" + digest + "'");
        history->add_file(history->begin("embsetup", "save"), {"users.dat", users, "x"}, {});
        ASSERT_EQ(history->stored_bytes(digest), users);
    }
    // The damage to one file's bytes has not touched another's.
    EXPECT_EQ(history->stored_bytes(digest_of(config)), config);

    // Bytes that were never stored get a message of their own, apart from the one for damage.
    const std::string unknown = digest_of(bytes_of({9}));
    EXPECT_EQ(history_error([&] { history->stored_bytes(unknown); }),
              "history embrith-history.sqlite: read the bytes stored as " + unknown +
                  ": none are stored");
}

// The digest is the key under which bytes are stored, so its form must stay the same for existing
// databases to be readable: 32 bytes written as 64 lowercase hex digits.
TEST(Digest, IsTheHexSha256OfTheBytes) {
    EXPECT_EQ(digest_of({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest_of(bytes_of({'a', 'b', 'c'})),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
