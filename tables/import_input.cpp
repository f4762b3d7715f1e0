#include "tables/import_input.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "command_line/given_names.h"
#include "tables/quick_json.h"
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
    explicit KeysSeen(const Table& table)
        : name_(table.name), numbering_(table.numbering), first_at_(table.entries) {}
    std::optional<std::string> repeated(std::size_t entry, const std::string& where,
                                        const std::string& key) {
        if (numbering_ == Numbering::none && any_) return std::string(name_) + " has one row";
        any_ = true;
        std::string& first = first_at_[entry];
        if (first.empty()) {
            first = where;
            return std::nullopt;
        }
        return key + " is given twice, first at " + first;
    }

  private:
    const char* name_;
    Numbering numbering_;
    bool any_ = false;
    std::vector<std::string> first_at_;  // by entry, where its row was given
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

// How deep a document may nest: the world is three levels (its tables,
// their rows, the rows' cells). A value nested far deeper is no table's, and
// taking it apart would only cost stack.
constexpr int max_json_depth = 32;

// The place in fields of the field named name, trying first the place
// after the last one found, as a listing orders them; fields.size() when
// none has the name.
std::size_t field_place(std::span<const FieldArray> fields, std::string_view name,
                        std::size_t& next) {
    if (next < fields.size() && fields[next].name == name) return next++;
    next = place_of(fields, name);
    return next < fields.size() ? next++ : next;
}

// Takes a document apart as the parser reads it, with no document built: a
// row's members are kept until its object ends, then checked and made an
// input row. The messages and their order are those of reading the whole
// document first: a member given twice keeps its first place and its last
// value, a table given twice its first place and its last rows.
class JsonRowsReader {
  public:
    JsonRowsReader(const ImportRequest& request, ParsedInput& parsed, Records& records)
        : request_(request),
          parsed_(parsed),
          records_(records),
          prefix_(shown_given_name(request.file) + ": ") {
        parsed_.tables.reserve(std::size(world_tables));
        tables_.reserve(std::size(world_tables));
        if (request_.table != ListTable::world) add_table(request_.table, prefix_, 0);
    }

    // Why the document is refused as a whole, when it is.
    const std::optional<std::string>& failure() const { return failure_; }

    // Tells the world's members given twice, after the whole document.
    void finish() {
        for (const std::string& name : repeated_tables_)
            parsed_.problems.push_back({0, prefix_ + printable(name) + ": given twice"});
    }

    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(std::int64_t value) { return scalar(value); }
    bool number_unsigned(std::uint64_t value) { return scalar(value); }
    bool number_float(double value, const std::string&) { return scalar(value); }
    bool string(std::string& value) { return scalar(std::move(value)); }
    bool binary(Json::binary_t& value) { return scalar(Json::binary(value)); }
    bool start_object(std::size_t) { return start(true); }
    bool start_array(std::size_t) { return start(false); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }

