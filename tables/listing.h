// What embsetup --list prints of records already read: one table as
// tab-separated values or as a JSON array of rows, or the world as a JSON
// object of the seven tables.
#pragma once

#include <string>

#include "command_line/command_line.h"
#include "data/records.h"

// A header row of the layout's field names, after the columns that number
// the entries, and a row for every entry (every player slot, deleted or
// not); in JSON the same rows as objects.
std::string listing_of(const ListRequest& request, Records& records);
