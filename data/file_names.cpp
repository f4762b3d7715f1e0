#include "data/file_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

std::optional<std::string> resolve_game_file(const std::string& lower_name) {
    struct stat info;
    if (lstat(lower_name.c_str(), &info) == 0 || errno != ENOENT) return lower_name;

    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir("."), closedir);
    if (!directory) return lower_name;
    std::string match;
    int matches = 0;
    while (const dirent* entry = readdir(directory.get())) {
        if (strcasecmp(entry->d_name, lower_name.c_str()) == 0) {
            match = entry->d_name;
            ++matches;
        }
    }
    if (matches > 1) return std::nullopt;
    return matches == 1 ? match : lower_name;
}
