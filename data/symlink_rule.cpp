#include "data/symlink_rule.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// As many links as the system follows in a chain before it gives up (ELOOP).
constexpr int most_links = 40;

// How often a name that keeps changing under an open is checked again.
constexpr int most_attempts = 3;

std::string user_name(uid_t uid) {
    if (const passwd* entry = getpwuid(uid); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    return "uid " + std::to_string(uid);
}

// "games (uid 5)", or "uid 5" where the user has no name.
std::string user_with_number(uid_t uid) {
    const std::string name = user_name(uid);
    return name.starts_with("uid ") ? name : name + " (uid " + std::to_string(uid) + ")";
}

// Where a link's target is, seen from the directory that the link is in.
std::string next_path(const std::string& link, const std::string& target) {
    if (target.starts_with('/')) return target;
    const std::size_t slash = link.rfind('/');
    return slash == std::string::npos ? target : link.substr(0, slash + 1) + target;
}

struct Link {
    std::string path;
    uid_t owner;
};

// "a symlink owned by games (uid 5)", or for a later link of the chain
// "a symlink to another, x.dat, owned by games (uid 5)".
std::string link_words(const Link& link, bool first) {
    const std::string owner = "owned by " + user_with_number(link.owner);
    return first ? "a symlink " + owner : "a symlink to another, " + link.path + ", " + owner;
}

}  // namespace

FollowCheck check_symlinks(const std::string& name) {
    const uid_t caller = geteuid();
    std::vector<Link> links;
    std::string path = name;
    struct stat info {};
    int end_error = 0;
    for (;;) {
        // Held open, the entry cannot change between its owner and its target.
        const int fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            end_error = errno;
            break;
        }
        const bool known = fstat(fd, &info) == 0;
        end_error = errno;
        if (!known || !S_ISLNK(info.st_mode)) {
            close(fd);
            if (!known) break;
            end_error = 0;
            break;
        }
        links.push_back({path, info.st_uid});
        char target[PATH_MAX];
        const ssize_t length = readlinkat(fd, "", target, sizeof target);
        end_error = errno;
        close(fd);
        if (length < 0) break;
        if (links.size() > most_links) {
            end_error = ELOOP;
            break;
        }
        path = next_path(path, std::string(target, static_cast<std::size_t>(length)));
    }
    // Not a link: whatever is there (or its absence) is for the open to find.
    if (links.empty()) return {};

    const bool ends_in_file = end_error == 0;
    const auto not_allowed = [&](const Link& link) {
        return link.owner != caller && !(ends_in_file && link.owner == info.st_uid);
    };
    const auto refused = std::find_if(links.begin(), links.end(), not_allowed);
    if (refused == links.end()) {
        if (!ends_in_file) return {std::nullopt, true};
        return {std::nullopt, true, true, info.st_dev, info.st_ino};
    }

    const std::string link = link_words(*refused, refused == links.begin());
    const std::string maker = user_name(refused->owner);
    const std::string remedy = links.size() > 1 ? "replace the links" : "replace the link";
    if (ends_in_file) {
        const std::string owner = user_name(info.st_uid);
        return {StoreError{name, 0,
                           link + ", to a file of " + user_with_number(info.st_uid) +
                               "; not followed, since the link is not " + owner + "'s: " + remedy +
                               " by the file, or run as " + maker}};
    }
    if (end_error == ENOENT)
        return {StoreError{name, 0,
                           link + ", to no file; not followed, since the link is not " +
                               user_name(caller) + "'s: remove it, or run as " + maker}};
    return {
        StoreError{name, end_error, link + ", to a file that cannot be looked at; not followed"}};
}

CheckedOpen open_checked(const std::string& name, int flags) {
    for (int attempt = 0; attempt < most_attempts; ++attempt) {
        const FollowCheck check = check_symlinks(name);
        if (check.refusal) return {-1, 0, check.refusal};
        // A name that was no link must not have become one.
        const int fd =
            open(name.c_str(), flags | O_CLOEXEC | (check.through_link ? 0 : O_NOFOLLOW));
        if (fd < 0) {
            if (!check.through_link && errno == ELOOP) continue;
            // The file checked is gone: the name may lead elsewhere now.
            if (check.through_link && check.found && errno == ENOENT) continue;
            return {-1, errno, std::nullopt};
        }
        if (!check.through_link) return {fd, 0, std::nullopt};
        struct stat opened {};
        if (check.found && fstat(fd, &opened) == 0 && opened.st_dev == check.device &&
            opened.st_ino == check.inode)
            return {fd, 0, std::nullopt};
        close(fd);
    }
    return {
        -1, EAGAIN,
        StoreError{name, EAGAIN, "a symlink that kept changing while it was opened; not followed"}};
}
