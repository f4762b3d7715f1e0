/*
 * Sets up and tears down the directory a test works in, and reads, writes and lists files there
 * whole. Helpers that meet a missing read permission add it, do their work and put the old
 * permissions back, so that looking at a file leaves its mode as the test set it. Failures to
 * read, list or write are thrown as exceptions.
 */
#include "tests/support/game_dir.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "tests/support/file_offsets.h"

namespace fs = std::filesystem;

GameDir::GameDir() : scratch_("embrith-test") {
    scratch_.enter();
}

GameDir::~GameDir() {
    // Undo any permission a test took away, so the whole tree can go: each
    // directory before it is listed.
    std::error_code ignored;
    // The top directory comes first because the iterator below opens it at once. Errors are
    // ignored here, since a destructor must not throw. The member scratch_ is destroyed after this
    // body, so the tree is removed only once its permissions are back.
    fs::permissions(path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    // The body runs before increment goes down into the entry, so a directory is already listable
    // when the walk opens it.
    for (auto it = fs::recursive_directory_iterator(path(), ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Changing permissions follows a link, so a symlink is passed over: its target may lie
        // outside the tree.
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

void GameDir::open_to_everyone() const {
    fs::permissions(path(), fs::perms::all);
    // One level only: entries inside subdirectories keep their permissions.
    for (const auto& entry : fs::directory_iterator(path())) {
        if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::all);
    }
}

std::string new_config_password() {
    return EMBRITH_NEW_PASSWORD;
}

Bytes new_config_image() {
    // Fields not set below stay zero.
    Bytes config(config_size, 0);
    return with(config, {i16_at(config_at::ftsday, 15), i16_at(config_at::maxpotions, 250),
                         text_at(config_at::sysname, "Sample SysOp"),
                         text_at(config_at::bbsname, "Sample BBS"),
                         text_at(config_at::secword, new_config_password())});
}

Bytes read_file(const fs::path& file) {
    // A file that a test made unreadable is read as root would read it: its
    // owner may read it for the moment, and it gets its permissions back.
    std::optional<fs::perms> taken_away;
    // Only a refused permission is lifted. For a missing file errno is ENOENT, nothing is changed,
    // and the stream fails to open and throws below.
    if (access(file.c_str(), R_OK) != 0 && errno == EACCES) {
        taken_away = fs::status(file).permissions();
        fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
    }
    std::ifstream in(file, std::ios::binary);
    // Permissions are checked when a file is opened, so the open stream can still be read
    // afterwards. Restoring them before the check below also covers a failed open.
    if (taken_away) fs::permissions(file, *taken_away);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> entry_names(const fs::path& directory) {
    // As read_file: the owner may list it for the moment.
    std::optional<fs::perms> taken_away;
    if (access(directory.c_str(), R_OK) != 0 && errno == EACCES) {
        taken_away = fs::status(directory).permissions();
        fs::permissions(directory, fs::perms::owner_read, fs::perm_options::add);
    }
    std::vector<std::string> names;
    std::error_code error;
    // An error ends the loop but is kept, so that the permissions are restored before it is
    // thrown.
    for (fs::directory_iterator it(directory, error); !error && it != fs::directory_iterator();
         it.increment(error))
        names.push_back(it->path().filename().string());
    if (taken_away) fs::permissions(directory, *taken_away);
    if (error)
        throw std::runtime_error("cannot list " + directory.string() + ": " + error.message());
    std::sort(names.begin(), names.end());
    return names;
}

void write_file(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

bool file_exists(const fs::path& file) {
    std::error_code ignored;
    // The link itself is looked at, so a symlink whose target is missing counts as existing.
    return fs::exists(fs::symlink_status(file, ignored));
}

std::string created_files_line(const GameDir& dir, const std::vector<std::string>& present) {
    const std::string directory = std::filesystem::canonical(dir.path()).string();
    if (present.empty())
        return directory + ": no game here; created the seven files of an empty world";
    std::string names;
    // Going through data_files gives the names in the table's order, whatever the order of
    // present. With all but users.dat and clas.dat present, the line ends in "created users.dat,
    // clas.dat".
    for (const DataFile& file : data_files)
        if (std::ranges::find(present, file.name) == present.end())
            names += (names.empty() ? "" : ", ") + std::string(file.name);
    return directory + ": created " + names;
}
