#include "commands/list.h"

#include <cstdio>
#include <string>

#include "data/directory_lock.h"
#include "data/records.h"
#include "data/store.h"
#include "tables/table.h"

namespace {

// A header row of the names, then a row of values for each entry.
std::string tsv_text(const Json& rows) {
    std::string text;
    const char* separator = "";
    for (const auto& item : rows.front().items()) {
        text += separator + item.key();
        separator = "\t";
    }
    text += "\n";
    for (const Json& row : rows) {
        separator = "";
        for (const Json& value : row) {
            text += separator + tsv_cell(value);
            separator = "\t";
        }
        text += "\n";
    }
    return text;
}

// Reads a table's file; false, with the reason on standard error, when it
// cannot be read.
bool read_table(const Table& table) {
    const LoadResult read = read_record(table.file);
    if (read.outcome != LoadOutcome::failed) return true;
    report("embsetup", read.error->message());
    return false;
}

}  // namespace

std::optional<std::string> listing_text(const ListRequest& request) {
    // Not while another of our tools writes a file in place.
    const DirectoryLock lock(LockMode::shared);
    if (lock.timed_out()) {
        report("embsetup", directory_locked_reason);
        return std::nullopt;
    }
    Records records{};
    Json document;
    if (request.table == ListTable::world) {
        // Every file is read before anything is printed.
        document = Json::object();
        bool all_read = true;
        for (const ListTable member : world_tables) {
            const Table table = table_of(member, records);
            if (!read_table(table)) {
                all_read = false;
                continue;
            }
            document[table.name] = rows_of(table);
        }
        if (!all_read) return std::nullopt;
    } else {
        const Table table = table_of(request.table, records);
        if (!read_table(table)) return std::nullopt;
        document = rows_of(table);
    }
    if (request.format == ListFormat::json) return document.dump(2) + "\n";
    return tsv_text(document);
}

int print_listing(const ListRequest& request) {
    const std::optional<std::string> text = listing_text(request);
    if (!text) return 1;
    // Line by line through the stream's buffer: a write that fails leaves
    // its line there, so the close at the end tries it again and tells why.
    for (std::size_t at = 0; at < text->size();) {
        const std::size_t end = text->find('\n', at) + 1;
        std::fwrite(text->data() + at, 1, end - at, stdout);
        at = end;
    }
    return 0;
}
