#include "tables/import_plan.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "data/field_value.h"
#include "data/out_of_range.h"
#include "data/text_field.h"
#include "tables/import_input.h"
#include "tables/json_rows.h"
#include "tables/value_lines.h"
#include "text/printable.h"

namespace {

// The text inside a cell that a CSV writer quoted: the outer double quotes
// taken off and each doubled one made single; nothing when the cell is not
// quoted so, or holds a quote that is not doubled.
std::optional<std::string> csv_unquoted(std::string_view cell) {
    if (cell.size() < 2 || !cell.starts_with('"') || !cell.ends_with('"')) return std::nullopt;
    cell = cell.substr(1, cell.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '"' && (i + 1 == cell.size() || cell[++i] != '"')) return std::nullopt;
        text += cell[i];
    }
    return text;
}

// Whether a cell is what --list prints for its field now: no change then. A
// number is compared as the JSON library compares numbers, a text with what
// its bytes show as; a tab-separated text that a CSV writer quoted is what
// it was quoted from.
bool as_listed(const Json& given, const FieldArray& field, std::span<const std::byte> now,
               bool tsv) {
    const auto shown_text_is = [&](std::string_view shown) {
        return shows_as(field_text({reinterpret_cast<const char*>(now.data()), now.size()}), shown);
    };
    if (field.kind != FieldKind::text) {
        const Json listed = field.kind == FieldKind::int16 ? Json(number_in<std::int16_t>(now))
                                                           : Json(number_in<std::uint32_t>(now));
        if (!tsv) return given == listed;
        return given.get_ref<const std::string&>() == std::to_string(listed.get<long long>());
    }
    if (!given.is_string()) return false;
    const std::string& text = given.get_ref<const std::string&>();
    if (shown_text_is(text)) return true;
    if (!tsv) return false;
    const std::optional<std::string> unquoted = csv_unquoted(text);
    return unquoted && shown_text_is(*unquoted);
}

// Whether new bytes empty the name of a player who has one: the player
// editor's delete.
bool deletes_player(const Table& table, const FieldArray& field, std::span<const std::byte> now,
                    std::span<const std::byte> bytes) {
    return std::string_view(table.name) == name_of(list_tables, ListTable::players) &&
           std::string_view(field.name) == "player" && now[0] != std::byte{0} &&
           bytes[0] == std::byte{0};
}

// Puts a given number into a value's bytes, as the field's kind stores it;
// the reason when it is no number or does not fit.
std::optional<std::string> put_number(const FieldArray& field, const Json& given, bool tsv,
                                      std::span<std::byte> bytes) {
    const GivenNumber number = given_number(given, tsv);
    if (!number.is_number) return no_number_reason(given, tsv);
    if (number.too_large || number.value < field.lowest() || number.value > field.highest())
        return out_of_range(number.too_large ? tsv_cell(given) : std::to_string(number.value),
                            field);
    if (field.kind == FieldKind::int16)
        store_number(bytes, static_cast<std::int16_t>(number.value));
    else
        store_number(bytes, static_cast<std::uint32_t>(number.value));
    return std::nullopt;
}

// Puts a given text into a value's bytes as the text entry stores it: at
// most the room's characters (one byte each) and a zero byte, the bytes
// behind it kept.
std::optional<std::string> put_text(const FieldArray& field, const Json& given,
                                    std::span<std::byte> bytes) {
    if (!given.is_string()) return "not a string";
    const StoredText text = stored_text(given.get_ref<const std::string&>());
    if (!text.problem.empty()) return text.problem;
    if (text.bytes.size() > field.room())
        return std::to_string(text.bytes.size()) + " characters, more than its room of " +
               std::to_string(field.room());
    set_field_text({reinterpret_cast<char*>(bytes.data()), bytes.size()}, text.bytes);
    return std::nullopt;
}

// Every cell that differs from the listing, checked: the changes, or the
// problems.
void check_cells(const ParsedInput& parsed, bool allow_delete, std::vector<FieldChange>& changes,
                 std::vector<InputProblem>& problems) {
    // A field of one value given on several rows: the bytes the first
    // stores, and where it is, so that 5 and 05 are the same value.
    std::map<const FieldArray*, std::pair<std::vector<std::byte>, std::string>> whole_file;
    for (const TableInput& given : parsed.tables) {
        const Table& table = given.table;
        for (const InputRow& row : given.rows) {
            for (const InputCell& input : row.cells) {
                const FieldArray& field = *input.field;
                const auto problem = [&](const std::string& reason) {
                    problems.push_back({row.order, row.where + ": " + field.name + ": " + reason});
                };
                const std::span<const std::byte> now =
                    value_bytes(table.file.record, field, row.entry);
                const bool unchanged = as_listed(input.value, field, now, parsed.tsv);
                // A field of one value is compared over its rows below.
                if (unchanged && field.count != 1) continue;
                std::vector<std::byte> bytes(now.begin(), now.end());
                if (!unchanged) {
                    const std::optional<std::string> reason =
                        field.kind == FieldKind::text
                            ? put_text(field, input.value, bytes)
                            : put_number(field, input.value, parsed.tsv, bytes);
                    if (reason) {
                        problem(*reason);
                        continue;
                    }
                }
                if (field.count == 1) {
                    const auto [first, added] =
                        whole_file.emplace(&field, std::pair(bytes, row.where));
                    if (!added) {
                        if (first->second.first != bytes)
                            problem("differs from the value given at " + first->second.second);
                        continue;
                    }
                }
                if (std::ranges::equal(bytes, now)) continue;
                if (!allow_delete && deletes_player(table, field, now, bytes)) {
                    // The JSON row's place names its slot already.
                    problems.push_back(
                        {row.order,
                         (parsed.tsv ? row.where + ": " + row.key : row.where) +
                             ": would delete the player \"" +
                             printable(shown_text(field_text(
                                 {reinterpret_cast<const char*>(now.data()), now.size()}))) +
                             "\" (an empty name); --allow-delete allows it"});
                    continue;
                }
                std::string line = change_line(table.file.name, row.entry, field.name, now, bytes);
                changes.push_back(
                    {table.file.name, row.entry, &field, std::move(bytes), std::move(line)});
            }
        }
    }
}

}  // namespace

ImportPlan plan_import(const ImportRequest& request, std::string_view input, Records& records) {
    ParsedInput parsed = parse_import(request, input, records);
    ImportPlan plan;
    check_cells(parsed, request.allow_delete, plan.changes, parsed.problems);
    std::ranges::stable_sort(parsed.problems, {}, &InputProblem::order);
    for (const TableInput& given : parsed.tables) plan.files.push_back(given.table.file.name);
    for (InputProblem& problem : parsed.problems)
        plan.problems.push_back(std::move(problem.message));
    return plan;
}
