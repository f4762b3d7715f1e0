// The tables that embsetup --list prints and --import reads back: for each,
// its file with the fields of the merge's tables and the columns that number
// its rows; and the texts of the files as a table shows them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.h"
#include "data/layout.h"
#include "data/records.h"
#include "text/printable.h"

// The columns that number a row, before the fields.
enum class Numbering {
    none,     // the one row of config.dat
    entry,    // the entry's number from 0, as the editors show it
    monster,  // the level and the monster within it, from 1, as the editor shows them
};

// What one table is made of: the file (with its fields, every one in the
// layout's order, so that none is left out) and how its rows are numbered.
struct Table {
    const char* name;  // as on the command line
    GameFile file;
    std::size_t entries;
    Numbering numbering;
    const char* number_name = nullptr;  // the number's column, for Numbering::entry
};

// The seven tables of the world, in the order of their names.
inline constexpr ListTable world_tables[] = {
    ListTable::players, ListTable::monsters, ListTable::weapons, ListTable::armours,
    ListTable::classes, ListTable::bar,      ListTable::options,
};

// A table of the world (not ListTable::world itself) over records.
Table table_of(ListTable table, Records& records);

// The text of a field in UTF-8, each byte as the code page shows it; tabs
// and line breaks become spaces, so a text never splits a row or a cell.
std::string shown_text(std::string_view text);

// What shown_text makes of one byte of a text.
std::string_view shown_glyph(unsigned char byte);

// Whether shown is what shown_text makes of text, found without making it.
bool shows_as(std::string_view text, std::string_view shown);

// A column that numbers a row: its name and the numbers it takes, from 1
// for the monsters.
struct KeyColumn {
    const char* name;
    std::size_t first;
    std::size_t count;
};

// The columns that number a table's rows; the numbers in them of an entry,
// and the entry that numbers name (a monster: its level and its number
// within it).
std::vector<KeyColumn> key_columns(const Table& table);
std::vector<std::size_t> key_numbers(const Table& table, std::size_t entry);
std::size_t entry_of(const Table& table, const std::vector<std::size_t>& numbers);

// A text shown in UTF-8 made back into the bytes of the code page, each
// glyph its byte (the control bytes' glyphs too, as the DOS screen showed
// them), or why it cannot be: a control character, a character that code
// page 437 lacks, the glyph of a tab or a line break (which a listing shows
// as a blank, so that an import never makes one), or bytes that are not
// UTF-8.
struct StoredText {
    std::string bytes;
    std::string problem;  // empty when bytes holds the text
};
StoredText stored_text(std::string_view shown);
