#include "commands/import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line/given_names.h"
#include "commands/change_status.h"
#include "data/field_value.h"
#include "data/store.h"
#include "session/file_session.h"
#include "tables/import_plan.h"
#include "tables/table.h"

namespace {

// The largest input an import reads: the whole world in JSON takes under
// 300 kB, so this is room for any table in any form many times over, and it
// keeps the memory of an import bounded.
constexpr std::size_t largest_input = std::size_t{8} << 20;

// How many problems of the input are named; the rest are counted.
constexpr std::size_t problems_shown = 30;

// A file that read_record found missing: the one the next start creates.
bool is_missing(const LoadResult& read) {
    return read.outcome == LoadOutcome::failed && read.error->error == ENOENT;
}

// Writes one file's changes through the quit's save; true when it was
// written. Its save's reports, then its changes and their count go to
// standard error.
bool save_changes(const GameFile& file, const LoadResult& read,
                  const std::vector<const FieldChange*>& changes, ChangeRecorder& recorder) {
    FileSession session(file, read);
    // A file that is not there is created with the values given.
    if (is_missing(read)) session.mark_deleted(file);
    for (const FieldChange* change : changes)
        std::ranges::copy(change->bytes,
                          value_bytes(file.record, *change->field, change->entry).begin());
    session.save_pending(recorder);
    for (const std::string& line : session.report()) report("embsetup", line);
    if (!session.all_written()) return false;
    for (const FieldChange* change : changes) std::fprintf(stderr, "%s\n", change->line.c_str());
    std::fprintf(stderr, "%zu field%s changed in %s\n", changes.size(),
                 changes.size() == 1 ? "" : "s", read.name.c_str());
    return true;
}

// The import, with the input read by read_input (nothing when it could not
// be, which it has said). The files are read first, as the quit's load
// reads them at start-up: another program's writes from then on to the save
// are merged as at quit.
int import_with(const ImportRequest& request,
                const std::function<std::optional<std::string>()>& read_input) {
    const auto records = std::make_unique<Records>();
    // Read as --list reads them: a file that cannot be read fails the
    // import when the input gives its table; one that is not there is taken
    // as the next start would create it, and created with the values given.
    std::map<std::string, LoadResult> reads;
    for (const ListTable member : world_tables) {
        if (request.table != ListTable::world && member != request.table) continue;
        const GameFile file = table_of(member, *records).file;
        const LoadResult read = read_record(file);
        if (is_missing(read) && is_file_of(file, records->configuration))
            set_new_configuration_defaults(records->configuration);
        reads.emplace(file.name, read);
    }
    const std::optional<std::string> input = read_input();
    if (!input) return 1;
    const ImportPlan plan = plan_import(request, *input, *records);
    // A file that could not be read fails the import before any problem of
    // the input is told: its values were never compared.
    bool all_read = true;
    for (const char* name : plan.files) {
        const LoadResult& read = reads.at(name);
        if (read.outcome != LoadOutcome::failed || is_missing(read)) continue;
        report("embsetup", read.error->message());
        all_read = false;
    }
    if (!all_read) return 1;
    if (!plan.problems.empty()) {
        const std::size_t shown = std::min(plan.problems.size(), problems_shown);
        for (std::size_t i = 0; i < shown; ++i) report("embsetup", plan.problems[i]);
        if (plan.problems.size() > shown)
            report("embsetup", "and " + std::to_string(plan.problems.size() - shown) +
                                   " more problems in " + shown_given_name(request.file));
        return 1;
    }

    // The changes by file, in the order of the quit's save, as one change of
    // the history.
    ChangeRecorder recorder(
        "embsetup", std::string("import ") + name_of(list_tables, request.table) + " from " +
                        (request.file == "-" ? "standard input" : request.file));
    int status = 0;
    for (const GameFile& file : save_order(*records)) {
        std::vector<const FieldChange*> of_file;
        for (const FieldChange& change : plan.changes)
            if (std::strcmp(change.file, file.name) == 0) of_file.push_back(&change);
        if (of_file.empty()) continue;
        if (request.dry_run) {
            for (const FieldChange* change : of_file) std::printf("%s\n", change->line.c_str());
            continue;
        }
        if (!save_changes(file, reads.at(file.name), of_file, recorder)) status = 1;
    }
    return finish_change(recorder, status == 0);
}

// The whole of FILE, or of standard input for "-", unless it is larger than
// an input may be.
std::optional<std::string> read_whole_input(const std::string& name) {
    const bool from_stdin = name == "-";
    std::FILE* stream = from_stdin ? stdin : std::fopen(name.c_str(), "rb");
    if (!stream) {
        report("embsetup", given_name_message(name, std::strerror(errno)));
        return std::nullopt;
    }
    std::string input;
    // A file's room at once, so that the text is not moved as it grows.
    if (struct stat status{}; fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode))
        input.reserve(std::min(static_cast<std::size_t>(status.st_size), largest_input) + 1);
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        input.append(buffer, got);
        if (input.size() <= largest_input) continue;
        if (!from_stdin) std::fclose(stream);
        report("embsetup",
               given_name_message(name, "larger than " + std::to_string(largest_input >> 20) +
                                            " MiB, which is more than any table of "
                                            "the world"));
        return std::nullopt;
    }
    const bool failed = std::ferror(stream) != 0;
    const int error = errno;
    if (!from_stdin) std::fclose(stream);
    if (!failed) return input;
    report("embsetup", given_name_message(name, std::strerror(error)));
    return std::nullopt;
}

}  // namespace

int import_input(const ImportRequest& request, std::string_view input) {
    return import_with(request, [&] { return std::optional<std::string>(input); });
}

int run_import(const ImportRequest& request) {
    return import_with(request, [&] { return read_whole_input(request.file); });
}
