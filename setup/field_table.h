// An editor's fields as a table: one row per field with its keys, its screen
// line, its entry's prompt and the record member it edits. The generic part
// reaches the member's element for the entry on the screen, prints the
// lines and binds the keys; an editor adds only its title, its cursors and
// what is special about it.
//
//   constexpr Field<Entry<Monsters>> fields[] = {
//       field_of<&Monsters::att>("2", "<2> Attack Strength: %d\n", "\n\nNew strength? "),
//   };
//
// A row's line must print its member's kind ("%s" for a text, "%d" for an
// int16, "%lu" for a uint32), or the table does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "console/console.h"
#include "setup/editor_loop.h"

// A field of a record, as an entry reaches it: a text of the field's bytes,
// an int16, a uint32, a yes/no flag (an int16 entered with one key, without
// echo or Enter: only an upper-case 'Y' sets it to 1, any other key to 0; it
// reads "Yes" only when it is exactly 1), or a level (an int16 stored
// counting from 0, read and entered counting from 1, in int16 arithmetic so
// that every level entered reads again as entered). The records are packed,
// so a number is reached by its address and read and written bytewise.
class FieldRef {
  public:
    template <std::size_t N>
    FieldRef(char (&text)[N]) : target_(std::span<char>(text)) {}
    static FieldRef int16_at(void* field) { return FieldRef(Target{Int16{field}}); }
    static FieldRef uint32_at(void* field) { return FieldRef(Target{Uint32{field}}); }
    static FieldRef yes_flag_at(void* field) { return FieldRef(Target{YesFlag{field}}); }
    static FieldRef level_at(void* field) { return FieldRef(Target{Level{field}}); }

    using Line = std::variant<CheckedFormat<const char*>, CheckedFormat<short>,
                              CheckedFormat<unsigned long>>;
    // Prints line with the field's value.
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
    struct Level {
        void* field;
    };
    using Target = std::variant<std::span<char>, Int16, Uint32, YesFlag, Level>;
    explicit FieldRef(Target target) : target_(target) {}

    Target target_;
};

// The entry that an editor shows: its record, and the cursors that pick one
// element of each of the record's arrays. A record of one entry
// (config.dat) has no cursor; the monsters have two, level and number.
template <typename Record>
struct Entry {
    Record& record;
    const int16_t* counter = nullptr;
    const int16_t* cnt = nullptr;
};

namespace field_table_detail {

template <typename>
struct MemberOf;
template <typename Record, typename Type>
struct MemberOf<Type Record::*> {
    using record = Record;
    using type = Type;
};
template <auto member>
using MemberType = typename MemberOf<decltype(member)>::type;
template <auto member>
using Element = std::remove_all_extents_t<MemberType<member>>;
template <auto member>
constexpr std::size_t rank = std::rank_v<MemberType<member>>;

// How the console prints a member's element.
template <auto member>
using Printed = std::conditional_t<
    std::is_same_v<Element<member>, char>, const char*,
    std::conditional_t<std::is_same_v<Element<member>, int16_t>, short, unsigned long>>;

// The address of a number member's element for the entry shown. The
// records are packed, so an array of numbers may lie at an odd offset: the
// element is found by counting bytes from the member's first one, never by
// indexing the array.
template <auto member, typename Shown>
void* number_address(const Shown& shown) {
    static_assert(std::is_same_v<Element<member>, int16_t> ||
                  std::is_same_v<Element<member>, uint32_t>);
    auto* first = reinterpret_cast<std::byte*>(&(shown.record.*member));
    std::size_t index = 0;
    if constexpr (rank<member> == 1)
        index = static_cast<std::size_t>(*shown.counter);
    else if constexpr (rank<member> == 2)
        index = static_cast<std::size_t>(*shown.counter) * std::extent_v<MemberType<member>, 1> +
                static_cast<std::size_t>(*shown.cnt);
    return first + index * sizeof(Element<member>);
}

// A text member's bytes for the entry shown: its last extent is the text.
template <auto member, typename Shown>
FieldRef text_of(const Shown& shown) {
    if constexpr (rank<member> == 1)
        return FieldRef(shown.record.*member);
    else if constexpr (rank<member> == 2)
        return FieldRef((shown.record.*member)[*shown.counter]);
    else
        return FieldRef((shown.record.*member)[*shown.counter][*shown.cnt]);
}

template <auto member, typename Shown>
FieldRef reach(const Shown& shown) {
    if constexpr (std::is_same_v<Element<member>, char>)
        return text_of<member>(shown);
    else if constexpr (std::is_same_v<Element<member>, int16_t>)
        return FieldRef::int16_at(number_address<member>(shown));
    else
        return FieldRef::uint32_at(number_address<member>(shown));
}

template <auto member, typename Shown>
FieldRef reach_yes_flag(const Shown& shown) {
    return FieldRef::yes_flag_at(number_address<member>(shown));
}

template <auto member, typename Shown>
FieldRef reach_level(const Shown& shown) {
    static_assert(std::is_same_v<Element<member>, int16_t>);
    return FieldRef::level_at(number_address<member>(shown));
}

}  // namespace field_table_detail

