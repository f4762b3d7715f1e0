/*
 * Words the change of one value by looking up its table and field by name, then building the name
 * from the row's numbers and the value from a JSON cell. A file or field that the world lacks
 * still gets a line, with the names as given and the number of bytes.
 */
#include "tables/value_lines.h"

#include <optional>
#include <vector>

#include "data/records.h"
#include "tables/json_rows.h"
#include "tables/table.h"

namespace {

// The table of a file and the field of a name in it, where the world has
// them.
struct NamedField {
    Table table;
    const FieldArray* field;
};

std::optional<NamedField> named_field(std::string_view file, std::string_view field) {
    // Only the tables' names and fields are read, never their records.
    static Records nothing{};
    for (const ListTable member : world_tables) {
        const Table table = table_of(member, nothing);
        if (file != table.file.name) continue;
        for (const FieldArray& array : table.file.fields)
            if (field == array.name) return NamedField{table, &array};
    }
    return std::nullopt;
}

}  // namespace

std::string value_name(std::string_view file, std::size_t entry, std::string_view field) {
    const std::optional<NamedField> named = named_field(file, field);
    if (!named) return std::string(file) + " " + std::to_string(entry) + " " + std::string(field);
    std::string name = named->table.name;
    if (named->field->count > 1) {
        const std::vector<std::size_t> numbers = key_numbers(named->table, entry);
        // The first number follows a blank and a second one a slash: 3 and 2 give "monsters 3/2".
        for (std::size_t i = 0; i < numbers.size(); ++i)
            name += (i == 0 ? " " : "/") + std::to_string(numbers[i]);
    }
    return name + " " + std::string(field);
}

std::string shown_value(std::string_view file, std::string_view field,
                        std::span<const std::byte> bytes) {
    const std::optional<NamedField> named = named_field(file, field);
    // Bytes of another length than the field's are counted, not decoded: 3 bytes for a field of 2
    // read "3 bytes".
    if (!named || bytes.size() != named->field->width)
        return std::to_string(bytes.size()) + " bytes";
    // The bytes hold this one value and nothing before it, so the field is described anew at
    // offset 0 with a count of 1.
    const FieldArray alone{0, named->field->width, 1, named->field->kind, named->field->name};
    return cell(bytes, alone, 0).dump();
}

std::string change_line(std::string_view file, std::size_t entry, std::string_view field,
                        std::span<const std::byte> old_bytes,
                        std::span<const std::byte> new_bytes) {
    return value_name(file, entry, field) + ": " + shown_value(file, field, old_bytes) + " -> " +
           shown_value(file, field, new_bytes);
}
