/*
 * Runs embupdat and embsetup on oversized inputs in one scratch directory and pairs each run's
 * peak memory with its target. The sparse users.dat comes first and is removed before the imports
 * run there. A run that ends with an unexpected status throws, so a figure comes only from a run
 * that ended as planned; comparing peak and target is left to the caller.
 */
#include "bench/bounded_memory.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/run_program.h"
#include "tests/support/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t users_size = 36002;
constexpr std::uintmax_t sparse_size = std::uintmax_t{1} << 30;
// The import takes an input of up to 8 MiB.
constexpr std::uintmax_t largest_input = std::uintmax_t{8} << 20;

long allocated_kilobytes(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + file.string());
    // st_blocks counts units of 512 bytes, so 8 blocks are 4 kB.
    return static_cast<long>(info.st_blocks) / 2;
}

// A players table of size bytes: every row the same slot, each a problem.
void write_players_input(const fs::path& file, std::uintmax_t size) {
    std::ofstream out(file, std::ios::binary);
    const std::string header = "slot\tplayer_hp\n";
    out << header;
    // Only whole rows of 5 bytes are written: after the 15-byte header, 8 MiB ends 3 bytes short
    // of size, while 200,000,000 is met exactly.
    for (std::uintmax_t written = header.size(); written + 5 <= size; written += 5)
        out << "0\t77\n";
}

}  // namespace

std::vector<MemoryFigure> measure_bounded_memory(const fs::path& embsetup,
                                                 const fs::path& embupdat) {
    std::vector<MemoryFigure> figures;
    ScratchDirectory directory("embrith-bench");
    const fs::path users = directory.path() / "users.dat";
    {
        std::ofstream out(users, std::ios::binary);
        out << std::string(users_size, '\1');
    }
    fs::resize_file(users, sparse_size);
    {
        // Opening for input as well keeps the contents; output alone would truncate the file.
        std::fstream out(users, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(sparse_size / 2).write("data", 4);
    }
    // Taken before the run, so that the two counts show whether embupdat filled the holes.
    const long blocks_before = allocated_kilobytes(users);
    const ProgramEnd update = run_program_to_end({embupdat.string()}, directory.path());
    if (update.status != 0) throw std::runtime_error("embupdat failed on the sparse file");
    figures.push_back({"embupdat, sparse users.dat of 1 GiB", update.peak_kilobytes, 16,
                       "file takes " + std::to_string(allocated_kilobytes(users)) +
                           " kB on disk, " + std::to_string(blocks_before) + " kB before"});
    fs::remove(users);

    const fs::path input = directory.path() / "players.tsv";
    struct ImportCase {
        const char* label;
        std::uintmax_t size;
        long target_megabytes;
    };
    // The larger input has the tighter target: a program that held all 200 MB would break it.
    for (const ImportCase& c :
         {ImportCase{"embsetup --import players, 8 MiB of rows", largest_input, 512},
          ImportCase{"embsetup --import players, 200 MB of rows", 200'000'000, 64}}) {
        write_players_input(input, c.size);
        const ProgramEnd imported =
            run_program_to_end({embsetup.string(), "--import", "players"}, directory.path(), input);
        if (imported.status != 1) throw std::runtime_error("the import of slot 0 twice was taken");
        figures.push_back(
            {c.label, imported.peak_kilobytes, c.target_megabytes, "refused, the files kept"});
    }
    return figures;
}
