#include "commands/list.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "commands/regular_files.h"
#include "data/directory_lock.h"
#include "data/file_names.h"
#include "data/game_directory.h"
#include "data/records.h"
#include "data/store.h"
#include "tables/listing.h"
#include "tables/table.h"
#include "tables/world_check.h"

namespace {

// Reads a table's file; false, with the reason on standard error, when it
// cannot be read. A file that is not there is the one the next start
// creates (config.dat with its sample settings, any other of zero bytes),
// as a line on standard error says; so does a file shorter or longer than
// its layout, in the words of --check.
bool read_table(const Table& table, Records& records) {
    const LoadResult read = read_record(table.file);
    if (read.outcome != LoadOutcome::failed) {
        if (const std::optional<Finding> odd =
                file_size_finding(read.name, table.file.record.size(), read.file_size))
            report("embsetup", finding_line(*odd));
        return true;
    }
    if (read.error->error == ENOENT) {
        if (is_file_of(table.file, records.configuration))
            set_new_configuration_defaults(records.configuration);
        report("embsetup", read.error->message() + "; listed as the next start creates it");
        return true;
    }
    report("embsetup", read.error->message());
    return false;
}

}  // namespace

std::optional<std::string> listing_text(const ListRequest& request) {
    Records records{};
    if (!all_regular(request.table, records)) return std::nullopt;
    // Not while another of our tools writes a file in place.
    const DirectoryLock lock(LockMode::shared);
    if (lock.timed_out()) {
        report("embsetup", directory_locked_reason(lock.holder()));
        return std::nullopt;
    }
    // Every file is read before anything is printed.
    bool all_read = true;
    for (const ListTable member : world_tables)
        if (request.table == ListTable::world || member == request.table)
            all_read = read_table(table_of(member, records), records) && all_read;
    if (!all_read) return std::nullopt;
    return listing_of(request, records);
}

int print_listing(const ListRequest& request) {
    // Not one of the files is there: rather the wrong directory than a
    // listing of the world that the next start would create.
    if (holds_no_game_file()) {
        report("embsetup", shown_game_directory() + ": no game here (none of the seven files)");
        return no_game_status;
    }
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
