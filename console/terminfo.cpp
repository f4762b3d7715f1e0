/*
 * Wraps the library's one current terminal, cur_term, which terminfo_load sets and the look-ups by
 * name read.
 */
#include "console/terminfo.h"

#include <term.h>

bool terminfo_load(const char* term, int output_fd) {
    int error = 0;
    return setupterm(term, output_fd, &error) == 0;
}

const char* terminfo_string(const char* name) {
    const char* text = tigetstr(name);
    // tigetstr returns -1 for a name that is no string capability.
    return text == reinterpret_cast<const char*>(-1) ? nullptr : text;
}

bool terminfo_flag(const char* name) {
    return tigetflag(name) > 0;
}

std::string terminfo_with_parameters(const char* format, int first, int second) {
    const char* text = tiparm(format, first, second);
    return text ? text : "";
}

void terminfo_release() {
    if (cur_term != nullptr) del_curterm(cur_term);
}
