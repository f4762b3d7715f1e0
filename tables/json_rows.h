// The tables' values as JSON values, the form in which the import's parser
// takes them apart and a change's line shows them: for the tables' own code
// only, so that the JSON library reaches no other part.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "data/layout.h"
#include "tables/table.h"

using Json = nlohmann::ordered_json;

// The value of a field for an entry, read from the record's bytes: a number
// as the record stores it, or a text in UTF-8. A field of one value
// (users.dat's num_players) belongs to the whole file and shows on every row.
Json cell(std::span<const std::byte> record, const FieldArray& field, std::size_t entry);

// A value as a tab-separated cell: a text as it stands, a number in decimal.
std::string tsv_cell(const Json& value);
