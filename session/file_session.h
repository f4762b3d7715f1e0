// The seven game files over one run of embsetup: loaded at start-up, saved
// at quit, and what became of each, a file that the run deleted too.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"
#include "data/store.h"

// One game file over the run.
struct SessionFile {
    enum class State {
        unread,       // never read, so never written
        pending,      // not saved yet, or its last save failed
        unchanged,    // the file already held what the save would write
        saved,        // written and on the disk
        unconfirmed,  // written, but its flush to the disk failed
        absent,       // deleted during the run and left so
    };

    GameFile file;     // its record, fields and open modes
    std::string name;  // the name it was found under at start-up, and is saved to
    State state = State::pending;
    // The record as the file last held it, by the load or a save, and how
    // many of its bytes the file held: what tells the operator's edits from
    // what another program wrote.
    std::vector<std::byte> baseline;
    std::size_t baseline_length = 0;
    // What a save that failed in place may have left in the file.
    std::vector<std::byte> attempted;
    std::optional<StoreError> failure;      // why its last save failed, or was not confirmed
    bool left_as_it_was = false;            // that failure left the file as it was
    std::string note;                       // what its last save found another program had done
    std::size_t fields_changed = 0;         // of the file, by the save
    std::optional<std::size_t> grown_from;  // its size before a save that grew it
    bool created = false;                   // made anew by the save, after its deletion
    // Deleted during the run (by the reset): all that its record holds from
    // then on was typed since, and a save that finds no file creates it only
    // for a record that holds anything but zero bytes.
    bool deleted = false;
};

class FileSession {
  public:
    // Loads the seven files of the current directory into records.
    explicit FileSession(Records& records);
    // Takes over one file that read_record read into its record (the
    // import's): only it is saved, as at quit. The record is the baseline,
    // so what changes in it from now on counts as the operator's edits.
    FileSession(const GameFile& file, const LoadResult& read);

    // What went wrong at start-up, one line each: "clas.dat: Permission denied".
    const std::vector<std::string>& load_problems() const { return load_problems_; }
    // The files that will not be written, since their content was never
    // read, by the names they were found under.
    std::vector<std::string> unread_files() const;
    // users.dat could not be read at start-up, so it is not written at quit.
    bool player_base_unread() const;
    // The file has been deleted from the disk during the run: whatever was
    // read of it is gone, so the save starts from nothing, and leaves it
    // absent unless its record holds anything now.
    void mark_deleted(const GameFile& file);
    bool marked_deleted(const GameFile& file) const;

    // Saves every file not saved yet, but those never read, holding the
    // game directory's lock against our other tools. Each file is read
    // again right before it is written and merged with it field by field:
    // the fields the operator changed since the load keep the operator's
    // values, every other field takes what is on disk now. A file whose
    // bytes on disk are already those is not written. A file that fails is
    // tried again by the next call. True when no file failed. on_waiting
    // is called when another of our tools holds the lock, before the wait.
    bool save_pending(const std::function<void()>& on_waiting = {});
    // One line per file that was saved, failed, or was never read, in the
    // order of saving: "monsters.dat: saved (3 fields changed)", with what
    // the merge found; "config.dat: not saved: Permission denied". A last round that
    // gave up waiting for the lock is one line of its own, first.
    std::vector<std::string> report() const;
    // Whether every file was written and confirmed: none failed, none was
    // left unread.
    bool all_written() const;

  private:
    SessionFile* find(const char* name);
    void save(SessionFile& file);

    std::vector<std::string> load_problems_;
    std::vector<SessionFile> files_;  // in the order of saving
    bool lock_timed_out_ = false;     // the last round gave up waiting for the lock
};
