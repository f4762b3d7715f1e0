/*
 * Reads a file together with what is needed to recognise and replace it later, and saves new
 * content behind a history of the old. save_with_history chains the steps: record commits the old
 * bytes, replace_game_file puts the new ones in place, applied marks the row, and a failed step
 * stops those after it. The path, status and lease answer that read_game_file leaves in
 * GameFileRead steer the replacement, so a file to be saved is read with ReadFor::save first. The
 * save functions take no lock themselves; the caller holds a DirectoryFlock around the read and
 * the save.
 */
#include "bench/reference_save.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// A relative name, so the history lies in the current directory, the one that DirectoryFlock
// locks.
constexpr const char* history_name = "reference-history.sqlite";

// "users.dat" gives ".", "/users.dat" gives "/" and "/a/users.dat" gives "/a".
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name to open: the name itself, or where it is a symlink that may be
// followed, the file it leads to. Empty when the link is not followed.
std::string followed(const char* name) {
    struct stat link {};
    // A name that lstat cannot find is returned too; the open that follows then reports the
    // failure.
    if (lstat(name, &link) != 0 || !S_ISLNK(link.st_mode)) return name;
    struct stat target {};
    if (stat(name, &target) != 0) return {};
    // A process of user 1000 follows its own links, and a link of user 1001 to a file of 1001, but
    // not one of 1001 to a file of 1002.
    if (link.st_uid != geteuid() && link.st_uid != target.st_uid) return {};
    // realpath allocates with malloc, hence free. Saving to the resolved path replaces the target
    // and leaves the link standing.
    const std::unique_ptr<char, decltype(&std::free)> path(realpath(name, nullptr), &std::free);
    return path ? std::string(path.get()) : std::string{};
}

}  // namespace

// Without LOCK_NB in operation, flock waits here until a conflicting holder lets go.
DirectoryFlock::DirectoryFlock(int operation) : fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) flock(fd_, operation);
}

DirectoryFlock::~DirectoryFlock() {
    // Closing the descriptor drops the lock.
    if (fd_ >= 0) close(fd_);
}

bool read_game_file(const char* name, std::size_t size, GameFileRead& file, ReadFor purpose) {
    file.path = followed(name);
    if (file.path.empty()) return false;
    // For a plain name O_NOFOLLOW makes the open fail if a symlink has taken its place since the
    // lstat.
    const int fd =
        open(file.path.c_str(), O_RDONLY | O_CLOEXEC | (file.path == name ? O_NOFOLLOW : 0));
    if (fd < 0) return false;
    file.bytes.resize(size);
    // Status and bytes come from one descriptor and so from one inode. The status is taken first:
    // a write after it shows up as a newer time in unchanged_since_read.
    const ssize_t got = fstat(fd, &file.seen) == 0 ? read(fd, file.bytes.data(), size) : -1;
    if (purpose == ReadFor::save) {
        // EAGAIN alone means a writer; other errors, as from a file system without leases, do not
        // count as one.
        file.written_elsewhere = fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN;
        // Given back at once, because a held lease would stall the next program that opens the
        // file for writing.
        if (!file.written_elsewhere) fcntl(fd, F_SETLEASE, F_UNLCK);
    }
    close(fd);
    if (got < 0) return false;
    // A short file shrinks the buffer to what was read: 98 asked and 96 got leaves 96 bytes.
    file.bytes.resize(static_cast<std::size_t>(got));
    return true;
}

bool unchanged_since_read(const GameFileRead& file) {
    // stat goes by path, so a file renamed over the old one shows another inode, and a missing one
    // counts as changed.
    struct stat now {};
    return stat(file.path.c_str(), &now) == 0 && now.st_dev == file.seen.st_dev &&
           now.st_ino == file.seen.st_ino && now.st_size == file.seen.st_size &&
           now.st_mtim.tv_sec == file.seen.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == file.seen.st_mtim.tv_nsec;
}

