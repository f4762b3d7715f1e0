// One change of the game directory as the history records it: the record
// begun at its first file, each file added before it is replaced and marked
// once it holds its bytes after, old records pruned at the end. A history
// that cannot be opened or written never stops the change: the recorder
// keeps why, and records nothing more of it.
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
    // The file added last under name holds its bytes after now.
    void applied(const std::string& name);
    // Prunes the history once the change is done.
    void finish();

    // The number of the record, once a file is in it.
    std::optional<std::int64_t> record() const { return record_; }
    // Why the change is not wholly in the history; empty when it is.
    const std::string& problem() const { return problem_; }

  private:
    std::string program_;
    std::string action_;
    std::unique_ptr<History> history_;
    std::optional<std::int64_t> record_;
    std::string problem_;
};

// The line that says a change is not in the history, and why.
std::string not_in_history_line(const std::string& problem);
