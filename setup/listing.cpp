#include "setup/listing.h"

#include <cstdio>
#include <string>

#include "data/records.h"
#include "data/store.h"
#include "setup/table.h"

namespace {

// A header row of the names, then a row of values for each entry.
void print_tsv(const Json& rows) {
    const char* separator = "";
    for (const auto& item : rows.front().items()) {
        std::printf("%s%s", separator, item.key().c_str());
        separator = "\t";
    }
    std::printf("\n");
    for (const Json& row : rows) {
        separator = "";
        for (const Json& value : row) {
            std::printf("%s%s", separator, tsv_cell(value).c_str());
            separator = "\t";
        }
        std::printf("\n");
    }
}

// Reads a table's file; false, with the reason on standard error, when it
// cannot be read.
bool read_table(const Table& table) {
    const LoadResult read = read_record(table.file);
    if (read.outcome != LoadOutcome::failed) return true;
    std::fprintf(stderr, "embsetup: %s\n", read.error->message().c_str());
    return false;
}

}  // namespace

int print_listing(const ListRequest& request) {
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
        if (!all_read) return 1;
    } else {
        const Table table = table_of(request.table, records);
        if (!read_table(table)) return 1;
        document = rows_of(table);
    }
    if (request.format == ListFormat::json) {
        std::fputs(document.dump(2).c_str(), stdout);
        std::fputc('\n', stdout);
    } else {
        print_tsv(document);
    }
    return 0;
}
