/*
 * Opens the history and begins the record only at the first add; applied just queues names, which
 * the next add or mark_applied writes. A HistoryError in either fills problem_, and later calls
 * then do nothing.
 */
#include "history/change_recorder.h"

#include <utility>

ChangeRecorder::ChangeRecorder(std::string program, std::string action)
    : program_(std::move(program)), action_(std::move(action)) {}

ChangeRecorder::~ChangeRecorder() {
    mark_applied();
}

bool ChangeRecorder::add(const FileChange& file, const std::vector<ValueChange>& changes) {
    if (!problem_.empty()) return false;
    try {
        if (!history_) history_ = History::open();
        if (record_) {
            history_->add_file(*record_, file, changes, applied_);
            // Cleared only after add_file returns: it commits these marks together with the new
            // file's rows, or neither.
            applied_.clear();
        } else {
            record_ = history_->begin_with_file(program_, action_, file, changes);
        }
        return true;
    } catch (const HistoryError& error) {
        problem_ = error.what();
        return false;
    }
}

void ChangeRecorder::applied(const std::string& name) {
    if (!problem_.empty() || !record_) return;
    applied_.push_back(name);
}

void ChangeRecorder::mark_applied() {
    if (!problem_.empty() || !record_) return;
    try {
        // Each name is a commit of its own; usually one is left, as add took the earlier ones.
        for (const std::string& name : applied_) history_->mark_applied(*record_, name);
    } catch (const HistoryError& error) {
        problem_ = error.what();
    }
    applied_.clear();
}

void ChangeRecorder::finish() {
    mark_applied();
    // Tested after mark_applied, which may just have set problem_.
    if (!problem_.empty() || !record_) return;
    try {
        history_->prune(prune_limits());
    } catch (const HistoryError&) {
        // The change is recorded whole; the next change prunes again.
    }
}

std::string not_in_history_line(const std::string& problem) {
    return "this change is not in the history: " + problem;
}
