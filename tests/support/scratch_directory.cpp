/*
 * Creates a uniquely named directory with mkdtemp and removes it with all its contents on
 * destruction. Entering it changes the current directory of the whole process and remembers the
 * one before, which the destructor restores before it deletes anything.
 */
#include "tests/support/scratch_directory.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Looked up once: a fuzz target makes a directory for every input.
const fs::path& memory_folder() {
    static const fs::path folder = [] {
        struct stat info;
        // An existing /dev/shm is not enough: it must be a directory this user may write to.
        if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0)
            return fs::path("/dev/shm");
        return fs::temp_directory_path();
    }();
    return folder;
}

}  // namespace

ScratchDirectory::ScratchDirectory(const std::string& prefix, Place place) {
    const fs::path parent = place == Place::memory ? memory_folder() : fs::temp_directory_path();
    // mkdtemp replaces the six X characters inside this string, so it then holds the real path.
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a scratch directory in " + parent.string());
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // A process that cannot go back would go on in a removed directory.
    if (!left_.empty() && chdir(left_.c_str()) != 0) {
        std::perror(("cannot go back to " + left_.string()).c_str());
        std::abort();
    }
    std::error_code ignored;
    // A destructor must not throw, so a failed removal is passed over.
    fs::remove_all(path_, ignored);
}

void ScratchDirectory::enter() {
    // Only the first call records the old directory; a second one would otherwise record the
    // scratch directory itself.
    if (left_.empty()) left_ = fs::current_path();
    fs::current_path(path_);
}
