/*
 * Answers --history in one of three ways: run_history prunes, lists the records or shows one, with
 * prune tested first, so a record number beside it plays no part. The listing goes through
 * rows_text as a table, while detail joins plain lines from file_line and value_line, so
 * request.format shapes only the listing. Both texts are built whole before they are printed, and
 * a HistoryError on the way ends in one line on standard error and status 1.
 */
#include "commands/history.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history.h"
#include "tables/rows_text.h"
#include "tables/table.h"
#include "tables/value_lines.h"

namespace {

// A record's time in the local time zone: "2027-01-02 08:50:12".
std::string local_time(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    // The form takes 19 characters with a four-digit year, so it fits here with its closing null.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Who made a record: "alice", or "alice (as root)" through sudo. The names
// come from the environment and the password database: shown printable.
std::string who(const RecordSummary& record) {
    if (record.sudo_user.empty()) return printable(record.user);
    return printable(record.sudo_user) + " (as " + printable(record.user) + ")";
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    // The comma goes before each name but the first: "a" and "b" give "a,b", and no names give an
    // empty text.
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + printable(name);
    return text;
}

std::string listing(const History* history, ListFormat format) {
    RowsOfColumns table{
        {"record", "time", "who", "program", "action", "files", "fields", "applied"}, {}};
    // A null history leaves the column names without rows: an empty listing, not an error.
    if (history) {
        for (const RecordSummary& record : history->records())
            table.rows.push_back({record.number, local_time(record.time), who(record),
                                  printable(record.program), printable(record.action),
                                  joined(record.files), static_cast<long long>(record.fields),
                                  std::string(record.applied ? "yes" : "no")});
    }
    return rows_text(table, format);
}

// A file of the record: "users.dat: changed", "message.7: deleted (120 bytes)".
std::string file_line(const RecordedFile& file) {
    std::string line = printable(file.name) + ": ";
    // Deletion is tested first, so a file with neither digest reads as deleted; only a file with
    // an after_digest and no before_digest reads as created.
    if (!file.after_digest)
        line += "deleted (" + std::to_string(file.before_size) + " bytes)";
    else if (!file.before_digest)
        line += "created";
    else
        line += "changed";
    if (!file.applied) line += ", not applied";
    return line;
}

std::string value_line(const ValueChange& change) {
    const std::string line =
        change_line(change.file, change.entry, change.field, change.old_bytes, change.new_bytes);
    switch (change.kind) {
        case ChangeKind::written:
            return line;
        case ChangeKind::overwritten:
            return line + " (over another program's change)";
        case ChangeKind::theirs:
            return line + " (by another program, kept)";
    }
    // Reached only by a kind that the switch does not name; the line then goes out without a
    // remark.
    return line;
}

std::string detail(const RecordDetail& record) {
    const RecordSummary& summary = record.summary;
    std::string text = "record " + std::to_string(summary.number) + ": " +
                       local_time(summary.time) + ", " + who(summary) + ", " +
                       printable(summary.program) + " " + printable(summary.action) +
                       (summary.applied ? "" : " (not applied)") + "\n";
    for (const RecordedFile& file : record.files) text += file_line(file) + "\n";
    for (const ValueChange& change : record.changes) text += value_line(change) + "\n";
    return text;
}

}  // namespace

int run_history(const HistoryRequest& request) {
    try {
        if (request.prune) {
            const std::unique_ptr<History> history = History::open();
            const std::size_t pruned = history->prune(prune_limits());
            std::printf("%zu record%s pruned\n", pruned, pruned == 1 ? "" : "s");
            return 0;
        }
        const std::unique_ptr<History> history = History::open_existing();
        if (!request.record) {
            const std::string text = listing(history.get(), request.format);
            // Names and values in the text may hold a %, which printf would take for a conversion;
            // fputs prints it as it is.
            std::fputs(text.c_str(), stdout);
            return 0;
        }
        // Without a history the lookup is skipped, so --history 7 then ends as it does for a
        // number that is not there: "no record 7 in the history" and status 1.
        const std::optional<RecordDetail> record =
            history ? history->record(*request.record) : std::nullopt;
        if (!record) {
            report("embsetup", "no record " + std::to_string(*request.record) + " in the history");
            return 1;
        }
        std::fputs(detail(*record).c_str(), stdout);
        return 0;
    } catch (const HistoryError& error) {
        report("embsetup", error.what());
        return 1;
    }
}
