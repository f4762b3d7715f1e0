/*
 * Turns the arguments into a CommandLine that holds either requests to carry out or an exit status
 * that ends the program. handle_command_line walks argv once, with the take_ functions filling
 * optionals and returning an error text. It then answers help or version, checks which options may
 * stand together, changes directory and builds the requests, in that order. The flags lists and
 * updates of ProgramInfo decide which options a program knows. A usage error or a directory that
 * cannot be entered gives status 2, and close_standard_output gives 1 when output was lost.
 */
#include "command_line/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "command_line/given_names.h"
#include "text/printable.h"

#ifndef EMBRITH_VERSION
#error "EMBRITH_VERSION is set by the build"
#endif

namespace {

// The flags lists and updates gate the same options here as in handle_command_line, so an option
// that is added or moved has to change in both places.
void print_help(const ProgramInfo& program) {
    std::printf("Usage: %s [-C DIR] [--help | --version]\n", program.name);
    if (program.lists) {
        // In the import usage below, the padding is the length of the name plus 8: seven
        // characters of "  or:  " and the space after the name. For embsetup that makes 16
        // columns, which puts the second line under "[-C DIR]".
        std::printf("  or:  %s [-C DIR] --list TABLE [--format=FORMAT]\n", program.name);
        // The import's options go on on a second line, under the first's.
        std::printf(
            "  or:  %s [-C DIR] --import TABLE [--format=FORMAT] [--dry-run]\n"
            "%*s[--allow-delete] [FILE]\n",
            program.name, static_cast<int>(std::strlen(program.name)) + 8, "");
        std::printf("  or:  %s [-C DIR] --history [N] [--format=FORMAT] | --history --prune\n",
                    program.name);
        std::printf("  or:  %s [-C DIR] --undo N [--dry-run] [--force]\n", program.name);
        std::printf("  or:  %s [-C DIR] --restore N [--table TABLE] [--dry-run]\n", program.name);
        std::printf("  or:  %s [-C DIR] --init [--sample]\n", program.name);
        std::printf("  or:  %s [-C DIR] --check\n", program.name);
        std::printf("  or:  %s [-C DIR] --reset [--dry-run] [--yes]\n", program.name);
        std::printf("  or:  %s [-C DIR] --purge DAYS [--dry-run]\n", program.name);
    }
    if (program.updates) std::printf("  or:  %s [-C DIR] [-q] [--wait SECONDS]\n", program.name);
    std::fputs(program.purpose, stdout);
    std::fputs(program.works_on, stdout);
    // For a program that lists, this sentence ends in "; a FILE" and runs on into the next printf,
    // so the two texts belong together.
    std::printf(
        "\n"
        "  -C, --directory=DIR  work in DIR, not in the current directory%s\n",
        program.lists ? "; a FILE" : "");
    if (program.lists) std::printf("                       is then taken from DIR\n");
    if (program.lists) {
        std::printf(
            "  --list TABLE         print TABLE: players, monsters, weapons, armours,\n"
            "                       classes, bar or options; or world, all seven in\n"
            "                       one JSON object\n"
            "  --import TABLE       read TABLE from FILE (standard input when FILE is\n"
            "                       absent or -) and write each value that differs from\n"
            "                       what --list prints; nothing is written when any\n"
            "                       row is wrong\n"
            "  --allow-delete       with --import: a row may empty a player's name,\n"
            "                       which deletes the player; refused without it\n"
            "  --format=FORMAT      tsv, tab-separated values with a header row (the\n"
            "                       default), or json, an array of objects; the world\n"
            "                       is JSON only\n"
            "  --history [N]        list the records of the history of the files, newest\n"
            "                       first, or show record N's changes\n"
            "  --prune              with --history: remove the records that are past\n"
            "                       keeping now\n"
            "  --undo N             take back the changes of record N\n"
            "  --force              with --undo: also where a value changed again since\n"
            "  --restore N          put the files back as they were before record N\n"
            "  --table TABLE        with --restore: only the file of TABLE\n"
            "  --init               make a new game: the seven files of an empty world,\n"
            "                       where none of them is\n"
            "  --sample             with --init: a small sample world, no players\n"
            "  --reset              reset the player base: empty every player's name,\n"
            "                       delete the message files, news.dat and\n"
            "                       converse.dat; asks on the terminal first\n"
            "  --yes                with --reset: reset without asking\n"
            "  --purge DAYS         delete each player who last played more than DAYS\n"
            "                       days ago, and the player's message file\n"
            "  --dry-run            with --import, --undo, --restore, --reset or\n"
            "                       --purge: print the changes, write nothing\n"
            "  --check              print each value that the game cannot take and each\n"
            "                       file of the wrong size, one line each, and write\n"
            "                       nothing; exit 1 when there is one\n");
    }
    if (program.updates) {
        std::printf(
            "  -q, --quiet          print no progress messages; errors and notes still\n"
            "                       go to standard error\n"
            "  --wait SECONDS       wait up to SECONDS (10 unless given) for another\n"
            "                       embsetup or embupdat to let go of the game\n"
            "                       directory; then give up with status 75\n");
    }
    std::printf(
        "  --help               show this help and exit\n"
        "  --version            show the version and exit\n");
}

// A command line that ends the program at once with status.
CommandLine ending_with(int status) {
    // No request is filled in, so the status is all that the caller gets to act on.
    CommandLine result;
    result.exit_status = status;
    return result;
}

CommandLine usage_error(const ProgramInfo& program, const std::string& message) {
    // Both lines go to standard error, so a script that captures standard output does not take the
    // complaint for data.
    report(program.name, message);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", program.name);
    return ending_with(2);
}

// The value of an option that takes one, given as "--list players" or as
// "--list=players". A following argument that starts with '-' is another
// option, not the value.
struct OptionValue {
    bool matched;       // the argument is this option
    const char* value;  // null when it has no value
};

// The index i moves only when the value is taken from the following argument. When the option does
// not match, i stays put, so the caller can try one option after another on the same argument.
OptionValue option_value(const char* option, int argc, const char* const* argv, int& i) {
    const std::size_t length = std::strlen(option);
    if (std::strncmp(argv[i], option, length) != 0) return {false, nullptr};
    // "--list=" yields an empty text, not null, so it is reported as an unknown name and not as a
    // missing one. This form can also carry a value that starts with '-'.
    if (argv[i][length] == '=') return {true, argv[i] + length + 1};
    // A longer word with the same beginning is no match: "--lists" is not "--list".
    if (argv[i][length] != '\0') return {false, nullptr};
    if (i + 1 < argc && argv[i + 1][0] != '-') return {true, argv[++i]};
    return {true, nullptr};
}

// -C DIR, -CDIR, --directory=DIR or --directory DIR, as make takes them;
// nothing when the argument is none of these.
std::optional<OptionValue> directory_option(int argc, const char* const* argv, int& i) {
    if (const OptionValue given = option_value("--directory", argc, argv, i); given.matched)
        return given;
    // The short form takes the following argument even when it starts with '-', unlike the long
    // form: "-C --help" names a directory called "--help". Text joined to -C is used as it stands,
    // so "-C=game" means the directory "=game".
    if (std::strncmp(argv[i], "-C", 2) != 0) return std::nullopt;
    if (argv[i][2] != '\0') return OptionValue{true, argv[i] + 2};
    if (i + 1 < argc) return OptionValue{true, argv[++i]};
    return OptionValue{true, nullptr};
}

// The names as "a, b or c".
template <typename Enum, std::size_t N>
std::string choices(const std::array<Named<Enum>, N>& names) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        // The last separator is " or ". With two names the one at i = 1 is already the last, which
        // gives "a or b" with no comma.
        if (i > 0) text += i + 1 == N ? " or " : ", ";
        text += names[i].name;
    }
    return text;
}

