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

std::string tsv_cell(const Json& value) {
    return value.is_string() ? value.get_ref<const std::string&>() : value.dump();
}
