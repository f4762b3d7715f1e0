#include "commands/check.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.h"
#include "commands/regular_files.h"
#include "data/directory_lock.h"
#include "data/records.h"
#include "data/store.h"
#include "tables/table.h"
#include "tables/world_check.h"

namespace {

// Reads a table's file into its record and adds a finding where its size
// is not the layout's. A missing file is one finding, and the record is
// then what the next start creates (config.dat's sample settings, zero
// bytes for any other). False, with the reason on standard error, when the
// file cannot be read.
bool read_checked(const Table& table, Records& records, std::vector<Finding>& found) {
    const LoadResult read = read_record(table.file);
    std::optional<std::uintmax_t> size;
    if (read.outcome == LoadOutcome::failed) {
        if (read.error->error != ENOENT) {
            report("embsetup", read.error->message());
            return false;
        }
        if (is_file_of(table.file, records.configuration))
            set_new_configuration_defaults(records.configuration);
    } else {
        size = read.file_size;
    }
    const std::string name = read.name.empty() ? table.file.name : read.name;
    if (std::optional<Finding> finding = file_size_finding(name, table.file.record.size(), size))
        found.push_back(std::move(*finding));
    return true;
}

}  // namespace

int run_check() {
    Records records{};
    if (!all_regular(ListTable::world, records)) return 1;
    // Not while another of our tools writes a file in place.
    const DirectoryLock lock(LockMode::shared);
    if (lock.timed_out()) {
        report("embsetup", directory_locked_reason(lock.holder()));
        return 1;
    }
    std::vector<Finding> found;
    bool all_read = true;
    for (const ListTable member : world_tables)
        all_read = read_checked(table_of(member, records), records, found) && all_read;
    if (!all_read) return 1;
    for (Finding& finding : record_findings(records)) found.push_back(std::move(finding));
    for (const Finding& finding : found) std::printf("%s\n", finding_line(finding).c_str());
    return found.empty() ? 0 : 1;
}