// One row of an editor's table. Shown is the entry the editor shows.
template <typename Shown>
struct Field {
    std::string_view keys;  // the keys that open its entry
    // Its screen line; none where the editor's own layout shows the field.
    std::optional<FieldRef::Line> line;
    FormatFor<> prompt;
    FieldRef (*reach)(const Shown& shown);
    // What is printed before the prompt: a list to choose the value from.
    void (*listing)(Console& console, const Shown& shown) = nullptr;
    // How the field reads where a line cannot say it (a number shown as a
    // word or as the name it picks): prints it in place of a line.
    void (*show)(Console& console, const Shown& shown) = nullptr;
    // The column of the cursor's row where it begins, over whatever stands
    // there; 0: where the cursor is.
    int column = 0;
};

// The entry of the record that member belongs to.
template <auto member>
using EntryOf = Entry<typename field_table_detail::MemberOf<decltype(member)>::record>;

// A row whose line shows member's value of the entry shown.
template <auto member, typename Shown = EntryOf<member>>
consteval Field<Shown> field_of(std::string_view keys,
                                FormatFor<field_table_detail::Printed<member>> line,
                                FormatFor<> prompt) {
    return {keys, FieldRef::Line(line), prompt, field_table_detail::reach<member, Shown>};
}

// A row that show prints, with a listing to choose from before the prompt
// where it has one.
template <auto member, typename Shown = EntryOf<member>>
consteval Field<Shown> shown_by(std::string_view keys, void (*show)(Console&, const Shown&),
                                FormatFor<> prompt,
                                void (*listing)(Console&, const Shown&) = nullptr) {
    return {keys, std::nullopt, prompt, field_table_detail::reach<member, Shown>, listing, show};
}

// A row of a level, stored from 0 and read from 1.
template <auto member, typename Shown = EntryOf<member>>
consteval Field<Shown> level_of(std::string_view keys, FormatFor<short> line, FormatFor<> prompt) {
    return {keys, FieldRef::Line(line), prompt, field_table_detail::reach_level<member, Shown>};
}

// The row, beginning in column of the cursor's row.
template <typename Shown>
consteval Field<Shown> in_column(int column, Field<Shown> field) {
    field.column = column;
    return field;
}

// A row of an int16 flag that one key sets: only an upper-case 'Y' is yes.
template <auto member, typename Shown = EntryOf<member>>
consteval Field<Shown> yes_flag_of(std::string_view keys, FormatFor<const char*> line,
                                   FormatFor<> prompt) {
    return {keys, FieldRef::Line(line), prompt, field_table_detail::reach_yes_flag<member, Shown>};
}

// Prints each field's line with its value from the entry shown, or its own
// reading, each from its column.
template <typename Shown>
void print_fields(Console& console, std::span<const Field<Shown>> fields, const Shown& shown) {
    for (const Field<Shown>& field : fields) {
        if (field.column != 0) console.gotoxy(field.column, console.wherey());
        if (field.line)
            field.reach(shown).print(console, *field.line);
        else if (field.show)
            field.show(console, shown);
    }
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
