/*
 * Reads and writes files in one go through POSIX calls; failed reads and writes abort, while a
 * read whose open fails returns false with the string already emptied.
 */
#include "fuzz/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A failure of the harness itself, not of the code under test.
[[noreturn]] void harness_failure(const char* what) {
    perror(what);
    abort();
}

}  // namespace

bool read_whole_file(const char* name, std::string& bytes) {
    bytes.clear();
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    ssize_t got;
    // A file of 100000 bytes arrives as at most 65536 bytes a call; 0 marks its end and a negative
    // count an error.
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
