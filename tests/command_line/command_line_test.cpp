// Both programs as real processes: --help, --version and a refused argument
// (also a wrong use of embsetup's --list) answer at once, with the right
// stream and status, and open no file; a text that cannot be written is a
// failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/game_dir.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

// One run of a program: its arguments, and the status and the two streams expected of it. Standard
// output is a pattern because the version's numbers and the body of the help are left open, while
// an error message has to match in full.
struct CommandLineCase {
    std::vector<std::string> args;
    int exit_status;
    std::string out;  // a regular expression for the whole of standard output
    // Compared as plain text, so the parentheses, dots and backslashes of a message are not
    // escaped for a pattern.
    std::string err;
};

// Begins with the runs that both programs must answer alike and adds those of the one named. The
// branch for embupdat returns early, so all that follows it is for embsetup; a third program would
// need a branch of its own, as the messages further down begin with "embsetup:".
std::vector<CommandLineCase> cases_for(const std::string& program) {
    // Ends the messages about a wrong use of the options. A directory that cannot be entered also
    // gives status 2, but its message comes without this line.
    const std::string hint = "Try '" + program + " --help' for more information.\n";
    // The dots are escaped to stand for themselves: "1.2.3" fits, "1.2" does not, and the line
    // break at the end is required.
    const std::string version = program + " [0-9]+\\.[0-9]+\\.[0-9]+\n";
    // The brackets and bars of the usage line are escaped so that they match as written. The rest
    // of the help is taken by (.|\n)*, since a dot alone does not match a line break.
    const std::string help =
        "Usage: " + program + " \\[-C DIR\\] \\[--help \\| --version\\]\n(.|\n)*";
    // An argument that is not known outweighs --help, so "--help users.dat" is refused with status
    // 2 instead of printing the help. An empty argument is refused like any other unknown one and
    // not passed over. With --version before --help, the version is what gets printed.
    std::vector<CommandLineCase> cases = {
        {{"--version"}, 0, version, ""},
        {{"--help"}, 0, help, ""},
        {{"--version", "--help"}, 0, version, ""},
        {{"foo"}, 2, "", program + ": unrecognized argument 'foo'\n" + hint},
        {{"-h"}, 2, "", program + ": unrecognized argument '-h'\n" + hint},
        {{"--help", "users.dat"}, 2, "", program + ": unrecognized argument 'users.dat'\n" + hint},
        {{""}, 2, "", program + ": unrecognized argument ''\n" + hint},
        // -C: a directory that is not there is said as such, and nothing is
        // created, neither it nor a file.
        {{"-C"}, 2, "", program + ": option '-C' needs a directory\n" + hint},
        {{"--directory="}, 2, "", program + ": option '-C' needs a directory\n" + hint},
        {{"-C", "missing"},
         2,
         "",
         program + ": cannot change to directory 'missing': No such file or directory\n"},
        {{"--directory=.", "-Cmissing/deeper"},
         2,
         "",
         program + ": cannot change to directory 'missing/deeper': No such file or directory\n"},
        // A -C taken from the one before it: the message names the path
        // tried, and the -C options it was looked up from.
        {{"-C", "/proc", "-C", "embrith-missing"},
         2,
         "",
         program + ": cannot change to directory '/proc/embrith-missing': No such file or "
                   "directory (looked up from -C /proc)\n"},
        // What a message quotes from the command line shows its controls,
        // the characters that reorder text and the bytes that are no UTF-8
        // by their codes, so that none acts on the terminal.
        {{"-C", "\x1b]52;c;SGk=\x07"},
         2,
         "",
         program +
             ": cannot change to directory '\\x1B]52;c;SGk=\\x07': No such file or directory\n"},
        {{"a\xe2\x80\xae"
          "b\xc2\x9b\x9b"},
         2,
         "",
         program + ": unrecognized argument 'a\\u202Eb\\u009B\\x9B'\n" + hint},
    };
    // Options of embsetup get no special message from embupdat: they are refused as unrecognized,
    // like any other word.
    if (program == "embupdat") {
        cases.push_back(
            {{"--list", "players"}, 2, "", "embupdat: unrecognized argument '--list'\n" + hint});
        // The message quotes the whole argument, with its value, and not the option's name alone.
        cases.push_back(
            {{"--format=json"}, 2, "", "embupdat: unrecognized argument '--format=json'\n" + hint});
        // --wait takes a whole number of seconds, 0 or more, that the
        // lock's deadline can hold.
        const std::string needs =
            "embupdat: option '--wait' needs a whole number of seconds (0 to 2147483647)";
        // 2147483647 is the largest signed 32-bit number, so 2147483648 is the first value refused
        // for its size. A leading blank or plus sign is refused too, though C's strtol would take
        // both. "--wait -1" gets the message of a missing value, with nothing quoted, while
        // "--wait=" has a value, the empty one, and is quoted as ''.
        const std::vector<CommandLineCase> wait_cases = {
            {{"--wait"}, 2, "", needs + "\n" + hint},
            {{"--wait", "-1"}, 2, "", needs + "\n" + hint},
            {{"--wait="}, 2, "", needs + ", not ''\n" + hint},
            {{"--wait", "x"}, 2, "", needs + ", not 'x'\n" + hint},
            {{"--wait=1.5"}, 2, "", needs + ", not '1.5'\n" + hint},
            {{"--wait", " 5"}, 2, "", needs + ", not ' 5'\n" + hint},
            {{"--wait", "+5"}, 2, "", needs + ", not '+5'\n" + hint},
            {{"--wait", "2147483648"}, 2, "", needs + ", not '2147483648'\n" + hint},
            {{"--wait", "\x1b[2J"}, 2, "", needs + ", not '\\x1B[2J'\n" + hint},
            {{"--wait", "1", "--wait=2"},
             2,
             "",
             "embupdat: option '--wait' is given twice\n" + hint},
            {{"-q", "extra"}, 2, "", "embupdat: unrecognized argument 'extra'\n" + hint},
            {{"-qq"}, 2, "", "embupdat: unrecognized argument '-qq'\n" + hint},
        };
        cases.insert(cases.end(), wait_cases.begin(), wait_cases.end());
        cases.push_back({{"--check"}, 2, "", "embupdat: unrecognized argument '--check'\n" + hint});
        return cases;
    }
    // embsetup's --list: each wrong use is refused before any file is
    // opened, with the tables or formats it takes.
    const std::string tables =
        " (players, monsters, weapons, armours, classes, bar, options or world)\n";
    // Ends in a line break, as the list of tables does, so that the hint can follow it directly.
    const std::string formats = " (tsv or json)\n";
    // A word that begins another option is not taken for a table, so "--list --format=json" lacks
    // its table. Names count as written: "Players" and "users.dat" are both unknown. The import of
    // a file that is not there is the one case with status 1, since its command line is in order
    // and only the opening fails. "--list bar --help" prints the help and lists nothing. The world
    // is refused as tsv both for listing and for import.
    const std::vector<CommandLineCase> list_cases = {
        {{"--list"}, 2, "", "embsetup: option '--list' needs a table" + tables + hint},
        {{"--list", "--format=json"},
         2,
         "",
         "embsetup: option '--list' needs a table" + tables + hint},
        {{"--list", "foo"}, 2, "", "embsetup: unknown table 'foo'" + tables + hint},
        {{"--list=Players"}, 2, "", "embsetup: unknown table 'Players'" + tables + hint},
        {{"--list="}, 2, "", "embsetup: unknown table ''" + tables + hint},
        {{"--list", "users.dat"}, 2, "", "embsetup: unknown table 'users.dat'" + tables + hint},
        {{"--format=json"},
         2,
         "",
         "embsetup: option '--format' needs '--list', '--import' or '--history'\n" + hint},
        {{"--format", "json"},
         2,
         "",
         "embsetup: option '--format' needs '--list', '--import' or '--history'\n" + hint},
        {{"--list", "bar", "--format=xml"},
         2,
         "",
         "embsetup: unknown format 'xml'" + formats + hint},
        {{"--list", "bar", "--format"},
         2,
         "",
         "embsetup: option '--format' needs a format" + formats + hint},
        {{"--list", "bar", "--list", "options"},
         2,
         "",
         "embsetup: option '--list' is given twice\n" + hint},
        {{"--list", "bar", "extra"}, 2, "", "embsetup: unrecognized argument 'extra'\n" + hint},
        {{"--list", "\x1b[2J"}, 2, "", "embsetup: unknown table '\\x1B[2J'" + tables + hint},
        {{"--list", "bar", "--format=\x07"},
         2,
         "",
         "embsetup: unknown format '\\x07'" + formats + hint},
        {{"--import", "bar", "\x1b[2J.tsv"},
         1,
         "",
         "embsetup: \\x1B[2J.tsv: No such file or directory\n"},
        {{"--listing", "bar"}, 2, "", "embsetup: unrecognized argument '--listing'\n" + hint},
        {{"--list", "bar", "--help"}, 0, "Usage: embsetup (.|\n)*", ""},
        {{"--import"}, 2, "", "embsetup: option '--import' needs a table" + tables + hint},
        {{"--import", "foo"}, 2, "", "embsetup: unknown table 'foo'" + tables + hint},
        {{"--import", "bar", "--list", "bar"},
         2,
         "",
         "embsetup: options '--list' and '--import' cannot be given together\n" + hint},
        {{"--dry-run"},
         2,
         "",
         "embsetup: option '--dry-run' needs '--import', '--undo', '--restore', '--reset' or "
         "'--purge'\n" +
             hint},
        {{"--list", "bar", "--dry-run"},
         2,
         "",
         "embsetup: option '--dry-run' needs '--import', '--undo', '--restore', '--reset' or "
         "'--purge'\n" +
             hint},
        {{"--list", "bar", "--yes"}, 2, "", "embsetup: option '--yes' needs '--reset'\n" + hint},
        {{"--reset", "--init"},
         2,
         "",
         "embsetup: options '--init' and '--reset' cannot be given together\n" + hint},
        {{"--purge"},
         2,
         "",
         "embsetup: option '--purge' needs a whole number of days (1 to 2147483647)\n" + hint},
        {{"--purge", "0"},
         2,
         "",
         "embsetup: option '--purge' needs a whole number of days (1 to 2147483647), not "
         "'0'\n" +
             hint},
        {{"--purge=2147483648"},
         2,
         "",
         "embsetup: option '--purge' needs a whole number of days (1 to 2147483647), not "
         "'2147483648'\n" +
             hint},
        {{"--purge", "30", "--purge", "30"},
         2,
         "",
         "embsetup: option '--purge' is given twice\n" + hint},
        {{"--list", "players", "--allow-delete"},
         2,
         "",
         "embsetup: option '--allow-delete' needs '--import'\n" + hint},
        {{"--import", "bar", "a.tsv", "b.tsv"},
         2,
         "",
         "embsetup: unrecognized argument 'b.tsv'\n" + hint},
        {{"--list", "world", "--format=tsv"},
         2,
         "",
         "embsetup: the world has no tsv form; it is read and written as json\n" + hint},
        {{"--import", "world", "--format", "tsv", "-"},
         2,
         "",
         "embsetup: the world has no tsv form; it is read and written as json\n" + hint},
        {{"-q"}, 2, "", "embsetup: unrecognized argument '-q'\n" + hint},
        {{"--wait", "5"}, 2, "", "embsetup: unrecognized argument '--wait'\n" + hint},
        {{"--check", "--list", "bar"},
         2,
         "",
         "embsetup: options '--list' and '--check' cannot be given together\n" + hint},
        {{"--check", "--dry-run"},
         2,
         "",
         "embsetup: option '--dry-run' needs '--import', '--undo', '--restore', '--reset' or "
         "'--purge'\n" +
             hint},
        {{"--check", "players"}, 2, "", "embsetup: unrecognized argument 'players'\n" + hint},
        {{"--import", "bar", "-C", "missing"},
         2,
         "",
         "embsetup: cannot change to directory 'missing': No such file or directory\n"},
    };
    // The shared cases stay in front, so embsetup is held to them as well as to its own.
    cases.insert(cases.end(), list_cases.begin(), list_cases.end());
    return cases;
}

