// Why a number does not fit a field: the words that every check of a typed
// or imported number uses.
#pragma once

#include <string>
#include <string_view>

#include "data/layout.h"

// "<number> is out of range (<lowest> to <highest>)", the number as the
// check shows it.
std::string out_of_range(std::string_view number, const FieldArray& field);
