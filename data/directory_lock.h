// The lock our own tools take on the game directory: exclusive while
// embsetup saves and while embupdat loads, updates and saves users.dat,
// shared while embsetup --list reads the tables. So one of them saves at a
// time, and a listing never reads a file that another is writing in place.
// embsetup's load at start-up and the import's read of the files take no
// lock: the merge at the save, which reads each file again under the lock,
// covers what changed since. The game takes no lock; that merge covers what
// it writes too.
#pragma once

#include <chrono>
#include <functional>

// The reason given when the wait for the lock is over.
inline constexpr const char* directory_locked_reason =
    "another embsetup or embupdat is using the game directory; gave up waiting";

enum class LockMode { shared, exclusive };

// An flock(2) on the current directory, held while the object lives.
class DirectoryLock {
  public:
    // How long a lock waits for another of our tools before it gives up.
    static constexpr std::chrono::seconds default_wait{10};

    // on_waiting is called once when another of our tools holds the lock,
    // before the wait.
    explicit DirectoryLock(LockMode mode, std::chrono::milliseconds wait = default_wait,
                           const std::function<void()>& on_waiting = {});
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Whether the wait ran out while another of our tools held the lock. A
    // directory that cannot be opened for reading (mode 0333) cannot be
    // locked; the lock is then not held, and this is false.
    bool timed_out() const { return timed_out_; }

  private:
    int fd_ = -1;
    bool timed_out_ = false;
};
