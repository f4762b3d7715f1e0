/*
 * Gives a fuzz run a working directory of its own by changing that of the whole process, so
 * relative names, including those passed to the two file helpers, resolve inside it. Since the
 * process has just one working directory, nested objects must be destroyed in reverse order of
 * construction.
 */
#include "fuzz/scratch_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A failure of the harness itself, not of the code under test.
[[noreturn]] void harness_failure(const char* what) {
    perror(what);
    abort();
}

fs::path scratch_parent() {
    struct stat info;
    if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

}  // namespace

ScratchDir::ScratchDir() : previous_(fs::current_path()) {
    // mkdtemp replaces the six X's in place, so it needs a writable string, and path_ can be set
    // only after it.
    std::string pattern = (scratch_parent() / "embrith-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) harness_failure("mkdtemp");
    path_ = pattern;
    if (chdir(path_.c_str()) != 0) harness_failure("chdir");
}

ScratchDir::~ScratchDir() {
    // Leaving comes before removal, so that the process does not stand in a deleted directory. The
    // error_code overload reports a failed removal without throwing from the destructor.
    if (chdir(previous_.c_str()) != 0) harness_failure("chdir");
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

bool read_whole_file(const char* name, std::string& bytes) {
    bytes.clear();
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    if (got < 0) harness_failure("read");
    close(fd);
    return true;
}

void write_whole_file(const char* name, std::string_view bytes) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) harness_failure("open");
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        harness_failure("write");
    close(fd);
}
