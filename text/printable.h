// A name, an argument, a value or a setting as a message may quote it:
// control characters (C0, DEL and C1) written as \xHH or \uHHHH, and so are
// the characters that reorder or hide text (the bidirectional controls, the
// zero-width characters, the byte order mark) and bytes that are no UTF-8,
// so that nothing a message quotes acts on the terminal that shows it.
#pragma once

#include <string>
#include <string_view>

std::string printable(std::string_view text);
