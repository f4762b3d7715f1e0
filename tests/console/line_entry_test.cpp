// Text entry and number entry on a scripted keyboard: the values stored, the
// echo on the screen, and the parsing of a typed number line.
#include "console/line_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "setup/text_entry.h"
#include "tests/support/scripted_console.h"

namespace {

// Tells run_entry which entry to run. A case may list several, which then read one key script in
// turn and so show whether keys left by one entry reach the next.
enum class Entry { number, text };

// A text field of 10 bytes holding "Longsword", followed by the next field.
struct Fields {
    char name[10];
    // Stands directly behind name and is filled with "NEXT", so that a text entry writing past its
    // ten bytes is caught.
    char next[4];
};

// One key script with the entries that read it and what they must leave behind, both in the fields
// and on the screen.
struct EntryCase {
    const char* name;
    int start_column;  // where the entry's prompt left the cursor, row 1
    std::string keys;
    std::vector<Entry> entries;
    // One per entry: the number read or "kept" when none; for a text entry
    // the field's ten bytes.
    std::vector<std::string> results;
    // Rows are compared without their trailing blanks: "  hi " is stored with its last blank but
    // shows as "  hi". Rows beyond those listed are not checked.
    std::vector<std::string> rows;  // the screen's first rows
    int bells = 0;                  // one for each key refused for the room
};

using namespace std::string_literals;
// The s suffix keeps the written zero in the string, which gives the full ten bytes that are
// copied into the field and compared.
const std::string longsword = "Longsword\0"s;

// Text is stored with a zero behind it and the older bytes stay: "Axe" over "Longsword" leaves
// "Axe", a zero, then "sword". The room for text is nine characters, so of "abcdefghijkl" the last
// three ring. From column 75 of an 80-column row a number has six cells: "1234567" stores 123456
// and rings once. Text may wrap there instead: of "abcdefgh" the g and h go to row 2, three
// backspaces take back h, g and f, and Z lands in column 80.
const EntryCase entry_cases[] = {
    {"digits then letters store the digits", 1, "42abc\r", {Entry::number}, {"42"}, {"42abc", ""}},
    {"leading blanks and a minus sign", 1, "   -7\r", {Entry::number}, {"-7"}, {"   -7"}},
    {"a plus sign", 1, "+5\r", {Entry::number}, {"5"}, {"+5"}},
    {"letters keep the field", 1, "abc\r", {Entry::number}, {"kept"}, {"abc"}},
    {"a lone minus keeps the field", 1, "-\r", {Entry::number}, {"kept"}, {"-"}},
    {"a sign then a blank keeps the field", 1, "- 5\r", {Entry::number}, {"kept"}, {"- 5"}},
    {"an empty line keeps the entry waiting", 1, "\r12\r", {Entry::number}, {"12"}, {"", "12", ""}},
    {"blank lines keep the entry waiting",
     1,
     "   \r\r  9\r",
     {Entry::number},
     {"9"},
     {"", "", "  9"}},
    {"line feed ends a line too", 1, "8\n", {Entry::number}, {"8"}, {"8", ""}},
    {"minus one", 1, "-1\r", {Entry::number}, {"-1"}, {"-1"}},
    {"minus zero is zero", 1, "-0\r", {Entry::number}, {"0"}, {"-0"}},
    {"2^32 is read whole", 1, "4294967296\r", {Entry::number}, {"4294967296"}, {"4294967296"}},
    {"leading zeros do not count",
     1,
     "-00000000000040000\r",
     {Entry::number},
     {"-40000"},
     {"-00000000000040000"}},
    {"past ten digits a number is too large and named as typed",
     1,
     "+099999999999x\r",
     {Entry::number},
     {"too large +099999999999"},
     {"+099999999999x"}},
    {"a number line is bounded by the rest of the row",
     75,
     "1234567\r",
     {Entry::number},
     {"123456"},
     {std::string(74, ' ') + "123456", ""},
     1},
    {"backspace edits a number", 1, "19\b7\r", {Entry::number}, {"17"}, {"17"}},
    {"a number entry then a text entry waits for its own line",
     1,
     "7\rAxe\r",
     {Entry::number, Entry::text},
     {"7", "Axe\0sword\0"s},
     {"7", "Axe", ""}},
    {"letters then another number entry waits for a new line",
     1,
     "abc\r5\r",
     {Entry::number, Entry::number},
     {"kept", "5"},
     {"abc", "5"}},
    {"Axe over Longsword keeps the bytes behind the zero",
     1,
     "Axe\r",
     {Entry::text},
     {"Axe\0sword\0"s},
     {"Axe", ""}},
    {"an empty line empties the field", 1, "\r", {Entry::text}, {"\0ongsword\0"s}, {"", ""}},
    {"blanks are kept as typed", 1, "  hi \r", {Entry::text}, {"  hi \0ord\0"s}, {"  hi"}},
    {"typing past the room is refused",
     1,
     "abcdefghijkl\r",
     {Entry::text},
     {"abcdefghi\0"s},
     {"abcdefghi", ""},
     3},
    {"backspace and Ctrl-U edit the line",
     1,
     "junk\x15Mxx\b\bace\r",
     {Entry::text},
     {"Mace\0word\0"s},
     {"Mace", ""}},
    {"backspace on an empty line does nothing",
     1,
     "\b\b\x7f"
     "ok\r",
     {Entry::text},
     {"ok\0gsword\0"s},
     {"ok"}},
    {"control keys type nothing",
     1,
     "a\t\x03\x1c"
     "b\r",
     {Entry::text},
     {"ab\0gsword\0"s},
     {"ab"}},
    {"Escape leaves the text as it was", 1, "Mace\x1b", {Entry::text}, {longsword}, {"Mace", ""}},
    {"Escape ends a number entry without a value", 1, "12\x1b", {Entry::number}, {"kept"}, {"12"}},
    {"Escape ends a number entry that waits over blank lines",
     1,
     "\r \r\x1b",
     {Entry::number},
     {"kept"},
     {"", "", ""}},
    {"after Escape the next entry waits for its own line",
     1,
     "5\x1b"
     "7\r",
     {Entry::number, Entry::number},
     {"kept", "7"},
     {"5", "7"}},
    {"backspace goes back over a wrap",
     75,
     "abcdefgh\b\b\bZ\r",
     {Entry::text},
     {"abcdeZ\0rd\0"s},
     {std::string(74, ' ') + "abcdeZ", "", ""}},
};

// Turns the outcome of either entry into a string, so that a case can list numbers and texts in
// one vector.
std::string run_entry(ScriptedConsole& console, Entry entry, Fields& fields) {
    switch (entry) {
        case Entry::number: {
            const auto number = number_entry(console);
            // Escape and a line without a number both end up here; the cases do not tell them
            // apart.
            if (!number) return "kept";
            return number->too_large ? "too large " + number->named() : number->named();
        }
        case Entry::text:
            text_entry(console, fields.name);
            // Built with a length, because a plain C string would end at the first zero and hide
            // the bytes behind it.
            return {fields.name, sizeof fields.name};
    }
    return {};
}

// GoogleTest finds this overload through the namespace of EntryCase, so it has to stay in the same
// one. A failure then prints the case's name.
void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.name;
}

