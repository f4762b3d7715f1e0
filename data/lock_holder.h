// Who holds an flock(2) lock, as the system shows it in /proc/locks, for a
// message about a wait: the one holding a lock is not always one of our
// tools, since anyone who may read the game directory may lock it.
#pragma once

#include <string>

// A process that holds a lock on the file that fd has open, other than this
// one: "process 4242, embupdat", its name from /proc/PID/comm, escaped as
// messages quote. Empty where none can be seen (no /proc, a holder in
// another PID namespace, a lock given up meanwhile).
std::string flock_holder(int fd);
