#include "tests/support/call_faults.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "tests/setup/sanitizer.h"
#include "tests/support/game_dir.h"

namespace fs = std::filesystem;

namespace {

// The leak check cannot run under a tracer.
const std::vector<std::string> strace_options = {"-qq", "-E", "ASAN_OPTIONS=detect_leaks=0"};

std::vector<std::string> strace_args(std::vector<std::string> options, const fs::path& program,
                                     const std::vector<std::string>& args) {
    options.insert(options.begin(), strace_options.begin(), strace_options.end());
    // Ends strace's own options, so that a program argument starting with a dash is not taken for
    // one.
    options.push_back("--");
    options.push_back(program.string());
    options.insert(options.end(), args.begin(), args.end());
    return options;
}

}  // namespace

const char* name_of(CallFault fault) {
    switch (fault) {
        case CallFault::kill:
            return "SIGKILL";
        case CallFault::io_error:
            return "EIO";
        case CallFault::no_space:
            return "ENOSPC";
    }
    return "?";
}

ProcessOptions traced_run_options(const fs::path& directory, FileStatus status) {
    ProcessOptions options;
    options.directory = directory;
    if (status == FileStatus::reread) options.environment = {{"EMBRITH_REREAD", "1"}};
    return options;
}

std::vector<SystemCall> calls_from(const std::string& first_call, const fs::path& program,
                                   const std::vector<std::string>& args, const fs::path& directory,
                                   FileStatus status) {
    const fs::path log = directory.parent_path() / (directory.filename().string() + ".strace");
    const ProcessResult run =
        run_process(strace_program, strace_args({"-o", log.string()}, program, args),
                    traced_run_options(directory, status));
    if (run.exit_status != 0) {
        fs::remove(log);
        throw std::runtime_error("the run to trace failed: " + run.err);
    }

    // "openat(AT_FDCWD, "users.dat", O_RDONLY|O_CLOEXEC) = 3": the name.
    const std::regex call_line(R"(^([a-z0-9_]+)\()");
    const std::regex first(first_call);
    // The programs write files with pwrite64 and write(2) only to standard
    // output and error; a write to another descriptor is a sanitizer
    // runtime's own (its probe of memory through a pipe), not the program's.
    const std::regex runtime_write(R"(^write\(([3-9]|[1-9][0-9]+),)");
    // A call's first argument, a descriptor; a path argument; a descriptor
    // that a call returns (openat's).
    const std::regex descriptor_argument(R"(^[a-z0-9_]+\(([0-9]+)[,)])");
    const std::regex path_argument(R"re(^[a-z0-9_]+\((?:AT_FDCWD, )?"([^"]*)")re");
    const std::regex returned_descriptor(R"(\) += ([0-9]+)$)");
    const std::regex relative_path_argument(R"re(^[a-z0-9_]+\(([0-9]+), "([^"]+)")re");
    std::map<int, std::string> opened;  // descriptor -> the path it was opened by
    std::ifstream in(log);
    std::map<std::string, int> seen;
    std::vector<SystemCall> calls;
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, call_line)) continue;
        const std::string name = match[1];
        const int ordinal = ++seen[name];
        std::string file;
        // A name relative to an open directory ("openat(6, ".users.dat.1f", ...)"):
        // the file is the name's, not the directory's.
        if (name.ends_with("at") && std::regex_search(line, match, relative_path_argument)) {
            file = match[2];
            if (const auto found = opened.find(std::stoi(match[1]));
                found != opened.end() && found->second.starts_with("/proc"))
                file = found->second + "/" + file;
        } else if (std::regex_search(line, match, descriptor_argument)) {
            if (const auto found = opened.find(std::stoi(match[1])); found != opened.end())
                file = found->second;
        } else if (std::regex_search(line, match, path_argument)) {
            file = match[1];
        }
        if (name == "close" && std::regex_search(line, match, descriptor_argument))
            opened.erase(std::stoi(match[1]));
        if ((name == "openat" || name == "open" || name == "creat") && !file.empty() &&
            std::regex_search(line, match, returned_descriptor))
            opened[std::stoi(match[1])] = file;
        if (calls.empty() &&
            !std::regex_search(line, first, std::regex_constants::match_continuous))
            continue;
        // The look at which processes have a file open reads /proc, none
        // of the game's files.
        const bool on_proc = file == "/proc" || file.starts_with("/proc/");
        // The programs map no memory of their own; under AddressSanitizer
        // its allocator does, a thousand times in a run of embupdat.
        const bool runtime_mapping =
            built_with_address_sanitizer && (name == "mmap" || name == "munmap");
        if (name != "exit_group" && !on_proc && !runtime_mapping &&
            !std::regex_search(line, runtime_write))
            calls.push_back({name, ordinal, file});
    }
    fs::remove(log);
    if (calls.empty()) throw std::runtime_error("the run made no call of " + first_call);
    return calls;
}

bool is_history_call(const SystemCall& call) {
    return fs::path(call.file).filename().string().starts_with("embrith-history.sqlite");
}

ProcessResult run_with_fault(const fs::path& program, const std::vector<std::string>& args,
                             const fs::path& directory, const SystemCall& call, CallFault fault) {
    const std::string what = fault == CallFault::kill       ? "signal=SIGKILL"
                             : fault == CallFault::io_error ? "error=EIO"
                                                            : "error=ENOSPC";
    const std::string inject =
        "inject=" + call.name + ":" + what + ":when=" + std::to_string(call.ordinal);
    std::vector<std::string> options = {"-o", "/dev/null", "-e", "trace=" + call.name,
                                        "-e", inject};
    // An error is injected at a fraction of the cost where the kernel stops
    // the program at the traced call alone (seccomp, which strace uses only
    // with -f). Not for a signal, which strace does not inject that way, and
    // not under AddressSanitizer, whose runtime's calls then fall otherwise,
    // so that a call's number names another call.
    if (fault != CallFault::kill && !built_with_address_sanitizer)
        options.insert(options.begin(), {"-f", "--seccomp-bpf"});
    return run_process(strace_program, strace_args(options, program, args),
                       traced_run_options(directory));
}

bool wait_for_call(const fs::path& trace, int n, const std::future<ProcessResult>& run) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (file_exists(trace)) {
            const Bytes lines = read_file(trace);
            // The n-th line begun: n - 1 line breaks and more after them.
            const auto breaks = std::count(lines.begin(), lines.end(), '\n');
            if (breaks >= n || (breaks == n - 1 && !lines.empty() && lines.back() != '\n'))
                return true;
        }
        if (run.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return false;
    }
    return false;
}
