// The parsers of embsetup --import: a table as tab-separated values or as a
// JSON array of rows, or the world as a JSON object of tables, in the shape
// that --list prints, taken apart into rows of cells by entry. They check
// the shape only (columns, keys, lines, syntax); what a cell holds is checked
// against the files (import_plan.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.h"
#include "data/records.h"
#include "tables/json_rows.h"
#include "tables/table.h"

// A cell of the input: the field of its column and the value as given, a
// tab-separated cell as a JSON string.
struct InputCell {
    const FieldArray* field;
    Json value;
};

struct InputRow {
    std::string where;  // for a message: "FILE:LINE" or "FILE: row N (slot 3)"
    std::string key;    // the row's numbers: "slot 3", "level 3 monster 2"; empty for the options
    std::size_t order;  // the row's place in the input, for the order of messages
    std::size_t entry;
    std::vector<InputCell> cells;
};

// The rows given for one table; table points into the records given to the
// parser.
struct TableInput {
    Table table;
    std::vector<InputRow> rows;
};

// Something wrong in the input, as its message, and where it is in it.
struct InputProblem {
    std::size_t order;
    std::string message;  // "FILE:LINE: COLUMN: reason", without "embsetup: "
};

struct ParsedInput {
    bool tsv = false;
    std::vector<TableInput> tables;
    std::vector<InputProblem> problems;
};

// Parses the input of --import for the request's table (the world in JSON),
// file the name of the input in messages ("-" for standard input). The
// tables refer to records, whose content they do not read.
ParsedInput parse_import(const ImportRequest& request, std::string_view input, Records& records);

// The number that a tab-separated cell (an optional '-' and decimal digits)
// or a JSON integer gives, or why it gives none.
struct GivenNumber {
    bool is_number = false;
    bool too_large = false;  // more digits than any field holds
    long long value = 0;
};
GivenNumber given_number(const Json& value, bool tsv);

// Why a cell that gives no number is refused: "not an integer" for a JSON
// value other than an integer and for a tab-separated decimal fraction such
// as 8.0, which a spreadsheet may write for 8; "not a number" for any other
// tab-separated cell.
const char* no_number_reason(const Json& value, bool tsv);
