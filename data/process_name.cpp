/*
 * Reads the first line of comm; a failed open just leaves it empty.
 */
#include "data/process_name.h"

#include <fstream>

#include "text/printable.h"

std::string process_name(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return printable(name);
}
