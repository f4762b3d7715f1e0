// embsetup from start-up to its end, on any console.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "data/open_sessions.h"
#include "data/records.h"

struct RunReport {
    // 0 when every file that had to be saved was saved, else 1; 3 when they
    // were, but the change is not in the history.
    int exit_status;
    std::vector<std::string> messages;  // lines for standard error, once the screen is gone
};

// Loads the seven files of the current directory into records, runs the
// main menu until Q (or until the console goes away), saves the seven files
// and reports what failed. The start-up notice names the other sessions
// that have the directory open.
RunReport run_embsetup(Console& console, Records& records,
                       const std::vector<OpenSession>& other_sessions = {});
