#include "tables/listing.h"

#include "tables/json_rows.h"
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

}  // namespace

std::string listing_of(const ListRequest& request, Records& records) {
    Json document;
    if (request.table == ListTable::world) {
        document = Json::object();
        for (const ListTable member : world_tables) {
            const Table table = table_of(member, records);
            document[table.name] = rows_of(table);
        }
    } else {
        document = rows_of(table_of(request.table, records));
    }
    if (request.format == ListFormat::json) return document.dump(2) + "\n";
    return tsv_text(document);
}
