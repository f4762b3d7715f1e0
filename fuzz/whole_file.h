// Whole files of a fuzz run's current directory read and written; a failure
// of either is the harness's own, and aborts the run.
#pragma once

#include <string>
#include <string_view>

// The bytes of a file in the current directory; false when it does not exist.
bool read_whole_file(const char* name, std::string& bytes);
void write_whole_file(const char* name, std::string_view bytes);
