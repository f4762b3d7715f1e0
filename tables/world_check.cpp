/*
 * Looks through the records for values out of their range or form and words each as a Finding. A
 * check takes its table from table_of, reads a field's bytes with value_of and hands a bad one to
 * finding_at, which names and shows it as the listings do. is_named keeps entries that are not in
 * use out of most of this. record_findings joins the results of the four checks on records, while
 * file_size_finding stands apart and works from sizes alone.
 */
#include "tables/world_check.h"

#include <cstring>
#include <iterator>
#include <span>
#include <utility>

#include "data/field_value.h"
#include "data/last_played.h"
#include "data/text_field.h"
#include "tables/table.h"
#include "tables/value_lines.h"
#include "text/printable.h"

namespace {

std::span<const std::byte> value_of(const Table& table, const FieldArray& field,
                                    std::size_t entry) {
    return value_bytes(std::span<const std::byte>(table.file.record), field, entry);
}

std::string_view text_of(std::span<const std::byte> bytes) {
    return field_text({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Reads the value again from the table, so it must be called while the records still hold what the
// check saw.
Finding finding_at(const Table& table, const FieldArray& field, std::size_t entry,
                   std::string reason) {
    return {value_name(table.file.name, entry, field.name),
            shown_value(table.file.name, field.name, value_of(table, field, entry)),
            std::move(reason)};
}

// Whether an entry is in use: its name (the first text of its layout) does
// not begin with the zero byte. The settings are always in use.
bool is_named(const Table& table, std::size_t entry) {
    if (table.numbering == Numbering::none) return true;
    // The first text field decides and the loop goes no further, so a later text never makes an
    // entry count as used. A table without a text field has all its entries in use.
    for (const FieldArray& field : table.file.fields)
        if (field.kind == FieldKind::text) return value_of(table, field, entry)[0] != std::byte{0};
    return true;
}

// A field that numbers an entry of another table.
struct Reference {
    ListTable table;
    const char* field;
    // One past the highest number allowed: 20 weapons take 0 to 19.
    int entries;           // of the table it numbers
    const char* entry;     // what one of them is, in the plural
    bool none_is_minus_1;  // -1 stands for none
    bool named_only;       // checked for named entries alone
};

// A row added here must name a 16-bit field that its table's layout has, since reference_findings
// dereferences what find_field returns and reads the value at that width. The speaker of a bar
// line is checked in every line, an empty one too.
constexpr Reference references[] = {
    {ListTable::players, "player_armour_no", armour_entries, "armours", true, true},
    {ListTable::players, "player_weapon_no", weapon_entries, "weapons", true, true},
    {ListTable::players, "player_class", class_entries, "classes", false, true},
    {ListTable::bar, "pl", player_slots, "player slots", false, false},
};

std::string reference_reason(const Reference& reference) {
    const std::string entries = "one of the " + std::to_string(reference.entries) + " " +
                                reference.entry + " (0 to " +
                                std::to_string(reference.entries - 1) + ")";
    return reference.none_is_minus_1 ? "neither -1 (none) nor " + entries : "not " + entries;
}

}  // namespace

std::string finding_line(const Finding& finding) {
    // The reason is not escaped: the checks here make it of fixed words and numbers, while a value
    // can carry text from the records.
    return printable(finding.name) + ": " + printable(finding.value) + ": " + finding.reason;
}

std::optional<Finding> file_size_finding(std::string_view file, std::size_t layout_size,
                                         std::optional<std::uintmax_t> size) {
    const std::string name(file);
    // An empty size means a missing file; an empty result means that there is nothing to report.
    if (!size) return Finding{name, "missing", "the next start creates it"};
    if (*size == layout_size) return std::nullopt;
    const std::string layout = std::to_string(layout_size);
    const std::string size_text = std::to_string(*size) + " bytes";
    // What the load and the save make of it (data/store.h).
    if (*size > layout_size)
        return Finding{name, size_text,
                       "longer than the " + layout +
                           " of its layout; the bytes past them are kept as they are"};
    // A file of 0 bytes has nothing of its own to read, so the wording changes from "the rest
    // reads" to "all of it reads".
    return Finding{name, size_text,
                   "shorter than the " + layout + " of its layout; " +
                       (*size == 0 ? "all of it reads" : "the rest reads") +
                       " as zeros, and its next save makes it " + layout + " bytes"};
}

std::vector<Finding> reference_findings(Records& records) {
    std::vector<Finding> found;
    for (const Reference& reference : references) {
        const Table table = table_of(reference.table, records);
        const FieldArray& field = *find_field(table.file.fields, reference.field);
        // Where -1 stands for none the range grows by one at its lower end: with 20 weapons -1 to
        // 19 pass, while -2 and 20 are reported.
        const int lowest = reference.none_is_minus_1 ? -1 : 0;
        for (std::size_t entry = 0; entry < table.entries; ++entry) {
            if (reference.named_only && !is_named(table, entry)) continue;
            // Read as a signed number, so the stored bytes FF FF are -1 and not 65535.
            const int number = number_in<std::int16_t>(value_of(table, field, entry));
            if (number < lowest || number >= reference.entries)
                found.push_back(finding_at(table, field, entry, reference_reason(reference)));
        }
    }
    return found;
}

std::vector<Finding> last_played_findings(Records& records) {
    std::vector<Finding> found;
    const Table players = table_of(ListTable::players, records);
    const FieldArray& field = field_named<Userbase>("player_lastplayed");
    for (std::size_t slot = 0; slot < players.entries; ++slot) {
        // A slot without a name is passed over before its date is read, so what a deleted player
        // left there is not reported.
        if (!is_named(players, slot) || last_played_date(text_of(value_of(players, field, slot))))
            continue;
        found.push_back(finding_at(players, field, slot, "not a date as MM/DD/YY"));
    }
    return found;
}

std::vector<Finding> unterminated_text_findings(Records& records) {
    std::vector<Finding> found;
    for (const ListTable member : world_tables) {
        const Table table = table_of(member, records);
        for (std::size_t entry = 0; entry < table.entries; ++entry) {
            if (!is_named(table, entry)) continue;
            for (const FieldArray& field : table.file.fields) {
                if (field.kind != FieldKind::text) continue;
                const std::span<const std::byte> bytes = value_of(table, field, entry);
                // The search stops at the field's width, so a zero byte that begins the next field
                // does not count as this text's end.
                if (std::memchr(bytes.data(), 0, bytes.size())) continue;
                found.push_back(finding_at(
                    table, field, entry,
                    "no zero byte ends it within its " + std::to_string(field.width) + " bytes"));
            }
        }
    }
    return found;
}

std::vector<Finding> player_count_findings(Records& records) {
    const Table players = table_of(ListTable::players, records);
    std::size_t named = 0;
    // Each test adds 0 or 1 to the count.
    for (std::size_t slot = 0; slot < players.entries; ++slot) named += is_named(players, slot);
    const FieldArray& field = field_named<Userbase>("num_players");
    // The stored count belongs to the whole file, hence entry 0. It is signed, and comparing it
    // with a signed number keeps a negative one from passing for a large count.
    if (number_in<std::int16_t>(value_of(players, field, 0)) == static_cast<long>(named)) return {};
    return {finding_at(players, field, 0,
                       "the count of named player slots is " + std::to_string(named))};
}

std::vector<Finding> record_findings(Records& records) {
    std::vector<Finding> found;
    // The order in this list is the order of the findings. The four must keep the same signature,
    // or the type of check could not be deduced from the list.
    for (const auto check : {reference_findings, last_played_findings, unterminated_text_findings,
                             player_count_findings}) {
        std::vector<Finding> more = check(records);
        found.insert(found.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    }
    return found;
}
