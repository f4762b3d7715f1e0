/*
 * Counts a program's calls on chosen files of one directory by running it under strace and reading
 * the log afterwards. Each line gives a call name, which decides the kind, and arguments, from
 * which the path is rebuilt; lines about other paths are dropped. A caller can let
 * count_file_calls do the whole run, or build the command with strace_command, drive the program
 * itself and pass the finished log to count_calls, with a test for the line after which counting
 * starts.
 */
#include "bench/file_calls.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string_view>

#include "bench/run_program.h"
#include "tests/support/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

// Keep this list and the sets in kind_of alike: a call missing here never reaches the log, and one
// missing there is skipped.
constexpr const char* traced_calls =
    "trace=open,openat,openat2,creat,read,pread64,readv,preadv,preadv2,getdents64,"
    "write,pwrite64,writev,pwritev,pwritev2,sendfile,copy_file_range,splice,"
    "stat,lstat,fstat,newfstatat,statx";

enum class Kind { open, read, write, stat };

std::optional<Kind> kind_of(std::string_view call) {
    static const std::set<std::string_view> opens{"open", "openat", "openat2", "creat"};
    // Listing a directory counts as a read, though its bytes are left out of bytes_read.
    static const std::set<std::string_view> reads{"read",   "pread64", "readv",
                                                  "preadv", "preadv2", "getdents64"};
    static const std::set<std::string_view> stats{"stat", "lstat", "fstat", "newfstatat", "statx"};
    static const std::set<std::string_view> writes{"write",           "pwrite64", "writev",
                                                   "pwritev",         "pwritev2", "sendfile",
                                                   "copy_file_range", "splice"};
    if (opens.contains(call)) return Kind::open;
    if (reads.contains(call)) return Kind::read;
    if (stats.contains(call)) return Kind::stat;
    if (writes.contains(call)) return Kind::write;
    return std::nullopt;
}

// The text of a quoted argument at the start of text, as strace writes it
// (escapes left as they are); empty where there is none.
std::string quoted_at(std::string_view text) {
    if (!text.starts_with('"')) return {};
    std::string result;
    for (std::size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
        // A backslash is copied together with the character after it, so an escaped quote does not
        // end the text.
        if (text[i] == '\\' && i + 1 < text.size()) result += text[i++];
        result += text[i];
    }
    return result;
}

// The path that strace -y shows of a descriptor argument at the start of
// text: "3</srv/game/users.dat>" or "AT_FDCWD</srv/game>".
std::string descriptor_path(std::string_view text) {
    const std::size_t comma = text.find(", ");
    const std::string_view argument = text.substr(0, comma);
    const std::size_t open = argument.find('<');
    // A bare descriptor without a path gives an empty result, and count_line then skips the call.
    if (open == std::string_view::npos || !argument.ends_with('>')) return {};
    return std::string(argument.substr(open + 1, argument.size() - open - 2));
}

// The file that one call of the log is about.
std::string path_of(std::string_view call, std::string_view arguments) {
    if (call == "open" || call == "creat" || call == "stat" || call == "lstat")
        return quoted_at(arguments);
    const std::string descriptor = descriptor_path(arguments);
    // These calls take a directory descriptor and a name: AT_FDCWD</srv/game> with "users.dat"
    // gives /srv/game/users.dat. An absolute name stands alone, and an empty one means the
    // descriptor's own file, as when fstat is made through newfstatat.
    if (call == "openat" || call == "openat2" || call == "newfstatat" || call == "statx") {
        const std::size_t comma = arguments.find(", ");
        const std::string name =
            comma == std::string_view::npos ? "" : quoted_at(arguments.substr(comma + 2));
        if (name.empty()) return descriptor;
        return name.starts_with('/') ? name : descriptor + "/" + name;
    }
    return descriptor;
}

// Besides the names themselves, this accepts new copies whose names start with a dot, the name and
// another dot: for users.dat, ".users.dat.x" counts but "users.dat.x" does not. Files in
// subfolders are left out. Paths are compared as text, so directory must already be canonical.
bool counts(const fs::path& path, const CountedFiles& files, const fs::path& directory) {
    if (path == directory) return files.with_directory;
    if (path.parent_path() != directory) return false;
    const std::string base = path.filename().string();
    for (const std::string& name : files.names)
        if (base == name || base.starts_with("." + name + ".")) return true;
    return false;
}

