// The embsetup sessions that have the game directory open, so that each
// can tell its operator of the others. A session marks the directory with
// an open file description lock: a read lock on the directory itself, on
// the one byte at the session's process id. The system drops it when the
// process ends, however it ends, so no mark is ever left behind; it does
// not meet the flock of the directory's save lock, nor is it dropped when
// that lock closes its own descriptor of the directory.
#pragma once

#include <string>
#include <vector>

struct OpenSession {
    long pid;
    std::string user;   // the login name, escaped as messages quote it
    std::string since;  // its start, local time as HH:MM
};

// The current directory marked as open by this process while the object
// lives. Where the directory or the lock is not to be had, nothing is
// marked, and nothing fails.
class OpenSessionMark {
  public:
    OpenSessionMark();
    ~OpenSessionMark();
    OpenSessionMark(const OpenSessionMark&) = delete;
    OpenSessionMark& operator=(const OpenSessionMark&) = delete;

    // The other embsetup processes that mark the directory as open, in
    // the order the system lists their marks; none where /proc cannot be
    // read. Looked for after this one's mark is set: of two sessions that
    // start at once, the later to look sees the other.
    std::vector<OpenSession> other_sessions() const;

  private:
    int fd_ = -1;
};
