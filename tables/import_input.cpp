#include "tables/import_input.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "command_line/given_names.h"
#include "text/utf8.h"

namespace {

bool all_digits(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_key_column(const std::vector<KeyColumn>& keys, std::string_view name) {
    return std::ranges::any_of(keys, [&](const KeyColumn& key) { return name == key.name; });
}

// "slot 3", "level 3 monster 2"; empty for the options.
std::string key_text(const std::vector<KeyColumn>& keys, const std::vector<std::size_t>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += (i ? " " : "") + std::string(keys[i].name) + " " + std::to_string(numbers[i]);
    return text;
}

// Checks one key value; the number, or a problem's reason.
std::optional<std::size_t> key_number(const KeyColumn& key, const Json& value, bool tsv,
                                      std::string& reason) {
    const GivenNumber number = given_number(value, tsv);
    if (!number.is_number) {
        reason = no_number_reason(value, tsv);
        return std::nullopt;
    }
    const long long last = static_cast<long long>(key.first + key.count - 1);
    if (number.too_large || number.value < static_cast<long long>(key.first) ||
        number.value > last) {
        reason = "no " + std::string(key.name) + " " +
                 (number.too_large ? tsv_cell(value) : std::to_string(number.value)) + " (" +
                 std::to_string(key.first) + " to " + std::to_string(last) + ")";
        return std::nullopt;
    }
    return static_cast<std::size_t>(number.value);
}

// The rows given so far, by entry, and where: a second row of an entry, or
// a second row of the options, is a problem.
class KeysSeen {
  public:
    explicit KeysSeen(const Table& table) : table_(table) {}
    std::optional<std::string> repeated(std::size_t entry, const std::string& where,
                                        const std::string& key) {
        if (table_.numbering == Numbering::none && !seen_.empty())
            return std::string(table_.name) + " has one row";
        const auto [at, added] = seen_.emplace(entry, where);
        if (added) return std::nullopt;
        return key + " is given twice, first at " + at->second;
    }

  private:
    const Table& table_;
    std::map<std::size_t, std::string> seen_;
};

// ------------------------------------------------------------------- TSV

std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = line.find(separator);
        parts.push_back(line.substr(0, at));
        if (at == std::string_view::npos) return parts;
        line.remove_prefix(at + 1);
    }
}

void parse_tsv(const ImportRequest& request, std::string_view input, ParsedInput& parsed,
               Records& records) {
    TableInput& given =
        parsed.tables.emplace_back(TableInput{table_of(request.table, records), {}});
    const Table& table = given.table;
    const std::vector<KeyColumn> keys = key_columns(table);
    const std::string file = shown_given_name(request.file);
    const auto problem = [&](std::size_t line, const std::string& message) {
        parsed.problems.push_back({line, file + ":" + std::to_string(line) + ": " + message});
    };

    // A spreadsheet may begin its UTF-8 text with a byte order mark.
    if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
    std::vector<std::string_view> lines = split(input, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the last line's end
    for (std::string_view& line : lines)
        if (line.ends_with('\r')) line.remove_suffix(1);
    if (lines.empty()) {
        problem(1, "no header line");
        return;
    }
    const std::vector<std::string_view> header = split(lines[0], '\t');
    // Empty lines at the end, as an editor or a spreadsheet may leave them,
    // are no rows; in a table of one column an empty line is a row, its one
    // cell empty.
    while (header.size() > 1 && lines.size() > 1 && lines.back().empty()) lines.pop_back();
    // A last column with no name and every cell under it empty, as a tab at
    // the end of every line makes it, is passed over.
    const bool blank_last_column =
        header.size() > 1 && header.back().empty() &&
        std::all_of(lines.begin() + 1, lines.end(), [&](std::string_view line) {
            const std::vector<std::string_view> cells = split(line, '\t');
            return cells.size() == header.size() && cells.back().empty();
        });

    // The header: each column a key or a field, once. A column that is
    // neither, or given again, is reported and its cells are passed over,
    // so that the rows' problems are found too.
    struct Column {
        const FieldArray* field;  // null for a key column or one passed over
        std::string_view name;
    };
    std::vector<Column> columns;
    if (!is_utf8(lines[0])) {
        problem(1, "not UTF-8");
        return;
    }
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view name = header[i];
        const FieldArray* field = find_field(table.file.fields, name);
        const std::string shown = printable(name);
        if (name.empty()) {
            if (!(blank_last_column && i + 1 == header.size()))
                problem(1, "column " + std::to_string(i + 1) + ": no name");
        } else if (!field && !is_key_column(keys, name)) {
            problem(1, shown + ": unknown column");
        } else if (!names.insert(name).second) {
            problem(1, shown + ": column given twice");
            field = nullptr;
        }
        columns.push_back({field, name});
    }
    bool keyed_rows = true;
    for (const KeyColumn& key : keys) {
        if (names.contains(key.name)) continue;
        problem(1, std::string(key.name) + ": key column missing");
        keyed_rows = false;
    }
    if (!keyed_rows) return;

    KeysSeen seen(table);
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const std::size_t line = index + 1;
        const std::vector<std::string_view> cells = split(lines[index], '\t');
        if (!is_utf8(lines[index])) {
            problem(line, "not UTF-8");
            continue;
        }
        if (cells.size() != columns.size()) {
            problem(line, std::to_string(cells.size()) + " cells where the header has " +
                              std::to_string(columns.size()));
            continue;
        }
        InputRow row{file + ":" + std::to_string(line), "", line, 0, {}};
        std::vector<std::size_t> numbers;
        bool keyed = true;
        for (const KeyColumn& key : keys) {
            const auto column =
                std::ranges::find_if(columns, [&](const Column& c) { return c.name == key.name; });
            const Json value = std::string(cells[column - columns.begin()]);
            std::string reason;
            if (const auto number = key_number(key, value, true, reason))
                numbers.push_back(*number);
            else {
                problem(line, std::string(key.name) + ": " + reason);
                keyed = false;
            }
        }
        if (!keyed) continue;
        row.entry = entry_of(table, numbers);
        row.key = key_text(keys, numbers);
        if (const auto repeated = seen.repeated(row.entry, row.where, row.key)) {
            problem(line, *repeated);
            continue;
        }
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].field) row.cells.push_back({columns[i].field, std::string(cells[i])});
        given.rows.push_back(std::move(row));
    }
}

