/*
 * Turns a table of named columns into the text of a listing, either a JSON array with an object
 * for each row or lines of tab-separated values under a header.
 */
#include "tables/rows_text.h"

#include "tables/json_rows.h"

std::string rows_text(const RowsOfColumns& table, ListFormat format) {
    if (format == ListFormat::json) {
        Json rows = Json::array();
        for (const std::vector<RowCell>& cells : table.rows) {
            Json& row = rows.emplace_back(Json::object());
            // One index serves cells and columns alike, so a row must not hold more cells than the
            // table has columns.
            for (std::size_t i = 0; i < cells.size(); ++i)
                std::visit([&](const auto& value) { row[table.columns[i]] = value; }, cells[i]);
        }
        // A text that is not UTF-8 shows its bad bytes as U+FFFD.
        return rows.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    }
    std::string text;
    // The tab goes before every name but the first, so the last one is followed by the line break
    // alone.
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        text += (i ? "\t" : "") + table.columns[i];
    text += "\n";
    for (const std::vector<RowCell>& cells : table.rows) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) text += "\t";
            if (const auto* number = std::get_if<long long>(&cells[i]))
                text += std::to_string(*number);
            else
                text += std::get<std::string>(cells[i]);
        }
        text += "\n";
    }
    return text;
}
