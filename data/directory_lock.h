// The lock our own tools take on the game directory: exclusive while
// embsetup saves and while embupdat loads, updates and saves users.dat,
// shared while embsetup loads the files at start-up and while --list reads
// the tables. So one of them saves at a time, and neither a load nor a
// listing reads a file that another is writing in place. The import's read
// of the files takes no lock: the merge at its save, which reads each file
// again under the lock, covers what changed since. The game takes no lock; that merge covers what
// it writes too. Anyone who may open the directory for reading can take the
// lock as well; a wait names the holder where the system shows it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// The reason given when the wait for the lock is over, with the process
// that held it where it could be seen: "another embsetup or embupdat is
// using the game directory (the lock is held by process 4242, embupdat);
// gave up waiting".
std::string directory_locked_reason(const std::string& holder);

enum class LockMode { shared, exclusive };

// An flock(2) on the current directory, held while the object lives.
class DirectoryLock {
  public:
    // How long a lock waits for another of our tools before it gives up.
    static constexpr std::chrono::seconds default_wait{10};

    // on_waiting is called once when another of our tools holds the lock,
    // before the wait, with the holder as flock_holder names it.
    explicit DirectoryLock(LockMode mode, std::chrono::milliseconds wait = default_wait,
                           const std::function<void(const std::string& holder)>& on_waiting = {});
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Whether the wait ran out while another of our tools held the lock. A
    // directory that cannot be opened for reading (mode 0333) cannot be
    // locked; the lock is then not held, and this is false.
    bool timed_out() const { return timed_out_; }
    // Who held the lock when the wait began; empty where that was not seen.
    const std::string& holder() const { return holder_; }

  private:
    int fd_ = -1;
    bool timed_out_ = false;
    std::string holder_;
};
