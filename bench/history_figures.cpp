#include "bench/history_figures.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "bench/game_files.h"
#include "bench/loop_disk.h"
#include "bench/paired_timing.h"
#include "bench/run_program.h"
#include "data/text_field.h"
#include "history/history.h"
#include "tests/support/scratch_directory.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int year_days = 365;
constexpr int saves_a_day = 20;
// The players who played since the last update, whose hit points, gold and
// date of last play the game changed.
constexpr int players_a_day = 50;
// A day, and a second more: a record of 120 days is then past the limit
// however little real time went by since it was written.
constexpr std::int64_t day_seconds = 86400 + 1;

// Sets or removes an environment variable until the object goes, and then
// puts back what it was.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(std::string name) : name_(std::move(name)) {
        if (const char* value = std::getenv(name_.c_str())) old_ = value;
    }
    ~ScopedEnvironment() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& value) { setenv(name_.c_str(), value.c_str(), 1); }
    void unset() { unsetenv(name_.c_str()); }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void expect_status(int status, int expected, const std::string& what) {
    if (status != expected)
        throw std::runtime_error(what + " ended with status " + std::to_string(status) + ", not " +
                                 std::to_string(expected));
}

// The history's database, opened directly for what the History API does
// not do: moving the clock and counting what it keeps.
class Database {
  public:
    explicit Database(const fs::path& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
        sqlite3_busy_timeout(db_, 10000);
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void execute(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    std::int64_t count(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) fail(sql);
        std::int64_t value = 0;
        if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

  private:
    [[noreturn]] void fail(const std::string& doing) {
        throw std::runtime_error("history database: " + doing + ": " +
                                 (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    }
    sqlite3* db_ = nullptr;
};

// "MM/DD/YY" of a day of the simulated year, from 1 January 1996.
std::string date_of_day(int day) {
    const std::time_t start = 820454400;  // 1996-01-01 00:00 UTC
    const std::time_t time = start + static_cast<std::time_t>(day) * 86400;
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_year % 100);
    return text;
}

// What the game did to users.dat since the last update: every player
// gathered strength for the update to fold in, and those who played lost
// or won hit points and gold and got the day's date.
void play_a_day(const fs::path& directory, int day, std::minstd_rand& random) {
    static Userbase userbase{};
    {
        std::ifstream in(directory / "users.dat", std::ios::binary);
        const auto bytes = record_bytes(userbase);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!in) throw std::runtime_error("cannot read users.dat");
    }
    for (int s = 0; s < player_slots; ++s)
        userbase.player_addatt[s] = static_cast<int16_t>(1 + (s + day) % 3);
    const std::string date = date_of_day(day);
    std::uniform_int_distribution<int> slot(0, player_slots - 1);
    std::uniform_int_distribution<int> amount(1, 400);
    for (int played = 0; played < players_a_day; ++played) {
        const int s = slot(random);
        userbase.player_hp[s] = static_cast<int16_t>(amount(random));
        userbase.player_hands[s] += static_cast<uint32_t>(amount(random));
        set_field_text(userbase.player_lastplayed[s], date);
    }
    write_game_file(directory, users_file(userbase));
}

// One save of the operator's: a few values of a table's file, imported
// from a TSV file in the game directory.
void save_a_few_values(const fs::path& embsetup, const fs::path& directory, int day, int save,
                       std::minstd_rand& random) {
    std::string table;
    std::string rows;
    std::uniform_int_distribution<int> value(1, 30000);
    for (int row = 0; row < 3; ++row) {
        switch (save % 3) {
            case 0: {
                table = "weapons";
                if (rows.empty()) rows = "weapon\tprice\n";
                rows += std::to_string((save + 7 * row) % weapon_entries);
                break;
            }
            case 1: {
                table = "monsters";
                if (rows.empty()) rows = "level\tmonster\tgold\n";
                const int rank = (day * 11 + save * 5 + 37 * row) % (monster_levels * 15);
                rows += std::to_string(rank / 15 + 1) + "\t" + std::to_string(rank % 15 + 1);
                break;
            }
            default: {
                table = "players";
                if (rows.empty()) rows = "slot\tplayer_bank\n";
                rows += std::to_string((day * 13 + save * 3 + 83 * row) % player_slots);
                break;
            }
        }
        rows += "\t" + std::to_string(value(random)) + "\n";
    }
    const fs::path input = directory / "save.tsv";
    write_text(input, rows);
    expect_status(run_program({embsetup.string(), "--import", table, input.string()}, directory), 0,
                  "embsetup --import " + table);
}

}  // namespace

YearOfHistory simulate_year_of_history(const fs::path& embsetup, const fs::path& embupdat) {
    // Only the file's size counts here, so the game directory is in memory
    // where it can be, which keeps the year's runs quick.
    ScratchDirectory directory("embrith-bench", ScratchDirectory::Place::memory);
    const fs::path database_path = directory.path() / "embrith-history.sqlite";
    ScopedEnvironment history("EMBRITH_HISTORY");
    history.set(database_path.string());
    ScopedEnvironment days("EMBRITH_HISTORY_DAYS");  // the default limits
    days.unset();

    static Records records;
    fill_player_base(records.userbase);
    fill_weapons_and_monsters(records);
    write_game_files(directory.path(), records);

    YearOfHistory year;
    year.days = year_days;
    year.saves_a_day = saves_a_day;
    std::minstd_rand random(1996);
    const auto start = Clock::now();
    for (int day = 0; day < year_days; ++day) {
        play_a_day(directory.path(), day, random);
        expect_status(run_program({embupdat.string()}, directory.path()), 0, "embupdat");
        for (int save = 0; save < saves_a_day; ++save)
            save_a_few_values(embsetup, directory.path(), day, save, random);
        year.runs += 1 + saves_a_day;
        // The night: every record a day older, and the history pruned as
        // the next write would.
        Database(database_path)
            .execute("UPDATE records SET time = time - " + std::to_string(day_seconds));
        History::open()->prune(PruneLimits{});
        year.largest_bytes = std::max(year.largest_bytes, fs::file_size(database_path));
    }
    year.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    year.database_bytes = fs::file_size(database_path);
    Database database(database_path);
    year.records = database.count("SELECT count(*) FROM records");
    year.stored_files = database.count("SELECT count(*) FROM contents");
    return year;
}

SaveCost measure_save_cost(const fs::path& embsetup, const fs::path& build_folder, int runs) {
    const LoopDisk disk(build_folder, "history-save");
    const fs::path directory = disk.path();
    static Records records;
    fill_player_base(records.userbase);
    fill_weapons_and_monsters(records);
    write_game_files(directory, records);

    ScopedEnvironment history("EMBRITH_HISTORY");
    ScopedEnvironment days("EMBRITH_HISTORY_DAYS");
    days.unset();
    const fs::path input = directory / "save.tsv";
    const fs::path missing = directory / "missing" / "embrith-history.sqlite";
    // Each run sets the price to the other of two values, so that every
    // one of them really writes weapons.dat.
    int price = 0;
    const auto save = [&](bool with_history) {
        write_text(input, "weapon\tprice\n3\t" + std::to_string(1000 + price) + "\n");
        price = 1 - price;
        if (with_history)
            history.unset();  // the database in the game directory
        else
            history.set(missing.string());
        const auto start = Clock::now();
        const int status =
            run_program({embsetup.string(), "--import", "weapons", input.string()}, directory);
        const double elapsed = milliseconds(Clock::now() - start);
        expect_status(status, with_history ? 0 : 3,
                      std::string("embsetup --import weapons ") +
                          (with_history ? "with the history" : "without the history"));
        return elapsed;
    };
    // The history's database made, and the caches warm.
    for (int warm = 0; warm < 2; ++warm) {
        save(true);
        save(false);
    }
    std::vector<double> with, without;
    for (int run = 0; run < runs; ++run) {
        with.push_back(save(true));
        without.push_back(save(false));
    }
    return {disk.description(), disk.mounted(), median(with), median(without)};
}
