// Files of the game directory deleted as one change of the history: under
// the directory's lock, each file's whole bytes are recorded before it goes,
// so that an undo brings it back as it was.
#pragma once

#include <optional>
#include <string>

#include "data/directory_lock.h"
#include "history/change_recorder.h"

class FileDeletion {
  public:
    // Takes the game directory's lock against our other tools.
    explicit FileDeletion(ChangeRecorder& recorder);

    // Deletes the game file of that lower-case name, under the name the
    // store would open it by. Nothing when it is gone or was never there;
    // otherwise why it stays: "Could not delete message.3: Permission
    // denied". A regular file that cannot be read is kept, since the
    // history could not give it back; a history that cannot be written does
    // not stop the deletion (the recorder says why).
    std::optional<std::string> remove(const char* lower_name);

    // Whether a file went that the history could not record.
    bool deleted_unrecorded() const { return deleted_unrecorded_; }

  private:
    ChangeRecorder& recorder_;
    DirectoryLock lock_;
    bool deleted_unrecorded_ = false;
};