// The choice that a name stands for.
template <typename Enum, std::size_t N>
std::optional<Enum> named(const std::array<Named<Enum>, N>& names, const char* name) {
    // The comparison is exact: "Players" or "play" does not find "players".
    for (const Named<Enum>& choice : names)
        if (std::strcmp(choice.name, name) == 0) return choice.value;
    return std::nullopt;
}

// Takes the value of --list or --format into choice; the message of a usage
// error when it is missing, unknown or given a second time.
template <typename Enum, std::size_t N>
std::optional<std::string> take_choice(const char* option, const char* what,
                                       const std::array<Named<Enum>, N>& names,
                                       const OptionValue& given, std::optional<Enum>& choice) {
    const std::string known = " (" + choices(names) + ")";
    // choice is both the result and the mark that the option was seen. That works because an
    // unknown name, which leaves it empty, is an error that ends the parsing.
    if (choice) return std::string("option '") + option + "' is given twice";
    if (!given.value) return std::string("option '") + option + "' needs a " + what + known;
    choice = named(names, given.value);
    if (!choice)
        return std::string("unknown ") + what + " '" + printable(given.value) + "'" + known;
    return std::nullopt;
}

// The whole number that digits spell, up to limit; nothing for anything
// else (a sign, a space, no digits at all).
std::optional<long long> whole_number(const char* digits, long long limit) {
    long long number = 0;
    if (*digits == '\0') return std::nullopt;
    for (const char* c = digits; *c != '\0'; ++c) {
        // The limit is tested before the multiplication, so number cannot overflow even when limit
        // is LLONG_MAX. With limit 2147483647 and number 214748364, a next digit 7 compares with
        // 2147483640 / 10 = 214748364 and passes, while 8 compares with 2147483639 / 10 =
        // 214748363 and is refused. Leading zeros are accepted, so "007" is 7.
        if (*c < '0' || *c > '9' || number > (limit - (*c - '0')) / 10) return std::nullopt;
        number = number * 10 + (*c - '0');
    }
    return number;
}

