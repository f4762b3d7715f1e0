// The history's share of what the operator feels: how big its database
// grows in a year of play, and what it adds to the time of a save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The history after a year of one nightly embupdat and a number of saves a
// day, each a real run of the programs, while the game changes users.dat
// between them; the clock moved on a day after each day's runs (the
// records shifted back a day) and the history pruned as a write prunes it,
// with the default limits.
struct YearOfHistory {
    int days = 0;
    int saves_a_day = 0;
    int runs = 0;                       // of the two programs in all
    std::uintmax_t database_bytes = 0;  // the file's size after the last day
    std::uintmax_t largest_bytes = 0;   // its largest size after a day
    std::int64_t records = 0;           // kept after the last day
    std::int64_t stored_files = 0;      // distinct bytes before kept
    double seconds = 0;                 // the whole simulation's wall time
};
YearOfHistory simulate_year_of_history(const std::filesystem::path& embsetup,
                                       const std::filesystem::path& embupdat);

// The wall time of a real embsetup --import of one changed value, median
// of runs, with the history and with EMBRITH_HISTORY naming a path in a
// missing directory (the history fails at once and nothing is recorded),
// in alternating runs on the same disk: an ext4 image on a file,
// loop-mounted, or where that cannot be done, the build folder's disk.
struct SaveCost {
    std::string disk;  // which disk, and why not the image where it is not
    bool on_image = false;
    double with_history_ms = 0;
    double without_history_ms = 0;
};
SaveCost measure_save_cost(const std::filesystem::path& embsetup,
                           const std::filesystem::path& build_folder, int runs);
