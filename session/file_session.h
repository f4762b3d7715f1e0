// The seven game files over one run of embsetup: loaded at start-up, saved
// at quit, and what became of each, a file that the run deleted too.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/merge.h"
#include "data/records.h"
#include "data/store.h"
#include "history/change_recorder.h"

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
    // The file's status as the load saw it, while the baseline is what the
    // load read: where the file's status is still that, it still holds the
    // baseline, and is not read again to be merged.
    std::optional<FileStamp> stamp;
    // What a save that failed in place may have left in the file.
    std::vector<std::byte> attempted;
    std::optional<StoreError> failure;  // why its last save failed, or was not confirmed
    bool left_as_it_was = false;        // that failure left the file as it was
    std::string note;                   // what its last save found another program had done
    std::size_t fields_changed = 0;     // of the file, by the save
    // The values where its last save kept the operator's over another
    // program's change: "players 0 player_att: kept yours 30 over 34".
    std::vector<std::string> conflicts;
    std::optional<std::int64_t> record;     // the history's record of its last save
    std::optional<std::size_t> grown_from;  // its size before a save that grew it
    bool created = false;                   // made anew by the save, after its deletion
    // Deleted during the run (by the reset): all that its record holds from
    // then on was typed since, and a save that finds no file creates it only
    // for a record that holds anything but zero bytes.
    bool deleted = false;
};

// A value that the operator changed and that another program changed too
// since the load, to something else: the save would keep the operator's.
struct Conflict {
    std::string file;  // the game file's lower-case name
    ValueAt value;
    std::vector<std::byte> disk;   // the value's bytes on disk
    std::vector<std::byte> yours;  // the operator's

    bool operator==(const Conflict&) const = default;
    // "players 0 player_att: on disk 34, yours 30", naming the value as
    // --list does.
    std::string line() const;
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
    // The files that the load created, since they were missing, by the
    // names they were created under, in the order of loading.
    const std::vector<std::string>& created_files() const { return created_files_; }
    // One more line of the problems, for what went wrong around the load.
    void add_load_problem(std::string problem) { load_problems_.push_back(std::move(problem)); }
    // The files whose size was not their layout's at start-up, one line
    // each as --check names them, in the order of loading.
    const std::vector<std::string>& size_lines() const { return size_lines_; }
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
    // A change of the run (the reset's deletions) that the history could
    // not record, and why; the reasons, for the report at the end.
    void not_in_history(const std::string& problem) { history_problems_.push_back(problem); }
    const std::vector<std::string>& history_problems() const { return history_problems_; }

    // Saves every file not saved yet, but those never read, holding the
    // game directory's lock against our other tools. Each file is read
    // again right before it is written and merged with it field by field:
    // the fields the operator changed since the load keep the operator's
    // values, every other field takes what is on disk now. A file whose
    // bytes on disk are already those is not written. A file whose status
    // is still the load's (file_stamp.h) holds what the load read, and is
    // not read again: one that the operator left alone is not opened. A file that fails is
    // tried again by the next call. True when no file failed. on_waiting
    // is called when another of our tools holds the lock, before the wait.
    // Each file is recorded in the history by recorder before it is
    // replaced.
    bool save_pending(ChangeRecorder& recorder,
                      const std::function<void(const std::string& holder)>& on_waiting = {});
    // The conflicts that save_pending would settle for the operator if it
    // ran now, in the order of saving and of the layouts: each file that it
    // would save with the operator's edits is read as it is now, without
    // the lock, so that asking the operator about them keeps no other tool
    // waiting, unless its status shows that nobody changed it since. A file that cannot
    // be read has none; its save tells why.
    std::vector<Conflict> conflicts_now() const;
    // Drops the operator's edits of these values, so that the save takes
    // whatever the disk holds then, as for a value the operator left alone.
    void take_disk_values(const std::vector<Conflict>& conflicts);
    // One line per file that was saved, failed, or was never read, in the
    // order of saving: "monsters.dat: saved (3 fields changed; history 41)",
    // with what the merge found and a line for each of the first values it
    // kept over another program's; "config.dat: not saved: Permission
    // denied". A last round that gave up waiting for the lock is one line of
    // its own, first.
    std::vector<std::string> report() const;
    // Whether every file was written and confirmed: none failed, none was
    // left unread.
    bool all_written() const;

  private:
    SessionFile* find(const char* name);
    void save(SessionFile& file, ChangeRecorder& recorder);

    std::vector<std::string> load_problems_;
    std::vector<std::string> created_files_;
    std::vector<std::string> size_lines_;
    std::vector<SessionFile> files_;  // in the order of saving
    bool lock_timed_out_ = false;     // the last round gave up waiting for the lock
    std::string lock_holder_;         // who held it then, where that was seen
    std::vector<std::string> history_problems_;
};