// Takes the record number of --history, --undo or --restore into record;
// the message of a usage error when it is missing, not a number, or given
// a second time. --history takes none where no number follows it.
std::optional<std::string> take_record(const char* option, const OptionValue& given, bool optional,
                                       bool& seen, std::optional<long long>& record) {
    // A flag of its own marks the option as seen, since --history may leave record empty and a
    // second --history would otherwise go unnoticed.
    if (seen) return std::string("option '") + option + "' is given twice";
    seen = true;
    if (!given.value) {
        if (optional) return std::nullopt;
        return std::string("option '") + option + "' needs a record number";
    }
    const char* digits = given.value;
    const std::optional<long long> number = whole_number(digits, LLONG_MAX);
    // Zero is refused along with text that is no number, so a record that is set is at least 1.
    if (!number || *number == 0)
        return std::string("option '") + option + "' needs a record number, not '" +
               printable(digits) + "'";
    record = number;
    return std::nullopt;
}

// Takes the seconds of --wait into wait; the message of a usage error when
// they are missing, not a whole number, or given a second time. The limit
// keeps the deadline that the lock counts to within its clock.
std::optional<std::string> take_wait(const OptionValue& given,
                                     std::optional<std::chrono::seconds>& wait) {
    const std::string needs =
        "option '--wait' needs a whole number of seconds (0 to " + std::to_string(INT_MAX) + ")";
    // The optional tells "not given" from a wait of 0 seconds, which is a valid value here.
    if (wait) return std::string("option '--wait' is given twice");
    if (!given.value) return needs;
    const std::optional<long long> seconds = whole_number(given.value, INT_MAX);
    if (!seconds) return needs + ", not '" + printable(given.value) + "'";
    wait = std::chrono::seconds(*seconds);
    return std::nullopt;
}