// One line of strace -f -y output: "<pid> <call>(<arguments>) = <result>".
void count_line(const std::string& line, const CountedFiles& files, const fs::path& directory,
                FileCalls& calls) {
    const std::size_t open_paren = line.find('(');
    if (open_paren == std::string::npos) return;
    // The call name lies between the last space before the parenthesis and the parenthesis itself,
    // which skips the process id.
    const std::size_t space = line.rfind(' ', open_paren);
    const std::size_t name_start = space == std::string::npos ? 0 : space + 1;
    const std::string_view call(line.data() + name_start, open_paren - name_start);
    const std::optional<Kind> kind = kind_of(call);
    if (!kind) return;
    const std::string path = path_of(call, std::string_view(line).substr(open_paren + 1));
    if (path.empty() || !counts(path, files, directory)) return;
    // The last " = " is searched for, since the data shown in the arguments may contain one too.
    // strtol stops at the first character that is not a digit, so "3</srv/game/users.dat>" gives
    // 3.
    const std::size_t equals = line.rfind(" = ");
    const long result =
        equals == std::string::npos ? -1 : std::strtol(line.c_str() + equals + 3, nullptr, 10);
    // Failed calls are counted as well, but their result of -1 adds no bytes.
    switch (*kind) {
        case Kind::open:
            ++calls.opens;
            break;
        case Kind::read:
            ++calls.reads;
            if (result > 0 && call != "getdents64") calls.bytes_read += result;
            break;
        case Kind::write:
            ++calls.writes;
            if (result > 0) calls.bytes_written += result;
            break;
        case Kind::stat:
            ++calls.stats;
            break;
    }
}

}  // namespace

// Returns the command up to its options, to which the caller appends the program; empty when
// strace is not found. The parsing relies on -y, which prints the path behind each descriptor, and
// -f also follows child processes. With -o the trace goes to the log and stays out of the
// program's own output.
std::vector<std::string> strace_command(const fs::path& log) {
    const fs::path strace = find_on_path("strace");
    if (strace.empty()) return {};
    return {strace.string(), "-f", "-y", "-qq", "-o", log.string(), "-e", traced_calls};
}

FileCalls count_calls(const fs::path& log, const CountedFiles& files,
                      const std::function<bool(const std::string& line)>& count_after) {
    // strace shows resolved paths for descriptors, so a directory reached through a symbolic link
    // would otherwise match nothing.
    const fs::path directory = fs::canonical(files.directory);
    FileCalls calls;
    // Without count_after, counting starts at the first line. With it, the line that it accepts is
    // itself not counted, and it is not asked again.
    bool counting = !count_after;
    std::ifstream trace(log);
    for (std::string line; std::getline(trace, line);) {
        if (counting)
            count_line(line, files, directory, calls);
        else
            counting = count_after(line);
    }
    return calls;
}

// Matches a read of exactly one byte from a pseudo-terminal, such as read(0</dev/pts/3>, "q", 1) =
// 1 for the key q. A read that returned more bytes does not match.
bool reads_key_from_terminal(const std::string& line, char key) {
    const std::size_t call = line.find("read(");
    if (call == std::string::npos || line.find("</dev/pts/", call) == std::string::npos)
        return false;
    return line.find(std::string(", \"") + key + "\", ", call) != std::string::npos &&
           line.ends_with(" = 1");
}

std::optional<FileCalls> count_file_calls(const fs::path& program, const CountedFiles& files) {
    ScratchDirectory log_directory("embrith-bench");
    const fs::path log = log_directory.path() / "trace";
    std::vector<std::string> command = strace_command(log);
    if (command.empty()) return std::nullopt;
    command.push_back(program.string());
    // strace ends with the status of the program it ran, so this check covers the program too.
    const int status = run_program(command, files.directory);
    if (status != 0)
        throw std::runtime_error(program.filename().string() + " under strace ended with status " +
                                 std::to_string(status));
    return count_calls(log, files);
}
