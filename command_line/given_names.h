// Names given on the command line as messages show them. A relative name is
// looked up from the directory that -C DIR led to, as make -C does, so a
// message names the path that was tried from where the program started,
// and the -C options it was looked up from.
#pragma once

#include <string>
#include <string_view>

// Forgets the directories entered: the program is where it started.
void forget_directories_entered();
// Records that the program changed to directory, as a -C option gave it,
// from the directory it was in.
void entered_directory(std::string_view directory);

// The path tried for a name given on the command line, escaped as messages
// quote names (printable): "world/world/gold.tsv" for world/gold.tsv after
// -C world; the name as given where it is absolute, where no -C was given,
// and for "-" (standard input).
std::string shown_given_name(std::string_view name);

// " (looked up from -C world)" where the path tried is not the name as
// given; nothing otherwise.
std::string looked_up_from(std::string_view name);

// A message about a name given on the command line: "world/world/gold.tsv:
// No such file or directory (looked up from -C world)", or
// "gold.tsv: No such file or directory" without -C.
std::string given_name_message(std::string_view name, std::string_view reason);
