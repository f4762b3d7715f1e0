// JSON's text as the listings print it, written straight into the output:
// a string in double quotes with the escapes that JSON requires and every
// other character as it stands (UTF-8 kept, not spelt as \u escapes).
#pragma once

#include <string>
#include <string_view>

// Appends text, which is UTF-8, as a JSON string.
void append_json_string(std::string& out, std::string_view text);
