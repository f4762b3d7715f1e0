#include "data/process_details.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string proc_path(long pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The time the system started, in seconds since the epoch: btime of /proc/stat.
std::optional<std::time_t> boot_time() {
    std::ifstream stat("/proc/stat");
    for (std::string line; std::getline(stat, line);) {
        std::istringstream fields(line);
        std::string name;
        long long seconds = 0;
        if (fields >> name >> seconds && name == "btime") return static_cast<std::time_t>(seconds);
    }
    return std::nullopt;
}

}  // namespace

std::string process_name(long pid) {
    std::ifstream comm(proc_path(pid, "comm"));
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string process_user(long pid) {
    struct stat info {};
    if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) return {};
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return entry.pw_name;
    return std::to_string(info.st_uid);
}

std::optional<std::time_t> process_start_time(long pid) {
    std::ifstream stat_file(proc_path(pid, "stat"));
    std::string line;
    if (!std::getline(stat_file, line)) return std::nullopt;
    // "4242 (name) S 1 ...": the name may hold blanks and parentheses, so
    // the fields are counted from the last ')'. The state is field 3, the
    // start in clock ticks since boot field 22.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(name_end + 1));
    std::string field;
    for (int number = 3; number < 22; ++number)
        if (!(fields >> field)) return std::nullopt;
    unsigned long long ticks = 0;
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    const std::optional<std::time_t> booted = boot_time();
    if (!(fields >> ticks) || ticks_per_second <= 0 || !booted) return std::nullopt;
    return *booted +
           static_cast<std::time_t>(ticks / static_cast<unsigned long long>(ticks_per_second));
}