    bool key(std::string& name) { return key(std::string_view(name)); }
    bool key(std::string_view name) {
        if (too_deep()) return false;
        if (open_.back() == Role::world) start_world_member(name);
        if (open_.back() == Role::row) start_row_member(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ...",
        // or a number too large for any type ("out_of_range.406").
        std::string reason = error.what();
        if (const std::size_t end = reason.find("] "); end != std::string::npos)
            reason.erase(0, end + 2);
        failure_ = printable(reason);
        return false;
    }

  private:
    // What an open array or object is to the tables.
    enum class Role { world, rows, row, other };

    // A table's rows as they come, the table given by its place in the
    // parsed tables.
    struct TableRows {
        std::size_t input;
        std::string prefix;  // "FILE: " or "FILE: TABLE: "
        std::size_t order_base;
        std::vector<KeyColumn> keys;
        KeysSeen seen;
        std::size_t next_row = 0;
    };

    static constexpr std::size_t no_table = SIZE_MAX;
    static constexpr std::size_t no_member = SIZE_MAX;

    void add_table(ListTable member, std::string prefix, std::size_t order_base) {
        const std::size_t input = parsed_.tables.size();
        const TableInput& given =
            parsed_.tables.emplace_back(TableInput{table_of(member, records_), {}});
        tables_.push_back({input, std::move(prefix), order_base, key_columns(given.table),
                           KeysSeen(given.table)});
        table_ = &tables_.back();
    }

    bool too_deep() {
        return open_.size() > static_cast<std::size_t>(max_json_depth) && refuse_depth();
    }
    bool refuse_depth() {
        failure_ = "nested deeper than " + std::to_string(max_json_depth) + " levels";
        return true;
    }

    void problem(std::size_t order, const std::string& message) {
        parsed_.problems.push_back({order, table_->prefix + message});
    }

    // The role of a value that begins now, in what holds it; telling what
    // is not where it should be.
    Role role_of(bool is_object, bool is_array) {
        const bool world = request_.table == ListTable::world;
        if (open_.empty()) {
            if (world && is_object) return Role::world;
            if (!world && is_array) return Role::rows;
            if (world)
                parsed_.problems.push_back({0, prefix_ + "not an object of tables"});
            else
                problem(0, "not an array of rows");
            return Role::other;
        }
        switch (open_.back()) {
            case Role::world:
                if (!table_) return Role::other;  // an unknown table
                if (is_array) return Role::rows;
                problem(table_->order_base, "not an array of rows");
                return Role::other;
            case Role::rows: {
                const std::size_t index = table_->next_row++;
                if (is_object) {
                    start_row(index);
                    return Role::row;
                }
                problem(table_->order_base + index,
                        "row " + std::to_string(index) + ": not an object");
                return Role::other;
            }
            case Role::row:
                if (value_) *value_ = is_object ? Json::object() : Json::array();
                return Role::other;
            case Role::other:
                break;
        }
        return Role::other;
    }

    bool start(bool is_object) {
        if (too_deep()) return false;
        open_.push_back(role_of(is_object, !is_object));
        return true;
    }

    bool end() {
        const Role ended = open_.back();
        open_.pop_back();
        if (ended == Role::row) take_row();
        return true;
    }

    bool scalar(Json value) {
        if (too_deep()) return false;
        if (open_.empty() || open_.back() != Role::row)
            role_of(false, false);
        else if (value_)
            *value_ = std::move(value);
        return true;
    }

    // A member of the world: the table of its name, read from the rows
    // under it on; a table given before gives up what it had.
    void start_world_member(std::string_view name) {
        table_ = nullptr;
        const auto [seen, first] = world_members_.emplace(name, no_table);
        if (!first) {
            repeated_tables_.emplace_back(name);
            if (seen->second == no_table) return;  // an unknown table, told once
            table_ = &tables_[seen->second];
            const std::size_t base = table_->order_base;
            std::erase_if(parsed_.problems, [&](const InputProblem& p) {
                return p.order >= base && p.order < base + 1'000'000;
            });
            parsed_.tables[table_->input].rows.clear();
            table_->seen = KeysSeen(parsed_.tables[table_->input].table);
            table_->next_row = 0;
            return;
        }
        const std::size_t order_base = 1'000'000 * world_members_.size();
        const auto named = std::ranges::find_if(
            world_tables, [&](ListTable t) { return name == name_of(list_tables, t); });
        if (named == std::end(world_tables)) {
            parsed_.problems.push_back({order_base, prefix_ + printable(name) + ": unknown table"});
            return;
        }
        seen->second = tables_.size();
        add_table(*named, prefix_ + std::string(name) + ": ", order_base);
    }

    // A member of the row being read: where its value goes (a key's, a
    // field's cell, or nowhere for a name that is neither), the first place
    // of a name given before.
    void start_row_member(std::string_view name) {
        const std::vector<KeyColumn>& keys = table_->keys;
        const std::span<const FieldArray> fields = parsed_.tables[table_->input].table.file.fields;
        bool given_before = false;
        value_ = nullptr;
        if (const auto key =
                std::ranges::find_if(keys, [&](const KeyColumn& k) { return name == k.name; });
            key != keys.end()) {
            std::optional<Json>& value = key_values_[static_cast<std::size_t>(key - keys.begin())];
            given_before = value.has_value();
            value_ = &value.emplace();
        } else if (const std::size_t field = field_place(fields, name, next_field_);
                   field < fields.size()) {
            std::size_t& cell = cell_of_field_[field];
            given_before = cell != no_member;
            if (!given_before) {
                cell = cells_.size();
                cells_.push_back({&fields[field], nullptr});
            }
            value_ = &cells_[cell].value;
        } else {
            given_before = std::ranges::find(unknown_names_, name) != unknown_names_.end();
            if (!given_before) unknown_names_.emplace_back(name);
        }
        if (given_before) repeated_members_.emplace_back(name);
    }

    void start_row(std::size_t index) {
        row_order_ = table_->order_base + index;
        row_index_ = index;
        const std::size_t fields = parsed_.tables[table_->input].table.file.fields.size();
        cells_.clear();
        cells_.reserve(fields);
        key_values_.assign(table_->keys.size(), std::nullopt);
        unknown_names_.clear();
        repeated_members_.clear();
        cell_of_field_.assign(fields, no_member);
        next_field_ = 0;
    }

    // The row whose object has ended, checked for its keys as a whole.
    void take_row() {
        const std::vector<KeyColumn>& keys = table_->keys;
        TableInput& given = parsed_.tables[table_->input];
        std::string where = "row " + std::to_string(row_index_);
        std::vector<std::size_t> numbers;
        bool keyed = true;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            std::string reason = "key missing";
            if (key_values_[k]) {
                if (const auto number = key_number(keys[k], *key_values_[k], false, reason)) {
                    numbers.push_back(*number);
                    continue;
                }
            }
            problem(row_order_, where + ": " + keys[k].name + ": " + reason);
            keyed = false;
        }
        if (!keyed) return;
        const std::string key = key_text(keys, numbers);
        if (!keys.empty()) where += " (" + key + ")";
        InputRow row{table_->prefix + where, key, row_order_, entry_of(given.table, numbers), {}};
        for (const std::string& name : repeated_members_)
            problem(row_order_, where + ": " + printable(name) + ": given twice");
        if (const auto again = table_->seen.repeated(row.entry, row.where, key)) {
            problem(row_order_, where + ": " + *again);
            return;
        }
        for (const std::string& name : unknown_names_)
            problem(row_order_, where + ": " + printable(name) + ": unknown column");
        row.cells = std::move(cells_);
        given.rows.push_back(std::move(row));
    }