// ------------------------------------------------------------------ JSON

// The members given twice in the objects of a document, by the objects'
// places in the document (each object counted where it begins).
using RepeatedMembers = std::map<std::size_t, std::vector<std::string>>;

// How deep a document may nest: the world is three levels (its tables,
// their rows, the rows' cells). A value nested far deeper is no table's, and
// taking it apart would only cost stack.
constexpr int max_json_depth = 32;
struct NestedTooDeep {};

Json parse_json_document(std::string_view input, RepeatedMembers& repeated) {
    std::vector<std::set<std::string>> open_objects;
    std::vector<std::size_t> open_indexes;
    std::size_t objects = 0;
    const Json::parser_callback_t note_members = [&](int depth, Json::parse_event_t event,
                                                     Json& parsed) {
        if (depth > max_json_depth) throw NestedTooDeep{};
        switch (event) {
            case Json::parse_event_t::object_start:
                open_objects.emplace_back();
                open_indexes.push_back(objects++);
                break;
            case Json::parse_event_t::object_end:
                open_objects.pop_back();
                open_indexes.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!open_objects.back().insert(parsed.get<std::string>()).second)
                    repeated[open_indexes.back()].push_back(parsed.get<std::string>());
                break;
            default:
                break;
        }
        return true;
    };
    return Json::parse(input.begin(), input.end(), note_members);
}

// The number of objects in a value, itself included: how far the count of
// objects goes on after it. Without recursion, for a document of any depth.
std::size_t objects_in(const Json& value) {
    std::size_t count = 0;
    std::vector<const Json*> pending{&value};
    while (!pending.empty()) {
        const Json* next = pending.back();
        pending.pop_back();
        if (next->is_object()) ++count;
        if (next->is_structured())
            for (const Json& member : *next) pending.push_back(&member);
    }
    return count;
}

// The rows of one table's array; prefix is "FILE: " or "FILE: TABLE: ";
// object is the place of the array's first object in the document.
void take_json_rows(TableInput& given, const Json& rows, const std::string& prefix,
                    std::size_t order_base, std::size_t object, const RepeatedMembers& repeated,
                    ParsedInput& parsed) {
    const Table& table = given.table;
    const std::vector<KeyColumn> keys = key_columns(table);
    const auto problem = [&](std::size_t order, const std::string& message) {
        parsed.problems.push_back({order, prefix + message});
    };
    if (!rows.is_array()) {
        problem(order_base, "not an array of rows");
        return;
    }
    KeysSeen seen(table);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Json& value = rows[index];
        const std::size_t order = order_base + index;
        const std::size_t at_object = object;
        object += objects_in(value);
        std::string where = "row " + std::to_string(index);
        if (!value.is_object()) {
            problem(order, where + ": not an object");
            continue;
        }
        std::vector<std::size_t> numbers;
        bool keyed = true;
        for (const KeyColumn& key : keys) {
            std::string reason = "key missing";
            const auto found = value.find(key.name);
            if (found != value.end()) {
                if (const auto number = key_number(key, *found, false, reason)) {
                    numbers.push_back(*number);
                    continue;
                }
            }
            problem(order, where + ": " + key.name + ": " + reason);
            keyed = false;
        }
        if (!keyed) continue;
        const std::string key = key_text(keys, numbers);
        if (!keys.empty()) where += " (" + key + ")";
        InputRow row{prefix + where, key, order, entry_of(table, numbers), {}};
        if (const auto twice = repeated.find(at_object); twice != repeated.end())
            for (const std::string& name : twice->second)
                problem(order, where + ": " + printable(name) + ": given twice");
        if (const auto again = seen.repeated(row.entry, row.where, key)) {
            problem(order, where + ": " + *again);
            continue;
        }
        for (const auto& member : value.items()) {
            if (is_key_column(keys, member.key())) continue;
            if (const FieldArray* field = find_field(table.file.fields, member.key()))
                row.cells.push_back({field, member.value()});
            else
                problem(order, where + ": " + printable(member.key()) + ": unknown column");
        }
        given.rows.push_back(std::move(row));
    }
}

