// Runs a program to its end, detached from any terminal.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs argv[0] with its arguments in directory, standard input, output and
// error on /dev/null, and waits for it. Returns its exit status, 128 + n
// when signal n ended it.
int run_program(const std::vector<std::string>& argv, const std::filesystem::path& directory);

// The full name of a program found on PATH; empty when there is none.
std::filesystem::path find_on_path(const std::string& name);
