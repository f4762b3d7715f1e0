// One change of the game directory as the history records it: the record
// begun at its first file, each file added before it is replaced and marked
// once it holds its bytes after, old records pruned at the end. A file's
// mark goes to the disk in the commit that adds the next file, or at the
// end: a change of N files takes N + 1 commits, and until the last the
// record still has a file that is not marked, so a crash before every file
// is replaced leaves it not applied. A history that cannot be opened or
// written never stops the change: the recorder keeps why, and records
// nothing more of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history.h"

class ChangeRecorder {
  public:
    ChangeRecorder(std::string program, std::string action);
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // Records a file of the change, on the disk when it returns true; false
    // when the history failed, now or before.
    bool add(const FileChange& file, const std::vector<ValueChange>& changes);
    // The file added last under name holds its bytes after now; marked so
    // with the next file, or by finish.
    void applied(const std::string& name);
    // Marks the files applied that are not marked yet, and prunes the
    // history, once the change is done. A recorder destroyed without it
    // still marks them.
    void finish();

    // The number of the record, once a file is in it.
    std::optional<std::int64_t> record() const { return record_; }
    // Why the change is not wholly in the history; empty when it is.
    const std::string& problem() const { return problem_; }

  private:
    // Marks the files in applied_ on the disk, unless the history failed.
    void mark_applied();

    std::string program_;
    std::string action_;
    std::unique_ptr<History> history_;
    std::optional<std::int64_t> record_;
    std::vector<std::string> applied_;  // replaced, and not marked on the disk yet
    std::string problem_;
};

// The line that says a change is not in the history, and why.
std::string not_in_history_line(const std::string& problem);
