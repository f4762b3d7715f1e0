/*
 * Runs a program under strace and tallies, from the trace, the calls that move bytes to or from
 * one file. count_file_calls sends the trace to a log in a scratch directory of its own and reads
 * it only after the run has ended with status 0. Each line then goes to count_line, which either
 * adds to the shared FileCalls or skips the line.
 */
#include "bench/file_calls.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "bench/game_files.h"
#include "bench/run_program.h"
#include "tests/support/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* traced_calls =
    "trace=read,write,pread64,pwrite64,readv,writev,preadv,pwritev,preadv2,pwritev2,"
    "sendfile,copy_file_range,splice";

// What is traced but not listed here counts as a write, so a read call added to traced_calls
// belongs here too.
bool is_read(const std::string& call) {
    return call == "read" || call == "pread64" || call == "readv" || call == "preadv" ||
           call == "preadv2";
}

// One line of strace -f -y output: "<pid> <call>(<fd><<path>>, ...) = <result>".
void count_line(const std::string& line, const std::string& suffix, FileCalls& calls) {
    const std::size_t open_paren = line.find('(');
    if (open_paren == std::string::npos) return;
    const std::size_t space = line.rfind(' ', open_paren);
    // In "812 read(3</tmp/x/users.dat>, ..." the parenthesis is at 8 and the space before it at 3,
    // so the name is the four characters from 4.
    const std::size_t name_start = space == std::string::npos ? 0 : space + 1;
    const std::string call = line.substr(name_start, open_paren - name_start);
    const std::size_t path_start = line.find('<', open_paren);
    const std::size_t path_end = line.find('>', path_start);
    if (path_start == std::string::npos || path_end == std::string::npos) return;
    const std::string path = line.substr(path_start + 1, path_end - path_start - 1);
    if (!path.ends_with(suffix)) return;
    // The last " = " counts, because the data that strace quotes may hold one as well.
    const std::size_t equals = line.rfind(" = ");
    const long result =
        equals == std::string::npos ? -1 : std::strtol(line.c_str() + equals + 3, nullptr, 10);
    if (is_read(call)) {
        ++calls.reads;
        // A failed call, with result -1, still counts as a call but adds no bytes.
        if (result > 0) calls.bytes_read += result;
    } else {
        ++calls.writes;
        if (result > 0) calls.bytes_written += result;
    }
}

}  // namespace

std::optional<FileCalls> count_file_calls(const fs::path& program, const fs::path& directory,
                                          const std::string& file_name) {
    const fs::path strace = find_on_path("strace");
    if (strace.empty()) return std::nullopt;
    ScratchDirectory log_directory("embrith-bench");
    const fs::path log = log_directory.path() / "trace";
    // -y prints the path behind each descriptor, which count_line matches on, and -f follows child
    // processes too. strace passes on the program's exit status.
    const int status = run_program({strace.string(), "-f", "-y", "-qq", "-o", log.string(), "-e",
                                    traced_calls, program.string()},
                                   directory);
    if (status != 0)
        throw std::runtime_error(program.filename().string() + " under strace ended with status " +
                                 std::to_string(status));
    FileCalls calls;
    std::ifstream trace(log);
    // The slash in front makes the whole file name match: "/users.dat" does not fit a path that
    // ends in "/oldusers.dat".
    for (std::string line; std::getline(trace, line);) count_line(line, "/" + file_name, calls);
    return calls;
}
