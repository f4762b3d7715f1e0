// embsetup --import: a table in the shape that --list prints, read back into
// the files. Every value that differs from what --list prints now is checked
// first; only when all are right are they written, as the editors would
// write them, through the save that the quit makes.
#pragma once

#include <string_view>

#include "command_line/command_line.h"

// Reads the request's FILE (standard input for "-") and imports it; returns
// the exit status: 0, or 1 when the input, a file's read or a save failed,
// which standard error then says. With --dry-run the changes go to standard
// output and nothing is written.
int run_import(const ImportRequest& request);

// The same on input already read, which request.file names in messages.
int import_input(const ImportRequest& request, std::string_view input);
