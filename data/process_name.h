// The name a process runs under, for a message that names it.
#pragma once

#include <string>

// The process's name from /proc/PID/comm, escaped as messages quote it;
// empty where the process is gone or its name cannot be read.
std::string process_name(long pid);
