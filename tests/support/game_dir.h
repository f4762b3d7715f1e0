// A temporary game directory that a test works in, and its files read and
// written whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bytes.h"
#include "tests/support/scratch_directory.h"

// The sizes of the seven data files.
inline constexpr std::size_t users_size = 36002;
inline constexpr std::size_t config_size = 98;
inline constexpr std::size_t monsters_size = 5100;
inline constexpr std::size_t weapons_size = 720;
inline constexpr std::size_t armour_size = 720;
inline constexpr std::size_t converse_size = 840;
inline constexpr std::size_t clas_size = 155;

// The seven data files, in the order embsetup loads them.
struct DataFile {
    const char* name;
    std::size_t size;
};
inline constexpr DataFile data_files[] = {
    {"users.dat", users_size},     {"config.dat", config_size}, {"monsters.dat", monsters_size},
    {"weapons.dat", weapons_size}, {"armour.dat", armour_size}, {"converse.dat", converse_size},
    {"clas.dat", clas_size},
};

// The Black Market password that a new config.dat receives: the build's
// setting, so the tests hold for any password a builder chooses.
std::string new_config_password();

// config.dat as a newly created game has it, built from its offsets.
Bytes new_config_image();

// A scratch directory under the system's temporary folder, made the current
// directory while the test runs; on destruction it gives back any permission
// the test took from it or its entries, goes back and removes it.
class GameDir {
  public:
    GameDir();
    ~GameDir();
    GameDir(const GameDir&) = delete;
    GameDir& operator=(const GameDir&) = delete;

    const std::filesystem::path& path() const { return scratch_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

    // Lets another user (uid 65534, for an unprivileged run) work in the
    // directory and on the files in it.
    void open_to_everyone() const;

  private:
    ScratchDirectory scratch_;
};

// embsetup's line, at the end of a run in dir, of the files that its
// start-up created: those of data_files that are not among present, by the
// directory's absolute name ("DIR: created users.dat, clas.dat"), or the
// line of an empty world when it created all seven.
std::string created_files_line(const GameDir& dir, const std::vector<std::string>& present = {});

// The whole file, also one that the test took the read permission from.
Bytes read_file(const std::filesystem::path& file);
// The names in a directory, sorted, also of one that the test made
// unlistable.
std::vector<std::string> entry_names(const std::filesystem::path& directory);
void write_file(const std::filesystem::path& file, const Bytes& bytes);
bool file_exists(const std::filesystem::path& file);