// Runs each case as a process in a directory of its own, then compares the status and both streams
// and looks for files left behind. The expectations do not stop the loop, so one failure does not
// hide the cases after it.
void check_program(const std::string& program) {
    for (const CommandLineCase& c : cases_for(program)) {
        std::string command = program;
        // The quotes only make the trace readable, for instance where an argument is empty. The
        // process is given the list of arguments itself, not this string.
        for (const std::string& arg : c.args) command += " '" + arg + "'";
        // Names the command in every failure up to the end of this pass of the loop.
        SCOPED_TRACE(command);
        // Made anew for each case, so a file left by one cannot fail the next. The check at the
        // end of the loop relies on the directory being empty at the start, and the cases with
        // "missing" on its having no such entry.
        GameDir dir;
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult result = run_process(built_program(program), c.args, options);
        EXPECT_EQ(result.exit_status, c.exit_status);
        // regex_match wants the pattern to cover the whole output, so the empty pattern of a
        // refused command allows no output at all.
        EXPECT_TRUE(std::regex_match(result.out, std::regex(c.out))) << result.out;
        EXPECT_EQ(result.err, c.err);
        // Covers a refused -C too: a directory made for it would show up here.
        EXPECT_TRUE(fs::is_empty(dir.path())) << "a file appeared in the working directory";
    }
}

