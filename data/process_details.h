// What /proc shows of another process, for a message that names it. Each
// is empty where the process is gone or /proc cannot be read.
#pragma once

#include <ctime>
#include <optional>
#include <string>

// The name it runs under (/proc/PID/comm), as it is: escape it to show it.
std::string process_name(long pid);

// The login name of the user it runs as, or the number of one without a
// name.
std::string process_user(long pid);

// When it started, in seconds since the epoch.
std::optional<std::time_t> process_start_time(long pid);
