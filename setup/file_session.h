// The seven game files over one run of embsetup: loaded at start-up, saved
// at quit, and what went wrong with each.
#pragma once

#include <cstddef>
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
    // One file that was read already (read_record's result, its record in
    // state's records as read), for a run that writes that file alone: its
    // save is the quit's, and the session holds no other file.
    FileSession(SetupState& state, const GameFile& file, const LoadResult& read);

    // What went wrong at start-up, one line each: "clas.dat: Permission denied".
    const std::vector<std::string>& load_problems() const { return load_problems_; }
    // The files that will not be written, since their content was never
    // read, by the names they were found under.
    std::vector<std::string> unread_files() const;
    bool player_base_unread() const;

    // Saves every file not saved yet, but those never read. A file that
    // another program wrote since it was loaded is merged with it field by
    // field first: the fields this session changed keep the session's
    // values, every other field takes what is on disk now. A file that
    // fails is tried again by the next call. True when no file failed.
    bool save_pending();
    // The save's report for the screen, in the order of saving: each file
    // merged with another program's writes, then why each file that failed
    // in the last round could not be saved, one line each.
    std::vector<std::string> save_report() const;
    // The lines for standard error at the end, in the order of saving: each
    // file merged with what another program wrote meanwhile, each file not
    // written since it was never read, and each failure.
    std::vector<std::string> final_reports() const;
    // Whether every file was written: none failed, none was left unread.
    bool all_written() const;

  private:
    bool holds(const GameFile& file) const { return loaded_.contains(file.name); }
    bool counts_as_unread(const GameFile& file) const;
    void merge_with_disk(const GameFile& file, const std::string& name);

    SetupState& state_;
    std::vector<std::string> load_problems_;
    // By the file's own name: its load, with the name it was found under,
    // which its save writes to.
    std::map<std::string, LoadResult> loaded_;
    // By the file's own name: its record's bytes as loaded, to tell what
    // the session changed from what another program wrote meanwhile.
    std::map<std::string, std::vector<std::byte>> as_loaded_;
    // By the file's own name: why its last save failed.
    std::map<std::string, std::string> failed_;
    // By the file's own name: that it was merged with another program's writes.
    std::map<std::string, std::string> merged_;
    std::vector<std::string> saved_;
};