// The help says where the program works and names both options.
void check_help_text(const std::string& program) {
    GameDir dir;
    const ProcessResult result = run_process(built_program(program), {"--help"});
    EXPECT_NE(result.out.find("current directory"), std::string::npos) << result.out;
    // The two blanks in front tell the option's own entry from its mention in the usage line,
    // where a bracket stands before it. The blank after it keeps a longer option with the same
    // beginning from matching.
    EXPECT_NE(result.out.find("  --help "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  -C, --directory=DIR "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  --version "), std::string::npos) << result.out;
    // Only embsetup has to describe these. An option added to the program needs a line here to
    // have its help checked.
    if (program == "embsetup") {
        EXPECT_NE(result.out.find("  --list TABLE "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("  --format=FORMAT "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("  --import TABLE "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("  --dry-run "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("  --allow-delete "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("  --init "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("  --check "), std::string::npos) << result.out;
    }
    if (program == "embupdat") {
        EXPECT_NE(result.out.find("  -q, --quiet "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("  --wait SECONDS "), std::string::npos) << result.out;
    }
    // Walks the help line by line, with start at the first byte of a line. After the last line
    // break start equals the size and the loop ends, so an empty help would pass this part and is
    // caught by the searches above.
    std::size_t start = 0;
    while (start < result.out.size()) {
        const std::size_t end = result.out.find('\n', start);
        // Has to stop the function here. Without a line break end is npos, the largest size_t, and
        // end + 1 would wrap around to 0, so the loop would begin again at the top and never
        // finish.
        ASSERT_NE(end, std::string::npos) << "the help ends without a line break";
        // Counts bytes without the line break: a line of 80 passes and one of 81 fails. A
        // character outside ASCII counts once for each of its UTF-8 bytes.
        EXPECT_LE(end - start, 80u) << "a help line is wider than the terminal";
        start = end + 1;
    }
}

// A text that cannot be written to standard output is a failure: the reason
// on standard error and status 1.
void check_write_errors(const std::string& program) {
    // /dev/full is a Linux device that can be opened but refuses each write for lack of space, and
    // ">&-" starts the program with its standard output closed. The two give different reasons,
    // and the message must carry the right one.
    const struct {
        const char* option;
        const char* redirection;
        const char* reason;
    } cases[] = {
        {"--help", ">/dev/full", "No space left on device"},
        {"--version", ">/dev/full", "No space left on device"},
        {"--version", ">&-", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(program + " " + c.option + " " + c.redirection);
        GameDir dir;
        ProcessOptions options;
        options.directory = dir.path();
        // A shell is needed because the redirections are its syntax. It gets the program's path as
        // $0 and the option as $1, so neither has to be quoted within the script, which for the
        // first case reads: exec "$0" "$1" >/dev/full. With exec the program takes the shell's
        // place, and the status is its own.
        const ProcessResult result =
            run_process("/bin/sh",
                        {"-c", std::string("exec \"$0\" \"$1\" ") + c.redirection,
                         built_program(program).string(), c.option},
                        options);
        // 1 marks a failure while running, apart from the 2 of a command line that is refused.
        EXPECT_EQ(result.exit_status, 1);
        // The reason is the C library's English wording of the error, so another library or
        // language could fail this comparison with the program unchanged.
        EXPECT_EQ(result.err, program + ": write error: " + c.reason + "\n");
        EXPECT_TRUE(fs::is_empty(dir.path())) << "a file appeared in the working directory";
    }
}

}  // namespace

// The three checks are separate functions, so the assertion that ends check_help_text early leaves
// check_write_errors to run all the same.
TEST(CommandLine, Embupdat) {
    check_program("embupdat");
    check_help_text("embupdat");
    check_write_errors("embupdat");
}

// Runs the same checks under the other name, which selects the longer list of cases and the
// options expected in the help.
TEST(CommandLine, Embsetup) {
    check_program("embsetup");
    check_help_text("embsetup");
    check_write_errors("embsetup");
}
