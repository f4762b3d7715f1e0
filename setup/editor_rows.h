// An editor's fields as a table: one row per field, naming the layout field
// it edits, its keys, its screen line and its entry's prompt. The generic
// part finds the field's value for the entry on the screen, prints the
// lines and binds the keys; an editor adds only its title, its cursors and
// what is special about it.
//
//   using Row = EditorRow<Cursor<Monsters>>;
//   constexpr Row fields[] = {
//       Row::of("att", "2", "<2> Attack Strength: %d\n", "\n\nNew strength? "),
//   };
//
// A row's name must be a field of the record's layout, and its line must
// print the field's kind as the row reads it ("%s" for a text or a yes
// flag, "%d" for an int16 or a level, "%lu" for a uint32), or the table
// does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "data/field_value.h"
#include "data/records.h"
#include "setup/editor_loop.h"

// The cursor over a record's entries that an editor shows: its record, and
// the counters that pick one value of each of the record's fields. A record of one entry
// (config.dat) has no cursor; the monsters have two, the level (counter)
// and the number within it (cnt, of per_counter values).
template <typename R>
struct Cursor {
    using Record = R;
    Record& record;
    const int16_t* counter = nullptr;
    const int16_t* cnt = nullptr;
    std::size_t per_counter = 1;

    // The entry the cursors pick, counted through the record's arrays.
    std::size_t index() const {
        if (counter == nullptr) return 0;
        const auto within = cnt == nullptr ? 0 : static_cast<std::size_t>(*cnt);
        return static_cast<std::size_t>(*counter) * per_counter + within;
    }
};

// How a row reads its field: as stored; as a yes flag (an int16 entered
// with one key, without echo or Enter: only an upper-case 'Y' sets it to
// 1, any other key to 0; it reads "Yes" only when it is exactly 1); or as a
// level (an int16 stored counting from 0, read and entered counting from
// 1, in int16 arithmetic, so that every level entered reads again as
// entered).
enum class Reading { as_stored, yes_flag, level };

// One value of a field in a record's bytes, as a row reads it.
struct FieldValue {
    std::span<std::byte> bytes;  // the value's width bytes
    const FieldArray* field;
    Reading reading;

    // Prints line with the value.
    void print(Console& console, const ValueFormat& line) const;
    // Reads a new value with the entry of the field's kind. A number that
    // the field cannot hold (as read) is refused: the value stays, and the
    // result says why.
    std::optional<std::string> enter(Console& console) const;
};

// The conversion that prints a field's values as a row reads them.
constexpr Conversion printed_as(const FieldArray& field, Reading reading) {
    if (reading != Reading::as_stored && field.kind != FieldKind::int16)
        throw "a yes flag or a level is an int16 field";
    if (reading == Reading::yes_flag || field.kind == FieldKind::text) return Conversion::text;
    return field.kind == FieldKind::uint32 ? Conversion::unsigned_number
                                           : Conversion::signed_number;
}

// One row of an editor's table. Shown is the cursor of the entry that the
// editor shows.
template <typename Shown>
struct EditorRow {
    using Record = typename Shown::Record;

    const FieldArray* field;
    Reading reading = Reading::as_stored;
    std::string_view keys;  // the keys that open its entry
    // Its screen line; none where show prints the field.
    std::optional<ValueFormat> line;
    FormatFor<> prompt = "";
    // What is printed before the prompt: a list to choose the value from.
    void (*listing)(Console& console, const Shown& shown) = nullptr;
    // How the field reads where a line cannot say it (a number shown as a
    // word or as the name it picks): prints it in place of a line.
    void (*show)(Console& console, const Shown& shown) = nullptr;
    // The column of the cursor's row where it begins, over whatever stands
    // there; 0: where the cursor is.
    int column = 0;

    // A row whose line shows the value as read.
    static consteval EditorRow of(std::string_view name, std::string_view keys, const char* line,
                                  FormatFor<> prompt, Reading reading = Reading::as_stored) {
        const FieldArray& field = field_named<Record>(name);
        return {&field, reading, keys, ValueFormat(line, printed_as(field, reading)), prompt};
    }
    // A row of a level, stored from 0 and read from 1.
    static consteval EditorRow level(std::string_view name, std::string_view keys, const char* line,
                                     FormatFor<> prompt) {
        return of(name, keys, line, prompt, Reading::level);
    }
    // A row of an int16 flag that one key sets: only an upper-case 'Y' is yes.
    static consteval EditorRow yes_flag(std::string_view name, std::string_view keys,
                                        const char* line, FormatFor<> prompt) {
        return of(name, keys, line, prompt, Reading::yes_flag);
    }
    // A row that show prints, with a listing to choose from before the
    // prompt where it has one.
    static consteval EditorRow shown_by(std::string_view name, std::string_view keys,
                                        void (*show)(Console&, const Shown&), FormatFor<> prompt,
                                        void (*listing)(Console&, const Shown&) = nullptr) {
        return {&field_named<Record>(name),
                Reading::as_stored,
                keys,
                std::nullopt,
                prompt,
                listing,
                show};
    }
    // The row, beginning in column of the cursor's row.
    consteval EditorRow in_column(int at) const {
        EditorRow moved = *this;
        moved.column = at;
        return moved;
    }

    // The row's value in the entry shown.
    FieldValue value(const Shown& shown) const {
        return {value_bytes(record_bytes(shown.record), *field, shown.index()), field, reading};
    }
};

// Prints each field's line with its value from the entry shown, or its own
// reading, each from its column.
template <typename Shown>
void print_fields(Console& console, std::span<const EditorRow<Shown>> fields, const Shown& shown) {
    for (const EditorRow<Shown>& field : fields) {
        if (field.column != 0) console.gotoxy(field.column, console.wherey());
        if (field.line)
            field.value(shown).print(console, *field.line);
        else if (field.show)
            field.show(console, shown);
    }
}

// Binds each field's keys to its entry: the listing and the prompt from
// where the cursor stands, then the entry into the field of the entry shown
// at that moment. A refused entry leaves its reason in notice, for the
// draw to show on the prompt row.
template <typename Shown>
void add_field_keys(std::vector<KeyBinding>& keys, Console& console,
                    std::span<const EditorRow<Shown>> fields, const Shown& shown,
                    std::string& notice) {
    for (const EditorRow<Shown>& field : fields)
        for (const char key : field.keys)
            keys.push_back({static_cast<unsigned char>(key), [&console, &field, &shown, &notice] {
                                if (field.listing) field.listing(console, shown);
                                console.printf(field.prompt);
                                const auto refused = field.value(shown).enter(console);
                                if (!refused) return EditorStep::redraw;
                                notice = *refused;
                                return EditorStep::redraw_with_notice;
                            }});
}

// A table editor: what is printed above and below the table's lines, the
// table's keys and the editor's own (its cursors and its return), over the
// one editor cycle.
template <typename Shown>
void run_table_editor(Console& console, std::span<const EditorRow<Shown>> fields,
                      const Shown& shown, const std::function<void()>& above,
                      const std::function<void()>& below, std::vector<KeyBinding> keys) {
    std::string notice;
    add_field_keys(keys, console, fields, shown, notice);
    run_editor(
        console,
        [&] {
            above();
            print_fields(console, fields, shown);
            below();
            show_notice(console, notice);
        },
        keys);
}
