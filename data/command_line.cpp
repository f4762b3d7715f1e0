/*
 * Reads the arguments in one pass that only collects, then acts on what was collected. For an
 * option with a value, option_value splits the value off and take_choice turns it into an enum by
 * its place in the header's name arrays. The first error ends the pass through usage_error with
 * status 2, so nothing reaches standard output before the whole line is accepted. Help or version
 * text is then finished by close_standard_output, which must come last because it closes the
 * stream.
 */
#include "data/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef EMBRITH_VERSION
#error "EMBRITH_VERSION is set by the build"
#endif

const ProgramInfo embsetup_info{
    "embsetup",
    "Edit the players, monsters, weapons, armours, classes, bar conversation and\n"
    "settings of the Embrith game in full-screen editors, or reset its player base.\n",
    "It works on the seven data files in the current directory, creating any that\n"
    "is missing, and writes every change back when you quit.\n"
    "With --list it only reads those files: it prints one table of them to standard\n"
    "output and ends, creating and writing nothing.\n",
    true};

const ProgramInfo embupdat_info{
    "embupdat",
    "Update the Embrith player base: add each player's two pending strength amounts\n"
    "to the player's strength, for all 250 player slots, and set them to zero.\n",
    "It works on users.dat in the current directory, creating it if it is missing.\n"};

namespace {

void print_help(const ProgramInfo& program) {
    std::printf("Usage: %s [--help | --version]\n", program.name);
    if (program.lists) std::printf("  or:  %s --list TABLE [--format=FORMAT]\n", program.name);
    std::fputs(program.purpose, stdout);
    std::fputs(program.works_on, stdout);
    if (program.lists) {
        std::printf(
            "\n"
            "  --list TABLE     print TABLE: players, monsters, weapons, armours, classes,\n"
            "                   bar or options\n"
            "  --format=FORMAT  tsv, tab-separated values with a header row (the default),\n"
            "                   or json, an array of objects\n"
            "  --help           show this help and exit\n"
            "  --version        show the version and exit\n");
    } else {
        std::printf(
            "\n"
            "  --help     show this help and exit\n"
            "  --version  show the version and exit\n");
    }
}

CommandLine usage_error(const ProgramInfo& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program.name, message.c_str());
    std::fprintf(stderr, "Try '%s --help' for more information.\n", program.name);
    return {2, std::nullopt};
}

// The value of an option that takes one, given as "--list players" or as
// "--list=players". A following argument that starts with '-' is another
// option, not the value.
struct OptionValue {
    bool matched;       // the argument is this option
    const char* value;  // null when it has no value
};

// i is the caller's loop index: for "--list players" it moves on to players, so the loop does not
// meet that word again as an argument of its own.
OptionValue option_value(const char* option, int argc, const char* const* argv, int& i) {
    const std::size_t length = std::strlen(option);
    if (std::strncmp(argv[i], option, length) != 0) return {false, nullptr};
    // "--list=" yields an empty string, not null, so it is reported as an unknown table rather
    // than a missing one.
    if (argv[i][length] == '=') return {true, argv[i] + length + 1};
    // A longer word is another argument: "--lists" agrees in its first six characters but goes on
    // with 's'.
    if (argv[i][length] != '\0') return {false, nullptr};
    if (i + 1 < argc && argv[i + 1][0] != '-') return {true, argv[++i]};
    return {true, nullptr};
}

// The names as "a, b or c".
template <std::size_t N>
std::string choices(const std::array<const char*, N>& names) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        // Before the last name comes " or ", before the ones in between a comma: with N = 2, i = 1
        // gives "tsv or json".
        if (i > 0) text += i + 1 == N ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// The enum value that a name stands for, by its place among the names.
template <typename Enum, std::size_t N>
std::optional<Enum> named(const std::array<const char*, N>& names, const char* name) {
    // The cast holds only while names and enumerators keep the same order, counted from 0: "json"
    // is found at 1, which is ListFormat::json.
    for (std::size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], name) == 0) return static_cast<Enum>(i);
    return std::nullopt;
}

// Takes the value of --list or --format into choice; the message of a usage
// error when it is missing, unknown or given a second time.
template <typename Enum, std::size_t N>
std::optional<std::string> take_choice(const char* option, const char* what,
                                       const std::array<const char*, N>& names,
                                       const OptionValue& given, std::optional<Enum>& choice) {
    const std::string known = " (" + choices(names) + ")";
    // choice is empty only on the option's first use, since a failed one ends the run; repeating
    // the same value is refused too.
    if (choice) return std::string("option '") + option + "' is given twice";
    if (!given.value) return std::string("option '") + option + "' needs a " + what + known;
    choice = named<Enum>(names, given.value);
    if (!choice) return std::string("unknown ") + what + " '" + given.value + "'" + known;
    return std::nullopt;
}

}  // namespace

CommandLine handle_command_line(int argc, const char* const* argv, const ProgramInfo& program) {
    const char* action = nullptr;
    std::optional<ListTable> table;
    std::optional<ListFormat> format;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0) {
            // The first of the two wins, but the loop goes on, so "--help --bogus" is still an
            // error.
            if (!action) action = argument;
            continue;
        }
        std::optional<std::string> error;
        OptionValue given{};
        // Without lists neither option is tried, and embupdat answers --list as an unrecognized
        // argument.
        if (program.lists && (given = option_value("--list", argc, argv, i)).matched)
            error = take_choice("--list", "table", list_table_names, given, table);
        else if (program.lists && (given = option_value("--format", argc, argv, i)).matched)
            error = take_choice("--format", "format", list_format_names, given, format);
        else
            error = std::string("unrecognized argument '") + argument + "'";
        if (error) return usage_error(program, *error);
    }
    // Tested before the table, so "--list players --help" prints the help.
    if (action) {
        if (std::strcmp(action, "--help") == 0)
            print_help(program);
        else
            std::printf("%s %s\n", program.name, EMBRITH_VERSION);
        return {close_standard_output(program.name, 0), std::nullopt};
    }
    // Checked after the loop because --format may come before --list.
    if (format && !table) return usage_error(program, "option '--format' needs '--list'");
    if (table) return {std::nullopt, ListRequest{*table, format.value_or(ListFormat::tsv)}};
    return {};
}

int close_standard_output(const char* program, int status) {
    // Must be read before fclose, after which the stream may not be used.
    const bool failed_before = std::ferror(stdout) != 0;
    // fclose writes out what is still buffered, so a full disk may show only here; a stale errno
    // would be reported as its cause.
    errno = 0;
    const bool close_failed = std::fclose(stdout) != 0;
    if (!failed_before && !close_failed) return status;
    // A write that failed earlier and left nothing for the close to retry
    // has no errno of its own any more.
    if (close_failed && errno != 0)
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    else
        std::fprintf(stderr, "%s: write error\n", program);
    return 1;
}
