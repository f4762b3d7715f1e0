// Which symlinks in the game directory are followed. Following a link must
// not give this process's rights to a link's owner who lacks them: a link is
// followed only when it is this process's own (its effective user's) or its
// owner also owns the file that it leads to. Root, run from cron in a
// directory of the game's account, is thus never led by that account's link
// into a file of root's. Every link of a chain (a link to a link) must pass;
// a link to nothing is followed only when it is this process's own. Only the
// last part of a name is looked at, not the directories above it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "data/store.h"

// What a check of a name found.
struct FollowCheck {
    std::optional<StoreError> refusal;  // the reason the name is not to be followed
    bool through_link = false;          // the name is a symlink that may be followed
    bool found = false;                 // and it leads to this file:
    dev_t device = 0;
    ino_t inode = 0;
};

FollowCheck check_symlinks(const std::string& name);

// An open (never a create) of name with flags that follows only what
// check_symlinks allows, and makes sure that the file opened is the one
// checked: a name changed in between is checked again.
struct CheckedOpen {
    int fd = -1;    // the open file, or -1
    int error = 0;  // open's errno when fd is -1 and nothing was refused
    std::optional<StoreError> refusal;
};
CheckedOpen open_checked(const std::string& name, int flags);
