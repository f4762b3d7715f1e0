#include "data/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/file_names.h"

std::string StoreError::message() const {
    if (detail.empty()) return file + ": " + std::strerror(error);
    if (error == 0) return file + ": " + detail;
    return file + ": " + detail + ": " + std::strerror(error);
}

namespace {

int open_flags(OpenMode mode) {
    switch (mode) {
        case OpenMode::read_only:
            return O_RDONLY;
        case OpenMode::write_only:
            return O_WRONLY;
        case OpenMode::read_write:
            return O_RDWR;
    }
    return O_RDONLY;
}

StoreError error_of(const std::string& name, int error) {
    return {name, error, {}};
}

StoreError short_transfer(const std::string& name, const char* what, ssize_t done,
                          std::size_t size) {
    return {
        name, 0,
        std::string(what) + " " + std::to_string(done) + " of " + std::to_string(size) + " bytes"};
}

// Writes the record in one write(2) and flushes it to the disk; a partial
// write counts as a failure. A file that cannot be synchronised at all (a
// device such as /dev/null: EINVAL) has nothing waiting for the disk.
std::optional<StoreError> write_record(int fd, const std::string& name,
                                       std::span<const std::byte> record) {
    const ssize_t written = write(fd, record.data(), record.size());
    if (written < 0) return error_of(name, errno);
    if (static_cast<std::size_t>(written) != record.size())
        return short_transfer(name, "short write:", written, record.size());
    if (fdatasync(fd) != 0 && errno != EINVAL) return error_of(name, errno);
    return std::nullopt;
}

std::optional<StoreError> close_file(int fd, const std::string& name) {
    if (close(fd) != 0) return error_of(name, errno);
    return std::nullopt;
}

// The record written to an open file, which is then closed: the first
// failure of the two is the result.
std::optional<StoreError> write_and_close(int fd, const std::string& name,
                                          std::span<const std::byte> record) {
    std::optional<StoreError> error = write_record(fd, name, record);
    std::optional<StoreError> close_error = close_file(fd, name);
    return error ? error : close_error;
}

// The failure of a look-up that leaves no name to open, if it is one.
std::optional<LoadResult> look_up_failure(const GameFile& file, const FileLookup& found) {
    if (found.ambiguous)
        return LoadResult{LoadOutcome::failed, StoreError{file.name, 0, ambiguous_name_reason},
                          file.name};
    if (found.unlisted_error)
        return LoadResult{LoadOutcome::failed,
                          StoreError{file.name, found.unlisted_error, unlisted_directory_reason},
                          file.name};
    return std::nullopt;
}

// Reads the record from an open file in one read(2) and closes it.
LoadResult read_and_close(int fd, const GameFile& file, const std::string& name) {
    const ssize_t got = read(fd, file.record.data(), file.record.size());
    const int read_error = errno;
    std::optional<StoreError> close_error = close_file(fd, name);
    if (got < 0) return {LoadOutcome::failed, error_of(name, read_error), name};
    return {close_error ? LoadOutcome::failed : LoadOutcome::loaded, close_error, name};
}

}  // namespace

LoadResult load_record(const GameFile& file, const std::function<void()>& fill_new_record) {
    const FileLookup found = look_up_game_file(file.name);
    if (std::optional<LoadResult> failure = look_up_failure(file, found)) return *failure;
    const std::string& name = found.name;
    int fd = open(name.c_str(), open_flags(file.load_mode) | O_CLOEXEC);
    if (fd < 0 && file.load_mode != OpenMode::read_only && (errno == EACCES || errno == EROFS))
        fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);

    if (fd < 0) {
        const int open_error = errno;
        // Only the lower-case name is ever created: another case of it that
        // went missing since the look-up is not replaced by a second file.
        if (open_error != ENOENT || name != file.name)
            return {LoadOutcome::failed, error_of(name, open_error), name};
        if (fill_new_record) fill_new_record();
        const SaveResult created = create_record(file);
        return {created.error ? LoadOutcome::failed : LoadOutcome::created, created.error, name};
    }
    return read_and_close(fd, file, name);
}

LoadResult read_record(const GameFile& file) {
    const FileLookup found = look_up_game_file(file.name);
    if (std::optional<LoadResult> failure = look_up_failure(file, found)) return *failure;
    const int fd = open(found.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {LoadOutcome::failed, error_of(found.name, errno), found.name};
    return read_and_close(fd, file, found.name);
}

SaveResult save_record(const GameFile& file, const std::string& name, bool absent_is_expected) {
    const int fd = open(name.c_str(), open_flags(file.save_mode) | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && absent_is_expected) return {SaveOutcome::absent, std::nullopt};
        return {SaveOutcome::failed, error_of(name, errno)};
    }
    const std::optional<StoreError> error = write_and_close(fd, name, file.record);
    return {error ? SaveOutcome::failed : SaveOutcome::saved, error};
}

SaveResult create_record(const GameFile& file) {
    const std::string name = file.name;
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return {SaveOutcome::failed, error_of(name, errno)};
    const std::optional<StoreError> error = write_and_close(fd, name, file.record);
    // A file this call made but could not fill is taken away again, so the
    // next start finds it missing and creates it whole, not short or empty.
    if (error) unlink(name.c_str());
    return {error ? SaveOutcome::failed : SaveOutcome::saved, error};
}

std::optional<std::vector<std::byte>> read_file_now(const std::string& name, std::size_t size) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::byte> bytes(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, bytes.data() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    bytes.resize(done);
    return bytes;
}
