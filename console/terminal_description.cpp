#include "console/terminal_description.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "console/terminfo.h"
#include "text/printable.h"

namespace {

// The description of a well-known terminal whose own is often missing (it
// comes in a package of its own), and the description that it follows.
struct StandIn {
    const char* term;
    const char* debian_package;  // the package that holds its own
    const char* follows;
};
// SyncTERM draws as ANSI.SYS does (wrapping at once, no alternate screen);
// kitty follows xterm's sequences and keys.
constexpr StandIn stand_ins[] = {
    {"syncterm", "ncurses-term", "ansi"},
    {"xterm-kitty", "kitty-terminfo", "xterm-256color"},
};

// The terminal types to start with after a refusal.
const std::string start_with =
    "start embsetup with TERM=xterm-256color (TERM=ansi on a BBS terminal such as SyncTERM)";

const StandIn* stand_in_for(std::string_view term) {
    for (const StandIn& stand_in : stand_ins)
        if (term == stand_in.term) return &stand_in;
    return nullptr;
}

// A capability as the terminal gets it: without its padding ("$<5>",
// "$<2*/>"), delays that no terminal emulator needs, and with any 8-bit
// control (0x80-0x9F, such as CSI 0x9B) in its 7-bit form, ESC and a letter,
// which every terminal reads alike.
std::string sent_bytes(const char* text) {
    std::string bytes;
    for (std::string_view rest = text ? text : ""; !rest.empty();) {
        const std::size_t end = rest.find('>');
        if (rest.starts_with("$<") && end != std::string_view::npos && end > 2 &&
            rest.substr(2, end - 2).find_first_not_of("0123456789.*/") == std::string_view::npos) {
            rest.remove_prefix(end + 1);
            continue;
        }
        const auto byte = static_cast<unsigned char>(rest.front());
        if (byte >= 0x80 && byte <= 0x9F) {
            bytes += '\x1b';
            bytes += static_cast<char>(byte - 0x40);
        } else {
            bytes += rest.front();
        }
        rest.remove_prefix(1);
    }
    return bytes;
}

std::string sent_capability(const char* name) {
    return sent_bytes(terminfo_string(name));
}

// The key capabilities that may name ESC O forms of the keypad.
struct KeyCapability {
    const char* name;
    Key key;
};
constexpr KeyCapability key_capabilities[] = {
    {"kf1", key_function_1},
    {"kf2", key_function_1 + 1},
    {"kf3", key_function_1 + 2},
    {"kf4", key_function_1 + 3},
    {"kf5", key_function_1 + 4},
    {"kf6", key_function_1 + 5},
    {"kf7", key_function_1 + 6},
    {"kf8", key_function_1 + 7},
    {"kf9", key_function_1 + 8},
    {"kf10", key_function_1 + 9},
    {"kf11", key_function_1 + 10},
    {"kf12", key_function_1 + 11},
    {"khome", key_home},
    {"kend", key_end},
    {"kich1", key_insert},
    {"kdch1", key_delete},
    {"kpp", key_page_up},
    {"knp", key_page_down},
    {"kcuu1", key_up},
    {"kcud1", key_down},
    {"kcub1", key_left},
    {"kcuf1", key_right},
};

std::vector<KeyDecoder::DescribedKey> described_keys() {
    std::vector<KeyDecoder::DescribedKey> keys;
    for (const KeyCapability& described : key_capabilities) {
        const std::string bytes = sent_capability(described.name);
        if (bytes.size() == 3 && bytes.starts_with("\x1bO")) keys.push_back({bytes, described.key});
    }
    return keys;
}

std::string missing_description(const std::string& term, const StandIn* stand_in) {
    const std::string package =
        stand_in ? stand_in->debian_package : "ncurses-term, which has most of them";
    return "no terminal description for TERM=" + printable(term) +
           " is installed: install the Debian package " + package + "; meanwhile, " + start_with;
}

}  // namespace

TerminalDescription read_terminal_description(const char* term, int output_fd) {
    if (term == nullptr)
        throw std::runtime_error("TERM is not set, so the terminal type is unknown: " + start_with);
    if (*term == '\0')
        throw std::runtime_error("TERM is empty, so the terminal type is unknown: " + start_with);

    TerminalDescription description;
    description.entry = term;
    if (!terminfo_load(term, output_fd)) {
        const StandIn* stand_in = stand_in_for(term);
        if (stand_in == nullptr || !terminfo_load(stand_in->follows, output_fd))
            throw std::runtime_error(missing_description(term, stand_in));
        description.entry = stand_in->follows;
        description.note = std::string("TERM=") + term + " has no terminal description here, so " +
                           stand_in->follows + "'s was used; the Debian package " +
                           stand_in->debian_package + " has " + term + "'s own";
    }

    TerminalDrawing& drawing = description.drawing;
    drawing.clear = sent_capability("clear");
    const char* cursor_address = terminfo_string("cup");
    if (drawing.clear.empty() || cursor_address == nullptr) {
        terminfo_release();
        throw std::runtime_error("the terminal type " + description.entry +
                                 " cannot clear the screen and move the cursor: " + start_with);
    }
    // The template is made 7-bit and unpadded before the coordinates go in:
    // a description that writes them as raw bytes (%c) may make any byte.
    const std::string address_format = sent_bytes(cursor_address);
    drawing.cursor_address = [address_format](int x, int y) {
        return terminfo_with_parameters(address_format.c_str(), y, x);
    };
    drawing.clear_to_end_of_row = sent_capability("el");
    drawing.carriage_return = sent_capability("cr");
    drawing.line_down = sent_capability("cud1");
    if (drawing.carriage_return.empty()) drawing.line_down.clear();
    drawing.wraps_at_once = terminfo_flag("am") && !terminfo_flag("xenl");

    // Bracketed paste: the terminal marks pasted text, so it never runs as
    // keys; a terminal that has no such mode ignores the request.
    const std::string keypad_on = sent_capability("smkx");
    description.application_keypad = !keypad_on.empty();
    description.enter = sent_capability("smcup") + keypad_on + "\x1b[?2004h";
    description.leave = "\x1b[?2004l" + sent_capability("sgr0") + sent_capability("cnorm") +
                        sent_capability("rmkx") + sent_capability("rmcup");
    description.keys = described_keys();
    description.bell = sent_capability("bel");
    // The description stays loaded for the cursor addresses.
    return description;
}

void release_terminal_description() {
    terminfo_release();
}
