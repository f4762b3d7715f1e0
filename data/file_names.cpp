#include "data/file_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace {

// Whether an entry of this name is there; an lstat that fails for another
// reason than absence counts as there, so that the open reports that reason.
bool entry_exists(const std::string& name) {
    struct stat info;
    return lstat(name.c_str(), &info) == 0 || errno != ENOENT;
}

// The name as DOS writes it: ASCII letters in upper case, whatever the locale.
std::string upper_case(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

}  // namespace

FileLookup look_up_game_file(const std::string& lower_name) {
    if (entry_exists(lower_name)) return {lower_name};

    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir("."), closedir);
    if (!directory) {
        // A directory that may be searched but not read (mode 0333): the two
        // names a DOS copy or a Unix install would have are all that can be
        // tried.
        const int error = errno;
        const std::string upper_name = upper_case(lower_name);
        if (entry_exists(upper_name)) return {upper_name};
        return {lower_name, false, error};
    }
    std::string match;
    int matches = 0;
    while (const dirent* entry = readdir(directory.get())) {
        if (strcasecmp(entry->d_name, lower_name.c_str()) == 0) {
            match = entry->d_name;
            ++matches;
        }
    }
    if (matches > 1) return {lower_name, true};
    return {matches == 1 ? match : lower_name};
}

bool game_file_absent(const std::string& lower_name) {
    const FileLookup found = look_up_game_file(lower_name);
    return !found.ambiguous && found.unlisted_error == 0 && !entry_exists(found.name);
}

std::optional<std::string> resolve_game_file(const std::string& lower_name) {
    const FileLookup found = look_up_game_file(lower_name);
    if (found.ambiguous) return std::nullopt;
    return found.name;
}
