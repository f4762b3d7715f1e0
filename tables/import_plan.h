// What embsetup --import would change: the input taken apart by the parsers
// and every cell that differs from what --list prints now checked against
// its field, as the changes to write or the problems that forbid them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.h"
#include "data/layout.h"
#include "data/records.h"

// A value that the import writes: the field of an entry of a file and its
// new bytes, with the line that tells it: "monsters 3/2 monster_gold: 10 -> 20".
struct FieldChange {
    const char* file;  // the game file's name, as its store table gives it
    std::size_t entry;
    const FieldArray* field;
    std::vector<std::byte> bytes;
    std::string line;
};

struct ImportPlan {
    std::vector<const char*> files;     // the files of the tables that the input gives
    std::vector<std::string> problems;  // in the input's order, without "embsetup: "
    std::vector<FieldChange> changes;   // in the input's order
};

// Parses the input of --import for the request's table (the world in JSON)
// and checks it against what records hold now; request.file names the input
// in messages ("-" for standard input).
ImportPlan plan_import(const ImportRequest& request, std::string_view input, Records& records);
