// Rows of named columns as the listings print them: tab-separated values
// with a header row, or a JSON array of objects, for tables that are not the
// world's (the history's records).
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "command_line/command_line.h"

using RowCell = std::variant<long long, std::string>;

struct RowsOfColumns {
    std::vector<std::string> columns;
    std::vector<std::vector<RowCell>> rows;  // a cell for each column
};

// The rows as format has them; a text in a tab-separated cell as it stands
// (its maker keeps tabs and line breaks out of it).
std::string rows_text(const RowsOfColumns& table, ListFormat format);
