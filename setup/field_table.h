// An editor's fields as a table: one row per field with its keys, its screen
// line, its entry's prompt and how to reach the field of the entry shown.
// The generic part prints the lines from the table and binds its keys; an
// editor adds only its title, its cursors and what is special about it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "console/console.h"
#include "setup/editor_loop.h"

// A field of a record, as an entry reaches it: a text of the field's bytes,
// an int16, a uint32, or a yes/no flag (an int16 entered with one key,
// without echo or Enter: only an upper-case 'Y' sets it to 1, any other key
// to 0; it reads "Yes" only when it is exactly 1). The records are packed,
// so a number is reached by its address and read and written bytewise.
class FieldRef {
  public:
    template <std::size_t N>
    FieldRef(char (&text)[N]) : target_(std::span<char>(text)) {}
    static FieldRef int16_at(void* field) { return FieldRef(Target{Int16{field}}); }
    static FieldRef uint32_at(void* field) { return FieldRef(Target{Uint32{field}}); }
    static FieldRef yes_flag_at(void* field) { return FieldRef(Target{YesFlag{field}}); }

    using Line = std::variant<CheckedFormat<const char*>, CheckedFormat<short>,
                              CheckedFormat<unsigned long>>;
    // Prints line with the field's value; the line's conversion must be the
    // field's ("%s" for a text or a flag, "%d" for an int16, "%lu" for a uint32).
    void print(Console& console, const Line& line) const;
    // Reads a new value with the entry of the field's kind.
    void enter(Console& console) const;

  private:
    struct Int16 {
        void* field;
    };
    struct Uint32 {
        void* field;
    };
    struct YesFlag {
        void* field;
    };
    using Target = std::variant<std::span<char>, Int16, Uint32, YesFlag>;
    explicit FieldRef(Target target) : target_(target) {}

    Target target_;
};

// The screen line of a text or flag, an int16 and a uint32 field.
consteval FieldRef::Line text_line(FormatFor<const char*> format) {
    return format;
}
consteval FieldRef::Line int16_line(FormatFor<short> format) {
    return format;
}
consteval FieldRef::Line uint32_line(FormatFor<unsigned long> format) {
    return format;
}

// One row of an editor's table. Shown is what the editor passes to reach:
// its record and the cursors that pick the entry on the screen.
template <typename Shown>
struct Field {
    std::string_view keys;  // the keys that open its entry
    // Its screen line; none where the editor's own layout shows the field.
    std::optional<FieldRef::Line> line;
    FormatFor<> prompt;
    FieldRef (*reach)(const Shown& shown);
    // What is printed before the prompt: a list to choose the value from.
    void (*listing)(Console& console, const Shown& shown) = nullptr;
};

// Prints each field's line with its value from the entry shown.
template <typename Shown>
void print_fields(Console& console, std::span<const Field<Shown>> fields, const Shown& shown) {
    for (const Field<Shown>& field : fields)
        if (field.line) field.reach(shown).print(console, *field.line);
}

// Binds each field's keys to its entry: the listing and the prompt from
// where the cursor stands, then the entry into the field of the entry shown
// at that moment.
template <typename Shown>
void add_field_keys(std::vector<KeyBinding>& keys, Console& console,
                    std::span<const Field<Shown>> fields, const Shown& shown) {
    for (const Field<Shown>& field : fields)
        for (const char key : field.keys)
            keys.push_back({static_cast<unsigned char>(key), [&console, &field, &shown] {
                                if (field.listing) field.listing(console, shown);
                                console.printf(field.prompt);
                                field.reach(shown).enter(console);
                                return EditorStep::redraw;
                            }});
}

// A table editor: what is printed above and below the table's lines, the
// table's keys and the editor's own (its cursors and its return), over the
// one editor cycle.
template <typename Shown>
void run_table_editor(Console& console, std::span<const Field<Shown>> fields, const Shown& shown,
                      const std::function<void()>& above, const std::function<void()>& below,
                      std::vector<KeyBinding> keys) {
    add_field_keys(keys, console, fields, shown);
    run_editor(
        console,
        [&] {
            above();
            print_fields(console, fields, shown);
            below();
        },
        keys);
}
