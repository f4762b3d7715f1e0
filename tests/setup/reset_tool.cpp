// Runs embsetup in the current directory on the test console with the keys
// of its first argument, after which the console goes away (the program
// saves as at a hangup). Prints the screen's rows as they were then, and the
// program's messages. Lets a test run the program as another user.
#include <cstdio>

#include "setup/program.h"
#include "tests/support/scripted_console.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reset_tool KEYS\n");
        return 2;
    }
    ScriptedConsole console(argv[1]);
    console.push_end_of_input();
    Records records;
    const RunReport report = run_embsetup(console, records);
    for (const std::string& row : console.rows()) std::printf("%s\n", row.c_str());
    for (const std::string& message : report.messages)
        std::fprintf(stderr, "%s\n", message.c_str());
    return report.exit_status;
}
