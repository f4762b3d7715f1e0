/*
 * Looks up each game file of the chosen table, or of all of them for world, and goes on after a
 * refusal, so that one run names every file refused for its type.
 */
#include "commands/regular_files.h"

#include <optional>

#include "data/file_names.h"
#include "data/store.h"
#include "tables/table.h"

bool all_regular(ListTable table, Records& records) {
    bool regular = true;
    for (const ListTable member : world_tables) {
        if (table != ListTable::world && member != table) continue;
        const FileLookup found = look_up_game_file(table_of(member, records).file.name);
        if (found.ambiguous) continue;
        if (const std::optional<StoreError> refused = irregular_file_error(found.name)) {
            report("embsetup", refused->message());
            regular = false;
        }
    }
    return regular;
}
