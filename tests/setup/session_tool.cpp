// Runs the whole setup program on the scripted console in the current
// directory, as a process of its own: for memory checkers, and for faults
// of the data files that need no terminal. The keys are the first argument,
// one key per byte, or without one a session that visits every editor,
// types a value into every kind of field and runs the reset. End of input
// follows the keys. Prints the final screen on standard output, then
// reports on standard error and exits as embsetup does.
#include <cstdio>
#include <string>

#include "setup/program.h"
#include "tests/support/scripted_console.h"

namespace {

std::string entry(const std::string& key, const std::string& line) {
    return key + line + "\r";
}

std::string tour() {
    const std::string armour = "A" + entry("1", "Chainmail") + entry("2", "12") +
                               entry("3", "150") + ">.<,x" + entry("3", "-1") + "R";
    const std::string bar =
        "B" + entry("1", "Hello there") + entry("2", "5") + ">" + entry("2", "300") + ".r";
    std::string clas = "C" + entry("1", "Fighter");
    for (int key = 2; key <= 9; ++key) clas += entry(std::to_string(key), std::to_string(key * 3));
    clas += ">>>>>R";
    const std::string general = "G" + entry("1", "My SysOp") + entry("2", "My BBS") +
                                entry("4", "20") + entry("5", "-1") + entry("6", "secret") + "7Y8r";
    const std::string monster = "M" + entry("1", "Goblin") + entry("2", "3") + entry("3", "4") +
                                entry("4", "  40000") + entry("5", "100000") +
                                entry("6", "4000000000") + ">+-=_<,." + std::string(10, '>') +
                                std::string(15, '+') + entry("1", "Dragon") + "R";
    const std::string player =
        "P" + entry("1", "Alice") + entry("2", "Al") + entry("3", "1") + entry("4", "5") +
        entry("5", "-1") + entry("6", "19") + entry("7", "30") + entry("8", "40") +
        entry("9", "3") + entry("A", "9") + entry("B", "1") + entry("C", "0") +
        entry("D", "42abc") + entry("E", "+5") + entry("J", "7") + entry("K", "3") +
        entry("L", "30000") + entry("M", "abc") + entry("N", "01/02/93") + entry("O", "100000") +
        entry("P", "-1") + entry("Q", "7") + entry("R", "1") + entry("S", "9") + entry("T", "8") +
        "*n>*y<," + entry("1", std::string(40, 'x')) + "-";
    const std::string weapon = "W" + entry("1", "Longsword") + entry("1", "Axe") +
                               entry("2", "-7") + entry("3", "99") + std::string(21, '.') + "R";
    const std::string reset =
        "Rn"
        "Ryn"
        "RYy"
        "x";
    return armour + bar + clas + general + monster + player + weapon + reset + "B" +
           entry("1", "after the reset") + "rQ";
}

}  // namespace

int main(int argc, char** argv) {
    ScriptedConsole console(argc > 1 ? std::string(argv[1]) : tour());
    console.push_end_of_input();
    Records records;
    const RunReport report = run_embsetup(console, records);
    for (const std::string& row : console.rows()) std::printf("%s\n", row.c_str());
    for (const std::string& message : report.messages)
        std::fprintf(stderr, "embsetup: %s\n", message.c_str());
    return report.exit_status;
}