class EntryTable : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryTable, StoresTheValueAndEchoesTheLine) {
    const EntryCase& c = GetParam();
    // The whole script is queued before the first entry runs, so whatever one entry leaves unread
    // is met by the next.
    ScriptedConsole console(c.keys);
    console.gotoxy(c.start_column, 1);
    Fields fields;
    // The field starts with known text, so that an entry that keeps it and one that replaces only
    // its front can both be recognised.
    std::memcpy(fields.name, longsword.data(), sizeof fields.name);
    std::memcpy(fields.next, "NEXT", sizeof fields.next);

    std::vector<std::string> results;
    for (const Entry entry : c.entries) results.push_back(run_entry(console, entry, fields));

    EXPECT_EQ(results, c.results);
    EXPECT_EQ(console.bells(), c.bells);
    // Keys still waiting would mean that an entry stopped reading too early.
    EXPECT_TRUE(console.script_done());
    // "NEXT" fills all four bytes and leaves no room for a zero, so the length must be given.
    EXPECT_EQ(std::string(fields.next, sizeof fields.next), "NEXT");
    for (std::size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(console.row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
}

// GoogleTest accepts only letters, digits and underscores here, and each name once: "a plus sign"
// becomes a_plus_sign. Two cases whose names differ only in punctuation would therefore clash.
INSTANTIATE_TEST_SUITE_P(Cases, EntryTable, testing::ValuesIn(entry_cases), [](const auto& info) {
    std::string name;
    // The cast is needed because isalnum is undefined for a negative char.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// A key script of typed text and keys without a character.
struct Keys {
    std::vector<ConsoleInput> inputs;
    // Not explicit, so that a case can write its keys as a braced list. A text gives one input per
    // character: {"Bob", key_left, key_left, "x"} becomes six inputs.
    Keys(std::initializer_list<std::variant<const char*, Key, ConsoleInput>> steps) {
        for (const auto& step : steps) {
            if (const auto* text = std::get_if<const char*>(&step))
                for (const char* p = *text; *p; ++p)
                    inputs.push_back({static_cast<unsigned char>(*p), false, {}});
            else if (const auto* key = std::get_if<Key>(&step))
                inputs.push_back({*key, false, {}});
            else
                inputs.push_back(std::get<ConsoleInput>(step));
        }
    }
};

// The key is 0 because a paste has none. Line breaks stay in the text; dropping them is left to
// read_line.
ConsoleInput paste(const char* text) {
    return {0, true, text};
}

// One line typed after the prompt "> ". The text stored and the text shown must agree, so a single
// member serves for both.
struct LineEditCase {
    const char* name;
    std::size_t room;
    Keys keys;          // before Enter
    const char* line;   // what is stored, and what row 1 shows after "> "
    // The prompt fills columns 1 and 2, so an empty line has its cursor in column 3. In "Bxob" the
    // cursor stands behind the x, two characters on, in column 5.
    int cursor_column;  // before Enter, counted from 1
    int bells = 0;      // one for each key or paste refused for the room
};

// The paste case shows how the room is shared: "ad" takes two of six characters, so "bcXY" still
// fits between them, and the refused Z rings the bell once. The cursor ends behind five
// characters, in column 8.
const LineEditCase line_edit_cases[] = {
    {"typing inserts at the cursor", 10, {"Bob", key_left, key_left, "x"}, "Bxob", 5},
    {"Delete at the end does nothing", 10, {"Axe", key_delete}, "Axe", 6},
    {"Delete erases under the cursor", 10, {"Axe", key_home, key_delete}, "xe", 3},
    {"Backspace erases before the cursor", 10, {"abc", key_left, key_backspace}, "ac", 4},
    {"Home then typing at the room limit is refused and rings",
     5,
     {"abcde", key_home, "Z"},
     "abcde",
     3,
     1},
    {"typing again after the bell is refused again",
     5,
     {"abcde", "XY", key_backspace, "e"},
     "abcde",
     8,
     2},
    {"Home and End", 10, {"bc", key_home, "a", key_end, "d"}, "abcd", 7},
    {"Ctrl-A and Ctrl-E", 10, {"bc", ctrl('A'), "a", ctrl('E'), "d"}, "abcd", 7},
    {"the cursor stops at both ends",
     10,
     {"ab", key_home, key_left, "x", key_end, key_right, "y"},
     "xaby",
     7},
    {"Ctrl-U erases to the start, blanking what was shown",
     10,
     {"abcd", key_left, key_left, ctrl('U')},
     "cd",
     3},
    {"Ctrl-K erases to the end", 10, {"abcd", key_home, key_right, ctrl('K')}, "a", 4},
    {"a paste is typed at the cursor without its line breaks, within the room",
     6,
     {"ad", key_left, paste("bc\r\nXYZ")},
     "abcXYd",
     8,
     1},
    {"modified and unknown keys type nothing and stay put",
     10,
     {"ab", key_ctrl | key_left, key_shift | key_right, key_alt | 'q', key_other, key_function_1,
      "c"},
     "abc",
     6},
};

void PrintTo(const LineEditCase& c, std::ostream* out) {
    *out << c.name;
}

// Keeps the cursor's column at each key read.
class CursorWatch : public ScriptedConsole {
  public:
    int column_at_last_read = 0;

  protected:
    // Overwritten at every read, so after a line the column is the one seen just before Enter was
    // taken. The screen counts columns from 0 and the cases from 1, hence the added one.
    ConsoleInput next_input() override {
        column_at_last_read = screen().cursor_x() + 1;
        return ScriptedConsole::next_input();
    }
};

class LineEditTable : public testing::TestWithParam<LineEditCase> {};

TEST_P(LineEditTable, StoresTheLineAsShown) {
    const LineEditCase& c = GetParam();
    CursorWatch console;
    for (const ConsoleInput& input : c.keys.inputs) {
        // A paste is queued as one input rather than as keys, since read_line has to drop its line
        // breaks instead of ending at them.
        if (input.is_paste)
            console.push_paste(input.paste);
        else
            console.push_key(input.key);
    }
    // Enter must come last: it ends the line, and its read is the one whose column is compared.
    console.push_key(key_enter);
    console.printf("> ");
    const auto line = read_line(console, c.room);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, c.line);
    // Compares the whole row, so characters left on the screen after an erasure fail the test even
    // when the stored line is right.
    EXPECT_EQ(console.row(1), std::string("> ") + c.line);
    EXPECT_EQ(console.column_at_last_read, c.cursor_column);
    EXPECT_EQ(console.bells(), c.bells);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineEditTable, testing::ValuesIn(line_edit_cases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// If a paste were split into keys, getch would return Q instead of x. The row holds just "n" at
// the end, because getch does not echo and neither paste leaves a trace.
TEST(Entry, APasteOutsideAnEntryIsIgnoredWhole) {
    ScriptedConsole console;
    console.push_paste("QAG\r");
    console.push_keys("x");
    EXPECT_EQ(console.getch(), 'x');
    console.push_paste("Y");
    console.push_keys("n");
    EXPECT_EQ(console.getche(), 'n');
    EXPECT_EQ(console.row(1), "n");
}

TEST(Entry, EnterLeavesTheCursorAtTheStartOfTheNextRow) {
    ScriptedConsole console("Name\r");
    console.printf("Prompt: ");
    read_line(console, 39);
    EXPECT_EQ(console.row(1), "Prompt: Name");
    EXPECT_EQ(console.wherey(), 2);
    // wherey counts from 1 but cursor_x from 0, so 2 and 0 together mean the start of the second
    // row.
    EXPECT_EQ(console.screen().cursor_x(), 0);
}

// The keys without a character come once on an empty line and once behind a typed one.
TEST(Entry, KeysWithoutACharacterTypeNothing) {
    ScriptedConsole console;
    console.push_key(key_up);
    console.push_keys("a");
    console.push_key(key_function_1 + 4);
    console.push_keys("\r");
    EXPECT_EQ(read_line(console, 10), "a");
}

// The signal arrives after two digits and before any Enter. The entry must throw and not return
// the 12 typed so far.
TEST(Entry, AClosedConsoleEndsAnEntry) {
    ScriptedConsole console("12");
    console.push_signal(1);
    EXPECT_THROW(number_entry(console), ConsoleClosed);
    EXPECT_THROW(console.getch(), ConsoleClosed);  // and stays closed
}

// Without an Enter the entry asks for more keys than the script has. The scripted console throws
// then, so a wrong script ends its test instead of leaving it waiting.
TEST(Entry, AnEntryPastTheScriptFailsLoudly) {
    ScriptedConsole console("12");
    EXPECT_THROW(number_entry(console), ScriptRanOut);
}

}  // namespace
