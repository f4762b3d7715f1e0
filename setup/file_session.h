// The seven game files over one run of embsetup: loaded at start-up, saved
// at quit, and what went wrong with each.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/records.h"
#include "data/store.h"
#include "setup/setup_state.h"

class FileSession {
  public:
    // Loads the seven files of the current directory into state's records.
    explicit FileSession(SetupState& state);

    // What went wrong at start-up, one line each: "clas.dat: Permission denied".
    const std::vector<std::string>& load_problems() const { return load_problems_; }
    // The files that will not be written, since their content was never
    // read, by the names they were found under.
    std::vector<std::string> unread_files() const;
    bool player_base_unread() const;

    // Saves every file not saved yet, but those never read. A file that
    // fails is tried again by the next call. True when no file failed.
    bool save_pending();
    // Why the files that failed in the last round could not be saved, one
    // line each, in the order of saving.
    std::vector<std::string> failures() const;
    // The lines for standard error at the end, in the order of saving: each
    // file not written since it was never read, and each failure.
    std::vector<std::string> final_reports() const;

  private:
    bool counts_as_unread(const GameFile& file) const;

    SetupState& state_;
    std::vector<std::string> load_problems_;
    // By the file's own name: its load, with the name it was found under,
    // which its save writes to.
    std::map<std::string, LoadResult> loaded_;
    // By the file's own name: why its last save failed.
    std::map<std::string, std::string> failed_;
    std::vector<std::string> saved_;
};
