#include "data/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// All of bytes at offset 0, however many write calls that takes.
bool write_all(int fd, std::span<const std::byte> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name stands for once every symlink is followed: its own
// directory is the one its new copy must be made in. A name that is no
// symlink stands for itself.
std::string resolved(const std::string& name) {
    struct stat entry;
    if (lstat(name.c_str(), &entry) == 0 && !S_ISLNK(entry.st_mode)) return name;
    const std::unique_ptr<char, decltype(&std::free)> path(realpath(name.c_str(), nullptr),
                                                           &std::free);
    return path ? std::string(path.get()) : name;
}

// A directory entry made or replaced is on the disk once its directory is
// flushed. A file system that cannot flush a directory (EINVAL) keeps its
// entries another way.
bool flush_directory(int directory) {
    return fsync(directory) == 0 || errno == EINVAL;
}

// A directory held open for its flush, closed with the errno kept.
class OpenDirectory {
  public:
    explicit OpenDirectory(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenDirectory() {
        if (fd_ < 0) return;
        const int error = errno;
        close(fd_);
        errno = error;
    }
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

bool flush_data(int fd) {
    return fdatasync(fd) == 0;
}

// A new, empty file beside target (a name relative to the directory at),
// open for writing and made by this call alone (O_EXCL), with mode as
// open(2) gives it under the umask; its name, relative to at as well, is
// left in temporary. -1 with errno on failure.
int make_new_copy(int at, const std::string& target, mode_t mode, std::string& temporary) {
    static unsigned made = 0;
    const std::size_t slash = target.rfind('/');
    const std::string stem = slash == std::string::npos ? "." + target + "."
                                                        : target.substr(0, slash + 1) + "." +
                                                              target.substr(slash + 1) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%x%x%llx", static_cast<unsigned>(getpid()), made++,
                      static_cast<unsigned long long>(tick) & 0xffffff);
        temporary = stem + suffix;
        const int fd = openat(at, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

WriteResult failure(WriteOutcome outcome, const char* what, bool in_place = false) {
    return {outcome, errno, what, in_place};
}

// A new copy given up: it is taken away, and the errno of what failed kept.
WriteResult abandon(int fd, int at, const std::string& temporary, const char* what) {
    const int error = errno;
    if (fd >= 0) close(fd);
    unlinkat(at, temporary.c_str(), 0);
    errno = error;
    return failure(WriteOutcome::not_written, what);
}

// A file made exactly size bytes long where it is longer; whether it is
// that long now (a file that lost bytes it should still hold is not).
bool cut_to(int fd, off_t size) {
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    if (info.st_size > size && ftruncate(fd, size) != 0) return false;
    return info.st_size >= size;
}

// Gives the new copy every extended attribute of the file (its ACLs among
// them); false where one cannot be given.
bool copy_attributes(int from, int to) {
    const ssize_t listed = flistxattr(from, nullptr, 0);
    if (listed <= 0) return listed == 0 || errno == ENOTSUP;
    std::vector<char> names(static_cast<std::size_t>(listed));
    const ssize_t got = flistxattr(from, names.data(), names.size());
    if (got < 0) return false;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + got;
         name += std::strlen(name) + 1) {
        const ssize_t size = fgetxattr(from, name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = fgetxattr(from, name, value.data(), value.size());
        if (read < 0 || fsetxattr(to, name, value.data(), static_cast<std::size_t>(read), 0) != 0)
            return false;
    }
    return true;
}

// Whether the setting asks for every file to be written in place.
bool in_place_by_setting() {
    const char* setting = std::getenv("EMBRITH_WRITE_IN_PLACE");
    return setting && std::strcmp(setting, "1") == 0;
}

WriteResult write_in_place(const OpenForWriting& open_for_writing,
                           std::span<const std::byte> content, std::span<const std::byte> current,
                           const KeptTail& tail) {
    const int fd = open_for_writing();
    struct stat old;
    if (fd < 0 || fstat(fd, &old) != 0) return failure(WriteOutcome::not_written, "", true);
    const off_t size =
        tail.empty() ? static_cast<off_t>(content.size()) : std::max(tail.size, old.st_size);
    if (write_all(fd, content) && cut_to(fd, size) && flush_data(fd))
        return {WriteOutcome::written, 0, "", true};
    const int error = errno;
    const bool restored = write_all(fd, current) && cut_to(fd, old.st_size) && flush_data(fd);
    return {restored ? WriteOutcome::not_written : WriteOutcome::damaged, error, "", true};
}

// Copies length bytes at offset of from to the same offset of to, in the
// kernel where the file system can, through a buffer where it cannot.
bool copy_range(int from, int to, off_t offset, off_t length) {
    off_t in = offset;
    off_t out = offset;
    const off_t end = offset + length;
    bool by_kernel = true;
    std::vector<std::byte> buffer;
    while (in < end) {
        const std::size_t want = static_cast<std::size_t>(end - in);
        if (by_kernel) {
            const ssize_t moved = copy_file_range(from, &in, to, &out, want, 0);
            if (moved > 0) continue;
            if (moved == 0) break;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return false;
            by_kernel = false;
            buffer.resize(64 * 1024);
        }
        const ssize_t got = pread(from, buffer.data(), std::min(want, buffer.size()), in);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(to, buffer.data() + done, got - done, out + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                if (put == 0) errno = ENOSPC;
                return false;
            }
            done += put;
        }
        in += got;
        out += got;
    }
    return true;
}

// Copies the tail to the same offsets of to, one stretch of data at a time:
// the holes between them are never written, so they stay holes, and the
// copy is then made as long as the tail's end. A file system that cannot
// tell holes from data (EINVAL) has the tail copied as one stretch.
bool copy_tail(const KeptTail& tail, int to) {
    for (off_t at = tail.offset; at < tail.size;) {
        off_t data = lseek(tail.fd, at, SEEK_DATA);
        off_t hole = data < 0 ? -1 : lseek(tail.fd, data, SEEK_HOLE);
        if (data < 0 && errno == ENXIO) break;  // only a hole is left
        if (data < 0 || hole < 0) {
            if (errno != EINVAL) return false;
            data = at;
            hole = tail.size;
        }
        if (data >= tail.size) break;
        hole = std::min(hole, tail.size);
        if (!copy_range(tail.fd, to, data, hole - data)) return false;
        at = hole;
    }
    return ftruncate(to, tail.size) == 0;
}

}  // namespace

WriteResult write_whole_file(int fd, const OpenForWriting& open_for_writing,
                             const std::string& name, std::span<const std::byte> content,
                             std::span<const std::byte> current, const KeptTail& tail,
                             std::string in_place_reason) {
    struct stat old;
    if (fstat(fd, &old) != 0) return failure(WriteOutcome::not_written, "");
    // The store opens nothing else; anything else is never written.
    if (!S_ISREG(old.st_mode)) return {WriteOutcome::not_written, 0, "not a regular file"};
    // Another name of the same file would keep the old bytes.
    if (old.st_nlink > 1) return write_in_place(open_for_writing, content, current, tail);
    const auto in_place_because = [&](std::string reason) {
        WriteResult written = write_in_place(open_for_writing, content, current, tail);
        written.in_place_reason = std::move(reason);
        return written;
    };
    if (in_place_by_setting()) return in_place_because("EMBRITH_WRITE_IN_PLACE=1");
    if (!in_place_reason.empty()) return in_place_because(std::move(in_place_reason));

    const std::string target = resolved(name);
    // A directory that may be searched and written but not read cannot be
    // opened to flush it, so a rename there could not be made sure of.
    const OpenDirectory directory(directory_of(target));
    if (directory.fd() < 0) {
        if (errno == EACCES) return write_in_place(open_for_writing, content, current, tail);
        return failure(WriteOutcome::not_written, "cannot open its directory");
    }
    // The copy is made and renamed in the directory held open, under the
    // name that holds the file open now: a directory or link put in the way
    // meanwhile cannot send it elsewhere.
    const int at = directory.fd();
    const std::string base = base_name_of(target);
    struct stat there;
    if (fstatat(at, base.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || there.st_dev != old.st_dev ||
        there.st_ino != old.st_ino) {
        errno = EAGAIN;
        return failure(WriteOutcome::not_written, "it was replaced while it was written");
    }
    std::string temporary;
    const int copy = make_new_copy(at, base, 0600, temporary);
    if (copy < 0) {
        if (errno == EACCES || errno == EPERM)
            return write_in_place(open_for_writing, content, current, tail);
        return failure(WriteOutcome::not_written, "cannot make its new copy");
    }
    struct stat made;
    if (fstat(copy, &made) != 0) return abandon(copy, at, temporary, "cannot make its new copy");
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        // An owner or group that this process may not give: the old file keeps them.
        if (fchown(copy, old.st_uid, old.st_gid) != 0) {
            abandon(copy, at, temporary, "");
            return write_in_place(open_for_writing, content, current, tail);
        }
    }
    if (fchmod(copy, old.st_mode & 07777) != 0)
        return abandon(copy, at, temporary, "cannot give its new copy the file's mode");
    if (!copy_attributes(fd, copy)) {
        abandon(copy, at, temporary, "");
        return in_place_because("a new copy could not keep its extended attributes");
    }
    if (!write_all(copy, content) || (!tail.empty() && !copy_tail(tail, copy)))
        return abandon(copy, at, temporary, "cannot write its new copy");
    if (fsync(copy) != 0) return abandon(copy, at, temporary, "cannot flush its new copy");
    if (close(copy) != 0) return abandon(-1, at, temporary, "cannot write its new copy");
    if (renameat(at, temporary.c_str(), at, base.c_str()) != 0) {
        // A sticky directory keeps another user's file from being replaced.
        if (errno != EPERM && errno != EACCES)
            return abandon(-1, at, temporary, "cannot put its new copy in place");
        abandon(-1, at, temporary, "");
        return write_in_place(open_for_writing, content, current, tail);
    }
    if (!flush_directory(at))
        return failure(WriteOutcome::unconfirmed, "cannot flush its directory");
    return {WriteOutcome::written};
}

WriteResult create_whole_file(const std::string& name, std::span<const std::byte> content) {
    std::string temporary;
    // A new file is an ordinary one, as open(2) makes it.
    const int copy = make_new_copy(AT_FDCWD, name, 0666, temporary);
    if (copy < 0) return failure(WriteOutcome::not_written, "");
    if (!write_all(copy, content)) return abandon(copy, AT_FDCWD, temporary, "");
    if (fsync(copy) != 0) return abandon(copy, AT_FDCWD, temporary, "");
    if (close(copy) != 0) return abandon(-1, AT_FDCWD, temporary, "");
    // Linked, not renamed: a file of that name made meanwhile stays. Where
    // the file system has no hard links, a rename that refuses to replace.
    if (link(temporary.c_str(), name.c_str()) != 0) {
        if (errno == EEXIST ||
            renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0)
            return abandon(-1, AT_FDCWD, temporary, "");
    } else {
        unlink(temporary.c_str());
    }
    const OpenDirectory directory(directory_of(name));
    if (directory.fd() < 0 || !flush_directory(directory.fd()))
        return failure(WriteOutcome::unconfirmed, "cannot flush its directory");
    return {WriteOutcome::written};
}
