#include "tables/json_rows.h"

#include <cstdint>
#include <vector>

#include "data/field_value.h"
#include "data/text_field.h"

Json cell(std::span<const std::byte> record, const FieldArray& field, std::size_t entry) {
    const std::span<const std::byte> bytes = value_bytes(record, field, entry);
    switch (field.kind) {
        case FieldKind::int16:
            return number_in<std::int16_t>(bytes);
        case FieldKind::uint32:
            return number_in<std::uint32_t>(bytes);
        case FieldKind::text:
            return shown_text(
                field_text({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    }
    return nullptr;
}

Json key_values(const Table& table, std::size_t entry) {
    Json keys = Json::object();
    const std::vector<KeyColumn> columns = key_columns(table);
    const std::vector<std::size_t> numbers = key_numbers(table, entry);
    for (std::size_t i = 0; i < columns.size(); ++i) keys[columns[i].name] = numbers[i];
    return keys;
}

Json rows_of(const Table& table) {
    Json rows = Json::array();
    for (std::size_t entry = 0; entry < table.entries; ++entry) {
        Json& row = rows.emplace_back(key_values(table, entry));
        for (const FieldArray& field : table.file.fields)
            row[field.name] = cell(table.file.record, field, entry);
    }
    return rows;
}

std::string tsv_cell(const Json& value) {
    return value.is_string() ? value.get_ref<const std::string&>() : value.dump();
}