ReferenceHistory::ReferenceHistory() {
    if (sqlite3_open_v2(history_name, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db_,
                     "PRAGMA synchronous = FULL; PRAGMA journal_mode = DELETE;"
                     "CREATE TABLE IF NOT EXISTS saves(number INTEGER PRIMARY KEY,"
                     " time INTEGER, name TEXT, size INTEGER, before BLOB,"
                     " applied INTEGER NOT NULL DEFAULT 0)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand out a handle even when it fails, so it is closed here. A null
        // db_ then makes record and applied report failure.
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

ReferenceHistory::~ReferenceHistory() {
    sqlite3_close(db_);
}

long long ReferenceHistory::record(const std::string& name, std::span<const unsigned char> before) {
    if (!db_) return -1;
    // compressBound gives the worst case; compress2 lowers size to the real length, which is what
    // gets bound below.
    uLongf size = compressBound(before.size());
    std::vector<unsigned char> compressed(size);
    if (compress2(compressed.data(), &size, before.data(), before.size(), Z_BEST_COMPRESSION) !=
        Z_OK)
        return -1;
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO saves(time, name, size, before) VALUES(?, ?, ?, ?)",
                           -1, &insert, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_int64(insert, 1, std::time(nullptr));
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(before.size()));
    sqlite3_bind_blob64(insert, 4, compressed.data(), size, SQLITE_TRANSIENT);
    // No BEGIN is open, so the step commits the row by itself, with applied at its default 0.
    const bool done = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    return done ? sqlite3_last_insert_rowid(db_) : -1;
}

bool ReferenceHistory::applied(long long record) {
    sqlite3_stmt* update = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, "UPDATE saves SET applied = 1 WHERE number = ?", -1,
                                   &update, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(update, 1, record);
    const bool done = sqlite3_step(update) == SQLITE_DONE;
    sqlite3_finalize(update);
    return done;
}

namespace {

bool write_in_place(const GameFileRead& file, std::span<const unsigned char> content) {
    // Opened without O_CREAT or O_TRUNC: the inode that the other process has open stays in use
    // and is not emptied first.
    const int fd = open(file.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written =
        pwrite(fd, content.data(), content.size(), 0) == static_cast<ssize_t>(content.size()) &&
        fdatasync(fd) == 0;
    // close stands first so that it runs even when the write failed.
    return close(fd) == 0 && written;
}

// Gives the new copy every extended attribute of the file, its ACLs among
// them.
bool copy_attributes(const std::string& from, int to) {
    const ssize_t listed = listxattr(from.c_str(), nullptr, 0);
    // No attributes, or a file system without them, is a success with nothing to copy.
    if (listed <= 0) return listed == 0 || errno == ENOTSUP;
    std::vector<char> names(static_cast<std::size_t>(listed));
    const ssize_t got = listxattr(from.c_str(), names.data(), names.size());
    if (got < 0) return false;
    std::vector<char> value;
    // The names lie end to end, each with its zero byte: after "user.a" at 0 the next begins at 7.
    for (const char* name = names.data(); name < names.data() + got;
         name += std::strlen(name) + 1) {
        const ssize_t size = getxattr(from.c_str(), name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = getxattr(from.c_str(), name, value.data(), value.size());
        if (read < 0 || fsetxattr(to, name, value.data(), static_cast<std::size_t>(read), 0) != 0)
            return false;
    }
    return true;
}

// The new copy made ready in full: the file's owner, mode and attributes,
// the content, flushed.
bool fill_new_copy(int copy, const GameFileRead& file, std::span<const unsigned char> content) {
    struct stat made {};
    if (fstat(copy, &made) != 0) return false;
    // Changing the owner usually needs privileges, so it is tried only where the copy's owner or
    // group differs.
    if ((made.st_uid != file.seen.st_uid || made.st_gid != file.seen.st_gid) &&
        fchown(copy, file.seen.st_uid, file.seen.st_gid) != 0)
        return false;
    // The mode follows fchown, which can clear the set-user-ID bits. The mask drops the file type:
    // 0100644 becomes 0644. The flush comes before the caller's rename, so the name does not lead
    // to content still missing from the disk.
    return fchmod(copy, file.seen.st_mode & 07777) == 0 && copy_attributes(file.path, copy) &&
           write(copy, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
           fsync(copy) == 0;
}

}  // namespace

bool replace_game_file(const GameFileRead& file, std::span<const unsigned char> content) {
    if (file.written_elsewhere) return write_in_place(file, content);
    const int directory = open(directory_of(file.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    // The copy lies in the file's own directory, since rename is atomic only within one file
    // system.
    const std::string base = base_name_of(file.path);
    const std::string copy_name = "." + base + "." + std::to_string(getpid());
    // O_EXCL refuses a leftover of the same name, and 0600 keeps the content private until
    // fill_new_copy sets the real mode.
    const int copy =
        openat(directory, copy_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = false;
    if (copy >= 0) {
        written = fill_new_copy(copy, file, content);
        written = close(copy) == 0 && written &&
                  renameat(directory, copy_name.c_str(), directory, base.c_str()) == 0 &&
                  fsync(directory) == 0;
        // If the rename succeeded and just the directory's flush failed, the copy's name is
        // already gone and this does nothing.
        if (!written) unlinkat(directory, copy_name.c_str(), 0);
    }
    close(directory);
    return written;
}

bool save_with_history(ReferenceHistory& history, const GameFileRead& file,
                       std::span<const unsigned char> content) {
    // The order matters: a crash after this leaves a row with applied = 0 and the old bytes, from
    // which the file can be restored.
    const long long record = history.record(file.path, file.bytes);
    return record >= 0 && replace_game_file(file, content) && history.applied(record);
}
