#include "data/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "data/file_in_use.h"
#include "data/file_names.h"
#include "data/file_write.h"
#include "data/symlink_rule.h"

namespace {

// The system's reason, with the limit a write ran into where that is one.
std::string reason_of(int error) {
    std::string reason = std::strerror(error);
    if (error == EFBIG) reason += " (past the file size limit, ulimit -f)";
    return reason;
}

}  // namespace

std::string StoreError::message() const {
    if (detail.empty()) return file + ": " + reason_of(error);
    if (error == 0) return file + ": " + detail;
    return file + ": " + detail + ": " + reason_of(error);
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

StoreError error_of(const std::string& name, int error, std::string detail = {}) {
    return {name, error, std::move(detail)};
}

const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "of an unknown kind";
}

StoreError not_regular(const std::string& name, mode_t mode) {
    return {name, 0, std::string(not_regular_reason) + " (" + kind_of(mode) + ")"};
}

// A descriptor of a regular file, or why there is none: the open's errno,
// or the refusal of a file of another kind.
struct Opened {
    int fd = -1;
    int error = 0;
    std::optional<StoreError> refusal;
    struct stat info {};  // of the file opened

    StoreError failure(const std::string& name) const {
        return refusal ? *refusal : error_of(name, error);
    }
};

// Opens a data file, which must be a regular file. A FIFO with no writer,
// or a device, could hold the open or a read forever: its type is checked
// before the open, the open itself does not block (O_NONBLOCK), and what was
// opened is checked again, since the entry may have been replaced between
// the two; a regular file is then made blocking for its reads and writes.
// A name that is no symlink is looked at once and opened without
// following one; a symlink goes through symlink_rule.h's checks.
Opened open_regular(const std::string& name, int flags) {
    flags |= O_NONBLOCK | O_NOCTTY;
    struct stat entry {};
    int fd = -1;
    if (lstat(name.c_str(), &entry) != 0) return {-1, errno, std::nullopt};
    if (!S_ISLNK(entry.st_mode)) {
        if (!S_ISREG(entry.st_mode)) return {-1, 0, not_regular(name, entry.st_mode)};
        fd = open(name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        // Made a symlink since the look: checked as one below.
        if (fd < 0 && errno != ELOOP) return {-1, errno, irregular_file_error(name)};
    }
    if (fd < 0) {
        if (std::optional<StoreError> refusal = irregular_file_error(name)) return {-1, 0, refusal};
        // Through a symlink only where the link's owner could open the file too.
        const CheckedOpen checked = open_checked(name, flags);
        if (checked.refusal) return {-1, 0, checked.refusal};
        fd = checked.fd;
        // A FIFO put there since the check, opened write-only, fails (ENXIO).
        if (fd < 0) return {-1, checked.error, irregular_file_error(name)};
    }
    const auto given_up = [fd](Opened opened) {
        close(fd);
        return opened;
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) return given_up({-1, errno, std::nullopt});
    if (!S_ISREG(info.st_mode)) return given_up({-1, 0, not_regular(name, info.st_mode)});
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return given_up({-1, errno, std::nullopt});
    return {fd, 0, std::nullopt, info};
}

// Reads into bytes from the start of the file until they are full or the
// file ends, however many read calls that takes: a network file system may
// hand over less than was asked. The count read, or -1 with errno.
ssize_t read_fully(int fd, std::span<std::byte> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Whether this process may open the file that fd has open, under name,
// with mode, as an open would tell (its permissions, ACLs, a read-only
// file system), without opening it: asked of the file itself, through
// /proc, and only where /proc is not there by an open of the name.
bool may_open(int fd, const std::string& name, OpenMode mode) {
    const int wanted = mode == OpenMode::read_only    ? R_OK
                       : mode == OpenMode::write_only ? W_OK
                                                      : R_OK | W_OK;
    const std::string itself = "/proc/self/fd/" + std::to_string(fd);
    if (faccessat(AT_FDCWD, itself.c_str(), wanted, AT_EACCESS) == 0) return true;
    if (errno != ENOENT) return false;
    const Opened opened = open_regular(name, open_flags(mode));
    if (opened.fd < 0) {
        errno = opened.error;
        return false;
    }
    close(opened.fd);
    return true;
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

// Reads the record from a file opened after loaded_at, and its size, and
// closes it.
LoadResult read_and_close(const Opened& opened, const GameFile& file, const std::string& name,
                          const timespec& loaded_at) {
    const ssize_t got = read_fully(opened.fd, file.record);
    const int read_error = errno;
    const bool closed = close(opened.fd) == 0;
    if (got < 0) return {LoadOutcome::failed, error_of(name, read_error), name};
    if (!closed) return {LoadOutcome::failed, error_of(name, errno), name};
    return {LoadOutcome::loaded,
            std::nullopt,
            name,
            static_cast<std::size_t>(got),
            static_cast<std::uintmax_t>(opened.info.st_size),
            stamp_of(opened.info, loaded_at)};
}

// The first head_size bytes of a regular file just opened, or all of a
// shorter one, read to its end: a file that grew since it was opened is
// read on.
std::optional<std::vector<std::byte>> read_head(const Opened& opened, std::size_t head_size) {
    const int fd = opened.fd;
    std::vector<std::byte> bytes(
        std::min(static_cast<std::size_t>(opened.info.st_size), head_size - 1) + 1);
    for (std::size_t done = 0;;) {
        const ssize_t got = read_fully(fd, std::span(bytes).subspan(done));
        if (got < 0) return std::nullopt;
        done += static_cast<std::size_t>(got);
        if (done < bytes.size() || done == head_size) {
            bytes.resize(done);
            return bytes;
        }
        bytes.resize(bytes.size() > head_size / 2 ? head_size : bytes.size() * 2);
    }
}

SaveResult result_of(const std::string& name, const WriteResult& written) {
    switch (written.outcome) {
        case WriteOutcome::written:
            return {SaveOutcome::saved, std::nullopt};
        case WriteOutcome::not_written:
            return {SaveOutcome::failed, error_of(name, written.error, written.what)};
        case WriteOutcome::unconfirmed:
            return {SaveOutcome::unconfirmed,
                    error_of(name, written.error,
                             std::string("not confirmed on the disk (") + written.what + ")")};
        case WriteOutcome::damaged:
            return {SaveOutcome::damaged,
                    error_of(name, written.error,
                             "written in place and failed; the old bytes could not be put back, "
                             "so it may hold part of the new ones")};
    }
    return {SaveOutcome::failed, error_of(name, written.error)};
}

}  // namespace

std::optional<StoreError> irregular_file_error(const std::string& name) {
    struct stat info {};
    if (stat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
    return not_regular(name, info.st_mode);
}

LoadResult load_record(const GameFile& file, const std::function<void()>& fill_new_record) {
    const FileLookup found = look_up_game_file(file.name);
    if (std::optional<LoadResult> failure = look_up_failure(file, found)) return *failure;
    const std::string& name = found.name;
    const timespec loaded_at = time_now();
    Opened opened = open_regular(name, open_flags(file.load_mode));
    if (opened.fd < 0 && !opened.refusal && file.load_mode != OpenMode::read_only &&
        (opened.error == EACCES || opened.error == EROFS))
        opened = open_regular(name, O_RDONLY);

    if (opened.fd < 0) {
        // Only the lower-case name is ever created: another case of it that
        // went missing since the look-up is not replaced by a second file.
        if (opened.refusal || opened.error != ENOENT || name != file.name)
            return {LoadOutcome::failed, opened.failure(name), name};
        if (fill_new_record) fill_new_record();
        const SaveResult created = create_record(file);
        // A create that could not be confirmed on the disk is there all the same.
        return {created.outcome == SaveOutcome::failed ? LoadOutcome::failed : LoadOutcome::created,
                created.error, name, file.record.size(), file.record.size()};
    }
    return read_and_close(opened, file, name, loaded_at);
}

LoadResult read_record(const GameFile& file) {
    const FileLookup found = look_up_game_file(file.name);
    if (std::optional<LoadResult> failure = look_up_failure(file, found)) return *failure;
    const timespec loaded_at = time_now();
    const Opened opened = open_regular(found.name, O_RDONLY);
    if (opened.fd < 0) return {LoadOutcome::failed, opened.failure(found.name), found.name};
    return read_and_close(opened, file, found.name, loaded_at);
}

namespace {

// The head of the file just opened, from what the caller knows of it where
// its status is still the one known.
std::optional<std::vector<std::byte>> head_of(const Opened& opened, std::size_t head_size,
                                              const std::optional<KnownHead>& known) {
    const auto size = static_cast<std::size_t>(opened.info.st_size);
    if (!known) return read_head(opened, head_size);
    FileStamp stamp = known->stamp;
    if (known->read_right_before) stamp.racy = false;
    if (still_as_stamped(opened.info, stamp) && known->bytes.size() == std::min(size, head_size))
        return std::vector<std::byte>(known->bytes.begin(), known->bytes.end());
    return read_head(opened, head_size);
}

}  // namespace

SaveResult save_file(const std::string& name, OpenMode mode, std::size_t head_size,
                     const ComposeContent& compose, bool absent_is_expected,
                     const std::optional<KnownHead>& known) {
    // Read again right before the write: what another program wrote until
    // now is part of what compose sees.
    const Opened reader = open_regular(name, O_RDONLY);
    if (reader.fd < 0) {
        if (!reader.refusal && reader.error == ENOENT && absent_is_expected)
            return {SaveOutcome::absent, std::nullopt};
        return {SaveOutcome::failed, reader.failure(name)};
    }
    const auto given_up = [&reader](SaveResult result) {
        close(reader.fd);
        return result;
    };
    const std::optional<std::vector<std::byte>> head = head_of(reader, head_size, known);
    struct stat info {};
    if (!head || fstat(reader.fd, &info) != 0)
        return given_up({SaveOutcome::failed, error_of(name, errno, "cannot read it again")});
    KeptTail tail{reader.fd, static_cast<off_t>(head->size()), info.st_size};

    const std::vector<std::byte> content = compose(*head);
    if (content == *head) return given_up({SaveOutcome::unchanged, std::nullopt});
    if (!tail.empty() && content.size() > head->size()) {
        close(reader.fd);
        throw std::logic_error(name + ": a save's new head is longer than the head it replaces");
    }
    // After a shorter head the file ends.
    if (content.size() != head->size()) tail = {};
    // A process that holds the file open for writing would go on writing
    // to the old file after a rename: such a file is written in place.
    std::string in_place_reason = open_for_writing_elsewhere(reader.fd, info);
    // A new copy is renamed over the file only where this process may open
    // it as the save does.
    if (!may_open(reader.fd, name, mode))
        return given_up({SaveOutcome::failed, error_of(name, errno)});

    // Opened for writing only to be written in place, and only where it is
    // still the file read: the bytes kept and put back are that file's. Why
    // it could not be is the save's reason.
    int writer = -1;
    std::optional<StoreError> not_opened;
    const auto open_writer = [&]() {
        const Opened opened = open_regular(name, open_flags(mode));
        if (opened.fd < 0) {
            not_opened = opened.failure(name);
        } else if (opened.info.st_dev != info.st_dev || opened.info.st_ino != info.st_ino) {
            close(opened.fd);
            not_opened = error_of(name, EAGAIN, "it was replaced while it was written");
        } else {
            return writer = opened.fd;
        }
        errno = not_opened->error;
        return -1;
    };
    const WriteResult written = write_whole_file(reader.fd, open_writer, name, content, *head, tail,
                                                 std::move(in_place_reason));
    const bool closed = writer < 0 || close(writer) == 0;
    close(reader.fd);
    if (not_opened) return {SaveOutcome::failed, not_opened};
    // Only an in-place write goes through the writer.
    SaveResult result = !closed && written.in_place && written.outcome == WriteOutcome::written
                            ? SaveResult{SaveOutcome::unconfirmed,
                                         error_of(name, errno, "not confirmed on the disk")}
                            : result_of(name, written);
    result.in_place_reason = written.in_place_reason;
    return result;
}

SaveResult save_record(const GameFile& file, const std::string& name, bool absent_is_expected) {
    return save_file(
        name, file.save_mode, file.record.size(),
        [&file](std::span<const std::byte>) {
            return std::vector<std::byte>(file.record.begin(), file.record.end());
        },
        absent_is_expected);
}

SaveResult create_record(const GameFile& file) {
    const WriteResult written = create_whole_file(file.name, file.record);
    return result_of(file.name, written);
}

std::string FileBytes::reason() const {
    return refusal.empty() ? std::strerror(error) : refusal;
}

FileBytes read_file_bytes(const std::string& name, std::size_t head_size) {
    const Opened opened = open_regular(name, O_RDONLY);
    if (opened.refusal) return {std::nullopt, 0, opened.refusal->detail};
    if (opened.fd < 0) return {std::nullopt, opened.error, {}};
    std::optional<std::vector<std::byte>> bytes = read_head(opened, head_size);
    const int error = errno;
    close(opened.fd);
    if (!bytes) return {std::nullopt, error, {}};
    return {std::move(bytes), 0, {}};
}
