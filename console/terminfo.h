// The few calls of the terminfo library that the terminal description
// needs, apart from its header, which defines every capability's name as a
// macro.
#pragma once

#include <string>

// Loads the description of term for the terminal on output_fd; false when
// it is not installed.
bool terminfo_load(const char* term, int output_fd);
// A string capability of the loaded description; null when it has none.
const char* terminfo_string(const char* name);
// A boolean capability of the loaded description.
bool terminfo_flag(const char* name);
// A parameterised capability with two numbers filled in.
std::string terminfo_with_parameters(const char* format, int first, int second);
// Frees the loaded description.
void terminfo_release();