    const ImportRequest& request_;
    ParsedInput& parsed_;
    Records& records_;
    const std::string prefix_;  // "FILE: "
    std::optional<std::string> failure_;
    std::vector<Role> open_;
    std::vector<TableRows> tables_;
    TableRows* table_ = nullptr;  // the table being read; none in an unknown one
    // The world's members by name, each with its place in tables_ (no_table
    // for an unknown table); the names given again.
    std::map<std::string, std::size_t, std::less<>> world_members_;
    std::vector<std::string> repeated_tables_;
    // The row being read.
    std::size_t row_order_ = 0;
    std::size_t row_index_ = 0;
    std::vector<InputCell> cells_;                 // in the order of their first names
    std::vector<std::optional<Json>> key_values_;  // by key column
    std::vector<std::string> unknown_names_;       // the names that are neither
    Json* value_ = nullptr;                        // where the next value goes
    std::vector<std::size_t> cell_of_field_;       // each field's place in cells_
    std::size_t next_field_ = 0;
    std::vector<std::string> repeated_members_;
};

void parse_json(const ImportRequest& request, std::string_view input, ParsedInput& parsed,
                Records& records) {
    {
        ParsedInput quickly = parsed;
        JsonRowsReader reader(request, quickly, records);
        if (quick_sax_parse(input, reader)) {
            reader.finish();
            parsed = std::move(quickly);
            return;
        }
    }
    // Parsed again by the JSON library, whose messages tell what is wrong.
    JsonRowsReader reader(request, parsed, records);
    if (Json::sax_parse(input.data(), input.data() + input.size(), &reader)) {
        reader.finish();
        return;
    }
    parsed.tables.clear();
    parsed.problems = {{0, shown_given_name(request.file) + ": " + reader.failure().value_or("")}};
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
