#include "session/file_deletion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/file_names.h"
#include "data/store.h"
#include "history/history.h"

FileDeletion::FileDeletion(ChangeRecorder& recorder)
    : recorder_(recorder), lock_(LockMode::exclusive) {}

std::optional<std::string> FileDeletion::remove(const char* lower_name) {
    const auto kept = [&](const std::string& name, const std::string& reason) {
        return "Could not delete " + name + ": " + reason;
    };
    const std::optional<std::string> name = resolve_game_file(lower_name);
    if (!name) return kept(lower_name, ambiguous_name_reason);
    if (lock_.timed_out()) return kept(*name, directory_locked_reason(lock_.holder()));
    struct stat entry;
    if (lstat(name->c_str(), &entry) != 0) {
        if (errno == ENOENT) return std::nullopt;
        entry.st_mode = 0;
    }

    // The bytes of a regular file are recorded; a symlink, a directory or
    // another kind of entry holds none of the game's. unlink, not remove: a
    // directory of that name is never taken for the game's file, and unlink
    // names why it stays.
    bool recorded = false;
    if (S_ISREG(entry.st_mode)) {
        const FileBytes before = read_file_bytes(*name);
        if (!before.bytes) return kept(*name, before.reason());
        recorded = recorder_.add({*name, before.bytes, std::nullopt}, {});
    }
    if (unlink(name->c_str()) == 0) {
        if (recorded)
            recorder_.applied(*name);
        else if (S_ISREG(entry.st_mode))
            deleted_unrecorded_ = true;
        return std::nullopt;
    }
    const int error = errno;
    // A file that is not there afterwards is passed over in silence, whatever
    // the error (a read-only file system says so before it looks for it).
    if (lstat(name->c_str(), &entry) != 0 && errno == ENOENT) return std::nullopt;
    return kept(*name, std::strerror(error));
}