// Takes the days of --purge into days; the message of a usage error when
// they are missing, not a whole number of at least 1, or given a second time.
std::optional<std::string> take_days(const OptionValue& given, std::optional<int>& days) {
    const std::string needs =
        "option '--purge' needs a whole number of days (1 to " + std::to_string(INT_MAX) + ")";
    if (days) return std::string("option '--purge' is given twice");
    if (!given.value) return needs;
    const std::optional<long long> number = whole_number(given.value, INT_MAX);
    // Zero days is refused, unlike the zero seconds of --wait.
    if (!number || *number == 0) return needs + ", not '" + printable(given.value) + "'";
    // The cast loses nothing, because whole_number was held to INT_MAX.
    days = static_cast<int>(*number);
    return std::nullopt;
}

// Enters each directory in turn; false, with the reason on standard error,
// at the first that cannot be entered.
bool change_directories(const ProgramInfo& program, const std::vector<const char*>& directories) {
    forget_directories_entered();
    // Each chdir starts from where the one before ended, so "-C a -C b" works in a/b, and an
    // absolute path overrides those before it. After a failure the process stays in the last
    // directory it entered.
    for (const char* directory : directories) {
        if (chdir(directory) == 0) {
            entered_directory(directory);
            continue;
        }
        report(program.name, std::string("cannot change to directory '") +
                                 shown_given_name(directory) + "': " + std::strerror(errno) +
                                 looked_up_from(directory));
        return false;
    }
    return true;
}

}  // namespace

