/*
 * Times two programs doing the same table work on one game directory and returns four paired
 * figures. measure_world_tables first builds the directory, then has output_of capture the
 * listings of both programs and compares them, and a mismatch throws before anything is timed. The
 * world listing captured there also becomes the input of the import runs. The timed work goes
 * through time_runs, wrapped in closures that are handed to measure_pairs and that refer to the
 * records and paths held by measure_world_tables.
 */
#include "bench/world_tables.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include "bench/game_files.h"
#include "bench/run_program.h"
#include "data/records.h"
#include "tests/support/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// These names go unchanged to both programs as the table argument. The world is absent because it
// is compared and timed on its own.
const char* const tsv_tables[] = {"players", "monsters", "weapons", "armours",
                                  "classes", "bar",      "options"};

// The milliseconds of runs of programs to their end, each of which must
// end with status 0.
double time_runs(const std::vector<std::vector<std::string>>& runs, const fs::path& directory) {
    // One clock spans the whole batch, so the result includes starting and ending each process,
    // not just the work on the tables.
    const auto start = Clock::now();
    for (const std::vector<std::string>& argv : runs) {
        const int status = run_program(argv, directory);
        // The message reads argv[0] to argv[2], so each command line passed in needs at least
        // three elements.
        if (status != 0)
            throw std::runtime_error(argv[0] + " " + argv[1] + " " + argv[2] +
                                     " ended with status " + std::to_string(status));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What a program writes to standard output, run in directory.
std::string output_of(const std::vector<std::string>& argv, const fs::path& directory) {
    // execv takes pointers to mutable characters, so the strings are copied. The pointers in raw
    // lead into that copy, and the list must end with a null.
    std::vector<std::string> arguments = argv;
    std::vector<char*> raw;
    for (std::string& argument : arguments) raw.push_back(argument.data());
    raw.push_back(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // The child leaves with _exit, so stdio buffers copied by fork are not flushed a second time.
    // Both statuses, 126 and 127, reach the parent as failures.
    if (pid == 0) {
        dup2(pipe_ends[1], 1);
        close(pipe_ends[0]);
        if (chdir(directory.c_str()) != 0) _exit(126);
        execv(raw[0], raw.data());
        _exit(127);
    }
    // The parent gives up its write end before reading. While it stayed open, read would never
    // report the end of the output.
    close(pipe_ends[1]);
    std::string text;
    char buffer[65536];
    ssize_t got;
    // The pipe is drained before waitpid. Waiting first could hang on a listing larger than the
    // pipe holds, with the child blocked in its write.
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " " + argv[1] + " failed");
    return text;
}

}  // namespace

std::vector<TablesFigure> measure_world_tables(const fs::path& embsetup, const fs::path& reference,
                                               const fs::path& directory, int runs) {
    const std::string program = embsetup.string();
    const std::string reference_program = reference.string();
    if (run_program({program, "--init", "--sample"}, directory) != 0)
        throw std::runtime_error("embsetup --init --sample failed");
    const auto records = std::make_unique<Records>();
    for (const GameFile& file : load_order(*records))
        std::ifstream(directory / file.name, std::ios::binary)
            .read(reinterpret_cast<char*>(file.record.data()),
                  static_cast<std::streamsize>(file.record.size()));
    // This follows the loading, which would otherwise overwrite the filled player base.
    fill_player_base(records->userbase);
    write_game_files(directory, *records);

    // The listings must be the same bytes, or the times compare nothing.
    const std::string world = output_of({program, "--list", "world"}, directory);
    if (output_of({reference_program, "list", "world"}, directory) != world)
        throw std::runtime_error("reference_tables lists the world otherwise than embsetup");
    for (const char* table : tsv_tables)
        if (output_of({reference_program, "list", table}, directory) !=
            output_of({program, "--list", table}, directory))
            throw std::runtime_error(std::string("reference_tables lists ") + table +
                                     " otherwise than embsetup");
    std::ofstream(directory / "world.json", std::ios::binary) << world;
    std::string changed = world;
    // Only the first match of each text changes. The second pair puts a digit in front of the
    // number that is there, so 250 would become 1250 and 0 would become 10.
    for (const auto& [from, to] : {std::pair{"\"player_bank\": 5000,", "\"player_bank\": 5001,"},
                                   std::pair{"\"gold\": ", "\"gold\": 1"}}) {
        const std::size_t at = changed.find(from);
        if (at == std::string::npos) throw std::runtime_error("no value to change in the world");
        changed.replace(at, std::strlen(from), to);
    }
    std::ofstream(directory / "changed.json", std::ios::binary) << changed;

    std::vector<std::vector<std::string>> product_tsv, reference_tsv;
    for (const char* table : tsv_tables) {
        product_tsv.push_back({program, "--list", table});
        reference_tsv.push_back({reference_program, "list", table});
    }
    const auto fresh_files = [&] { write_game_files(directory, *records); };
    // The returned closure outlives this call, so it keeps its own copies of argvs and fresh.
    // Fresh files are written before time_runs starts its clock and so cost no measured time.
    // Without them, a second import of changed.json would find its changes already made.
    const auto timed = [&](std::vector<std::vector<std::string>> argvs, bool fresh = false) {
        return [&, argvs, fresh] {
            if (fresh) fresh_files();
            return time_runs(argvs, directory);
        };
    };
    const auto figure = [&](const char* label, const std::function<double()>& product,
                            const std::function<double()>& reference_run) {
        return TablesFigure{label, paired_figure(measure_pairs(runs, product, reference_run))};
    };
    return {
        figure("--list world (JSON)", timed({{program, "--list", "world"}}),
               timed({{reference_program, "list", "world"}})),
        figure("--list of the seven tables (TSV)", timed(product_tsv), timed(reference_tsv)),
        figure("--import world, unchanged", timed({{program, "--import", "world", "world.json"}}),
               timed({{reference_program, "import", "world.json"}})),
        figure("--import world, two fields changed",
               timed({{program, "--import", "world", "changed.json"}}, true),
               timed({{reference_program, "import", "changed.json"}}, true)),
    };
}