void parse_json(const ImportRequest& request, std::string_view input, ParsedInput& parsed,
                Records& records) {
    const std::string prefix = shown_given_name(request.file) + ": ";
    RepeatedMembers repeated;
    Json document;
    try {
        document = parse_json_document(input, repeated);
    } catch (const Json::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ...",
        // or a number too large for any type ("out_of_range.406").
        std::string reason = error.what();
        if (const std::size_t end = reason.find("] "); end != std::string::npos)
            reason.erase(0, end + 2);
        parsed.problems.push_back({0, prefix + printable(reason)});
        return;
    } catch (const NestedTooDeep&) {
        parsed.problems.push_back(
            {0, prefix + "nested deeper than " + std::to_string(max_json_depth) + " levels"});
        return;
    }
    if (request.table != ListTable::world) {
        TableInput& given =
            parsed.tables.emplace_back(TableInput{table_of(request.table, records), {}});
        take_json_rows(given, document, prefix, 0, 0, repeated, parsed);
        return;
    }
    if (!document.is_object()) {
        parsed.problems.push_back({0, prefix + "not an object of tables"});
        return;
    }
    std::size_t object = 1;  // the world's own object comes first
    std::size_t order_base = 0;
    for (const auto& member : document.items()) {
        const std::size_t at_object = object;
        object += objects_in(member.value());
        order_base += 1'000'000;
        const auto named = std::ranges::find_if(
            world_tables, [&](ListTable t) { return member.key() == name_of(list_tables, t); });
        if (named == std::end(world_tables)) {
            parsed.problems.push_back(
                {order_base, prefix + printable(member.key()) + ": unknown table"});
            continue;
        }
        TableInput& given = parsed.tables.emplace_back(TableInput{table_of(*named, records), {}});
        take_json_rows(given, member.value(), prefix + member.key() + ": ", order_base, at_object,
                       repeated, parsed);
    }
    if (const auto twice = repeated.find(0); twice != repeated.end())
        for (const std::string& name : twice->second)
            parsed.problems.push_back({0, prefix + printable(name) + ": given twice"});
}

}  // namespace

GivenNumber given_number(const Json& value, bool tsv) {
    GivenNumber number;
    if (!tsv) {
        if (value.is_number_unsigned()) {
            const auto given = value.get<unsigned long long>();
            number.is_number = true;
            number.too_large = given > std::numeric_limits<std::uint32_t>::max();
            number.value = number.too_large ? 0 : static_cast<long long>(given);
        } else if (value.is_number_integer()) {
            number.is_number = true;
            number.value = value.get<long long>();
        }
        return number;
    }
    std::string_view digits = value.get_ref<const std::string&>();
    const bool negative = digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    if (digits.empty() || !all_digits(digits)) return number;
    number.is_number = true;
    // Past ten digits (leading zeros aside) no field holds the number.
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 10) {
        number.too_large = true;
        return number;
    }
    for (const char c : digits) number.value = number.value * 10 + (c - '0');
    if (negative) number.value = -number.value;
    return number;
}

const char* no_number_reason(const Json& value, bool tsv) {
    if (!tsv) return "not an integer";
    std::string_view text = value.get_ref<const std::string&>();
    if (text.starts_with('-')) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const bool fraction = point != std::string_view::npos && text.size() > 1 &&
                          all_digits(text.substr(0, point)) && all_digits(text.substr(point + 1));
    return fraction ? "not an integer" : "not a number";
}

ParsedInput parse_import(const ImportRequest& request, std::string_view input, Records& records) {
    ParsedInput parsed;
    parsed.tsv = request.format == ListFormat::tsv && request.table != ListTable::world;
    if (parsed.tsv)
        parse_tsv(request, input, parsed, records);
    else
        parse_json(request, input, parsed, records);
    return parsed;
}