CommandLine handle_command_line(int argc, const char* const* argv, const ProgramInfo& program) {
    // Points at the first --help or --version in argv; a later one changes nothing.
    const char* action = nullptr;
    std::optional<ListTable> list;
    std::optional<ListTable> import;
    std::optional<ListFormat> format;
    bool history = false, undo = false, restore = false, check = false;
    // Shared by --history, --undo and --restore. A second of these options may overwrite the
    // number, but the check for a single action then refuses the command line.
    std::optional<long long> record;
    std::optional<ListTable> table_option;
    bool prune = false, force = false;
    bool init = false, sample = false;
    bool reset = false, yes = false;
    std::optional<int> purge_days;
    bool dry_run = false;
    bool allow_delete = false;
    bool quiet = false;
    std::optional<std::chrono::seconds> wait;
    std::vector<const char*> files;
    std::vector<const char*> directories;
    // Besides the loop's own step, the option helpers advance i past a value that they took from
    // the next argument.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0) {
            if (!action) action = argument;
            continue;
        }
        std::optional<std::string> error;
        OptionValue given{};
        // Tried before the options that depend on program.lists or program.updates, so that every
        // program takes a directory.
        if (const std::optional<OptionValue> directory = directory_option(argc, argv, i)) {
            // An empty name counts as a missing one.
            if (directory->value && *directory->value != '\0')
                directories.push_back(directory->value);
            else
                error = "option '-C' needs a directory";
        } else if (program.lists && (given = option_value("--list", argc, argv, i)).matched) {
            error = take_choice("--list", "table", list_tables, given, list);
        } else if (program.lists && (given = option_value("--import", argc, argv, i)).matched) {
            error = take_choice("--import", "table", list_tables, given, import);
        } else if (program.lists && (given = option_value("--format", argc, argv, i)).matched) {
            error = take_choice("--format", "format", list_formats, given, format);
        } else if (program.lists && (given = option_value("--history", argc, argv, i)).matched) {
            // A value of --history that is no number is another argument.
            if (given.value && !(*given.value >= '0' && *given.value <= '9') &&
                std::strncmp(argv[i], "--history=", 10) != 0) {
                // The value came from the next argument and i already stands on it, so both are
                // undone and the loop meets that argument again by itself. In "--history world",
                // the word "world" is then taken as a file and refused, as there is no --import.
                // "--history=abc" keeps its value and fails in take_record, since there the text
                // clearly belongs to the option.
                given.value = nullptr;
                --i;
            }
            error = take_record("--history", given, true, history, record);
        } else if (program.lists && (given = option_value("--undo", argc, argv, i)).matched) {
            error = take_record("--undo", given, false, undo, record);
        } else if (program.lists && (given = option_value("--restore", argc, argv, i)).matched) {
            error = take_record("--restore", given, false, restore, record);
        } else if (program.lists && (given = option_value("--table", argc, argv, i)).matched) {
            error = take_choice("--table", "table", list_tables, given, table_option);
        } else if (program.lists && std::strcmp(argument, "--init") == 0) {
            // The plain switches may be repeated without complaint, unlike the options that take a
            // value.
            init = true;
        } else if (program.lists && std::strcmp(argument, "--sample") == 0) {
            sample = true;
        } else if (program.lists && std::strcmp(argument, "--reset") == 0) {
            reset = true;
        } else if (program.lists && std::strcmp(argument, "--yes") == 0) {
            yes = true;
        } else if (program.lists && (given = option_value("--purge", argc, argv, i)).matched) {
            error = take_days(given, purge_days);
        } else if (program.lists && std::strcmp(argument, "--prune") == 0) {
            prune = true;
        } else if (program.lists && std::strcmp(argument, "--force") == 0) {
            force = true;
        } else if (program.lists && std::strcmp(argument, "--check") == 0) {
            check = true;
        } else if (program.lists && std::strcmp(argument, "--dry-run") == 0) {
            dry_run = true;
        } else if (program.lists && std::strcmp(argument, "--allow-delete") == 0) {
            allow_delete = true;
        } else if (program.updates &&
                   (std::strcmp(argument, "-q") == 0 || std::strcmp(argument, "--quiet") == 0)) {
            quiet = true;
        } else if (program.updates && (given = option_value("--wait", argc, argv, i)).matched) {
            // The two program flags are tested separately, so a program with both set would take
            // both groups of options.
            error = take_wait(given, wait);
        } else if (program.lists && (argument[0] != '-' || std::strcmp(argument, "-") == 0)) {
            // A lone "-" counts as a file here and stands for standard input. Files are only
            // collected at this point, since FILE may come before --import on the command line.
            files.push_back(argument);
        } else {
            error = std::string("unrecognized argument '") + printable(argument) + "'";
        }
        // The first error ends the walk, even after --help: "--help --bogus" is a usage error and
        // prints no help.
        if (error) return usage_error(program, *error);
    }
    // This comes before the answer to --help, so a stray word beside --help is refused too.
    if (!import && !files.empty())
        return usage_error(program,
                           std::string("unrecognized argument '") + printable(files.front()) + "'");
    // Help and version are answered before the options are checked against each other and before
    // any directory is entered. "--list bar --check --help" therefore prints the help.
    if (action) {
        if (std::strcmp(action, "--help") == 0)
            print_help(program);
        else
            std::printf("%s %s\n", program.name, EMBRITH_VERSION);
        // Closing the output here turns a failed write, for example to a full disk, into status 1
        // in place of 0.
        return ending_with(close_standard_output(program.name, 0));
    }
    // One thing to do at a time.
    const std::pair<bool, const char*> actions[] = {{list.has_value(), "--list"},
                                                    {import.has_value(), "--import"},
                                                    {history, "--history"},
                                                    {undo, "--undo"},
                                                    {restore, "--restore"},
                                                    {init, "--init"},
                                                    {check, "--check"},
                                                    {reset, "--reset"},
                                                    {purge_days.has_value(), "--purge"}};
    // The message names the two actions in the order of the table above, not of the command line:
    // "--check --list bar" complains about '--list' and '--check'.
    const char* first_action = nullptr;
    for (const auto& [given_action, name] : actions) {
        if (!given_action) continue;
        if (first_action)
            return usage_error(program, std::string("options '") + first_action + "' and '" + name +
                                            "' cannot be given together");
        first_action = name;
    }
    // --history passes here, but the checks below narrow it: a format goes only with the plain
    // list, not with a record number or --prune.
    if (format && !list && !import && !history)
        return usage_error(program, "option '--format' needs '--list', '--import' or '--history'");
    if (dry_run && !import && !undo && !restore && !reset && !purge_days)
        return usage_error(program,
                           "option '--dry-run' needs '--import', '--undo', '--restore', '--reset' "
                           "or '--purge'");
    if (yes && !reset) return usage_error(program, "option '--yes' needs '--reset'");
    if (allow_delete && !import)
        return usage_error(program, "option '--allow-delete' needs '--import'");
    if (prune && !history) return usage_error(program, "option '--prune' needs '--history'");
    if (sample && !init) return usage_error(program, "option '--sample' needs '--init'");
    if (history && record && format)
        return usage_error(program,
                           "option '--format' lists the records; it takes no record number");
    // Only one action has got this far and --prune needs --history, so a record number here can
    // only be the one given to --history.
    if (prune && (record || format))
        return usage_error(program, "option '--prune' takes no record number and no format");
    if (force && !undo) return usage_error(program, "option '--force' needs '--undo'");
    if (table_option && !restore) return usage_error(program, "option '--table' needs '--restore'");
    // One file is the most that --import reads; the second is the one named as unexpected.
    if (files.size() > 1)
        return usage_error(program,
                           std::string("unrecognized argument '") + printable(files[1]) + "'");
    // The world is one JSON object: it has no tab-separated form.
    const std::optional<ListTable> table = list ? list : import;
    // An empty optional equals no table, so the other actions skip this block. A tsv that was
    // asked for has to be refused before the format is set to json. Setting it here also keeps the
    // tsv default below from applying to the world.
    if (table == ListTable::world) {
        if (format == ListFormat::tsv)
            return usage_error(program,
                               "the world has no tsv form; it is read and written as json");
        format = ListFormat::json;
    }
    // The directory changes only after the whole command line has been accepted, so a usage error
    // leaves the process where it was. A relative FILE is still just text at this point and is
    // looked up later, from the new directory.
    if (!change_directories(program, directories)) return ending_with(2);
    CommandLine result;
    // At most one of the action requests gets filled, as the check above allowed a single action.
    // With no action given they all stay empty.
    if (list) result.list = ListRequest{*list, format.value_or(ListFormat::tsv)};
    if (import)
        result.import = ImportRequest{*import, format.value_or(ListFormat::tsv), dry_run,
                                      files.empty() ? "-" : files.front(), allow_delete};
    // An empty record asks for the list, a number for the changes of that record.
    if (history) result.history = HistoryRequest{record, format.value_or(ListFormat::tsv), prune};
    // record can be read without a test here and for --restore: take_record lets these two options
    // through only after it has set a number.
    if (undo) result.undo = UndoRequest{*record, dry_run, force};
    // Without --table the request names the world, which stands for all the tables.
    if (restore)
        result.restore = RestoreRequest{*record, table_option.value_or(ListTable::world), dry_run};
    if (init) result.init = InitRequest{sample};
    if (reset) result.reset = ResetRequest{dry_run, yes};
    if (purge_days) result.purge = PurgeRequest{*purge_days, dry_run};
    // This depends on the program and not on an option, so a program that updates gets its request
    // even from an empty command line.
    if (program.updates) result.update = UpdateRequest{quiet, wait};
    if (check) result.check = CheckRequest{};
    return result;
}

// The message is passed as an argument and not as the format, so a '%' in a file name or an option
// prints as it is.
void report(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
}

// Call this last: after it nothing more can be written to standard output. The status passed in
// comes back unchanged when all the output was written.
int close_standard_output(const char* program, int status) {
    // Read before the close, since the stream must not be touched after fclose.
    const bool failed_before = std::ferror(stdout) != 0;
    // Cleared so that an error left over from some earlier call is not reported as the reason for
    // the close failing.
    errno = 0;
    // fclose writes out what is still buffered, so short output to a full disk may fail only here.
    const bool close_failed = std::fclose(stdout) != 0;
    if (!failed_before && !close_failed) return status;
    // A write that failed earlier and left nothing for the close to retry
    // has no errno of its own any more.
    if (close_failed && errno != 0)
        report(program, std::string("write error: ") + std::strerror(errno));
    else
        report(program, "write error");
    // Lost output replaces whatever status the caller had, even one that already meant failure.
    return 1;
}
