// reference_tables: the least that a plain program does for what embsetup
// --list and --import do with the world's tables, as the benchmark's
// measure of them.
//   reference_tables list world      the seven tables as one JSON object
//   reference_tables list TABLE      one table as tab-separated values
//   reference_tables import FILE     the world in JSON from FILE
// The listing takes the shared directory lock, reads the files and writes
// the same bytes as embsetup. The import reads the files and the input,
// takes the input apart and checks each value against its field (its range,
// or its room and code page 437); for each file that changes it takes the
// exclusive lock, reads the file again under it, records the old bytes and
// the changes in an SQLite history (synchronous FULL, the rollback journal),
// writes a new copy (its mode and extended attributes kept; fsync, rename,
// fsync of the directory) and then marks the record's files written, in one
// transaction each for all the files; a record holds the file's old bytes,
// the digest of its new ones and each change. Exits 1 on
// input that it refuses, 2 on a file that it cannot read or write.
#include <fcntl.h>
#include <nettle/sha2.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "data/field_value.h"
#include "data/records.h"
#include "data/text_field.h"

namespace {

// Exiting skips the destructors of locals, but the kernel closes the descriptors and with them the
// directory lock. Callers rely on it not returning and go on without an else.
[[noreturn]] void fail(int status, const std::string& why) {
    std::fprintf(stderr, "reference_tables: %s\n", why.c_str());
    std::exit(status);
}

// A table: its name, its file, its rows and the names of the columns that
// number them (a monster's level and number from 1).
struct Table {
    // Matched against the command line by list and against the JSON members by import.
    const char* name;
    // Its record is a view, written through even when the Table is const, so the Records behind it
    // must outlive the tables.
    GameFile file;
    std::size_t entries;
    // At most two names, since import keeps a row's numbers in an array of two.
    std::vector<const char*> keys;
};

// The order here is the order of the world listing, and the position is the index that Change and
// the list of files use. The options have one row and no key, so they are always entry 0.
std::vector<Table> tables_of(Records& r) {
    return {{"players", users_file(r.userbase), player_slots, {"slot"}},
            {"monsters",
             monsters_file(r.monsters),
             monster_levels * monsters_per_level,
             {"level", "monster"}},
            {"weapons", weapons_file(r.weapon), weapon_entries, {"weapon"}},
            {"armours", armour_file(r.armour), armour_entries, {"armour"}},
            {"classes", clas_file(r.clas), class_entries, {"class"}},
            {"bar", converse_file(r.converse), converse_lines, {"line"}},
            {"options", config_file(r.configuration), 1, {}}};
}

// The table with two keys splits its entry: with ten monsters to a level, entry 23 is level 3,
// monster 4. Other tables show the entry itself, counted from 0. import does the reverse.
std::size_t key_number(const Table& table, std::size_t entry, std::size_t key) {
    if (table.keys.size() == 2)
        return key == 0 ? entry / monsters_per_level + 1 : entry % monsters_per_level + 1;
    return entry;
}

void read_file(const GameFile& file) {
    const int fd = open(file.name, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // Directories, pipes and devices are turned down here, before the record is touched.
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        fail(2, std::string("cannot read ") + file.name);
    // Cleared first, so a file shorter than its record leaves zeros at the end and not bytes from
    // an earlier read; import reads files twice into the same memory.
    std::memset(file.record.data(), 0, file.record.size());
    const ssize_t got = read(fd, file.record.data(), file.record.size());
    close(fd);
    if (got < 0) fail(2, std::string("cannot read ") + file.name);
}

// The returned descriptor is the lock: it holds until the caller closes it or the process ends.
int lock_directory(int operation) {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || flock(fd, operation) != 0) fail(2, "cannot lock the directory");
    return fd;
}

// ------------------------------------------------------------------ list

// Each byte's glyph in UTF-8 (a tab or line break as a blank), and as the
// content of a JSON string.
struct Glyphs {
    // Filled once per listing, so that put_value just looks up each byte.
    std::array<std::string, 256> plain, json;
    Glyphs() {
        for (int byte = 0; byte < 256; ++byte) {
            // A tab or line break inside a value would split a row of the tab-separated form.
            char32_t c =
                byte == '\t' || byte == '\n' || byte == '\r' ? U' ' : cp437_to_unicode(byte);
            std::string& text = plain[byte];
            if (c < 0x80) {
                text = static_cast<char>(c);
            } else if (c < 0x800) {
                // The shift binds before the |: U+00E9 gives C3 from its top bits and A9 from its
                // low six.
                text = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            } else {
                // Three bytes reach up to U+FFFF, which covers the code page: U+2588 becomes E2 96
                // 88.
                text = {static_cast<char>(0xE0 | c >> 12),
                        static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))};
            }
            // Quote and backslash are the printable characters that JSON wants escaped.
            json[byte] = text == "\"" ? "\\\"" : text == "\\" ? "\\\\" : text;
        }
    }
};

void put_number(std::string& out, long long number) {
    // A long long needs at most 20 characters, the sign included, so to_chars cannot run out of
    // room; it writes no closing zero, hence the append by range.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void put_value(std::string& out, const Glyphs& glyphs, const Table& table, const FieldArray& field,
               std::size_t entry, bool json) {
    const auto bytes = value_bytes(std::span<const std::byte>(table.file.record), field, entry);
    // Numbers leave here without quotes in both forms; what follows handles text alone.
    if (field.kind == FieldKind::int16) return put_number(out, number_in<std::int16_t>(bytes));
    if (field.kind == FieldKind::uint32) return put_number(out, number_in<std::uint32_t>(bytes));
    if (json) out += '"';
    for (const char c : field_text({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        out += (json ? glyphs.json : glyphs.plain)[static_cast<unsigned char>(c)];
    if (json) out += '"';
}

void put_json_rows(std::string& out, const Glyphs& glyphs, const Table& table) {
    out += "[\n";
    for (std::size_t entry = 0; entry < table.entries; ++entry) {
        // The comma goes before each row but the first, so none trails after the last.
        out += entry ? ",\n    {\n" : "    {\n";
        // Shared by the keys and the fields: a table without keys starts with its first field and
        // no comma.
        const char* separator = "";
        for (std::size_t k = 0; k < table.keys.size(); ++k) {
            out += separator;
            out += "      \"";
            out += table.keys[k];
            out += "\": ";
            put_number(out, static_cast<long long>(key_number(table, entry, k)));
            separator = ",\n";
        }
        for (const FieldArray& field : table.file.fields) {
            out += separator;
            out += "      \"";
            out += field.name;
            out += "\": ";
            put_value(out, glyphs, table, field, entry, true);
            separator = ",\n";
        }
        out += "\n    }";
    }
    out += "\n  ]";
}

void put_tsv(std::string& out, const Glyphs& glyphs, const Table& table) {
    const char* separator = "";
    // exchange yields the empty string once and a tab from then on; the comma operator puts the
    // separator before the name.
    for (const char* key : table.keys) out += std::exchange(separator, "\t"), out += key;
    for (const FieldArray& field : table.file.fields)
        out += std::exchange(separator, "\t"), out += field.name;
    out += '\n';
    for (std::size_t entry = 0; entry < table.entries; ++entry) {
        // Reset for each row, because the row before left it at a tab.
        separator = "";
        for (std::size_t k = 0; k < table.keys.size(); ++k) {
            out += std::exchange(separator, "\t");
            put_number(out, static_cast<long long>(key_number(table, entry, k)));
        }
        for (const FieldArray& field : table.file.fields) {
            out += std::exchange(separator, "\t");
            put_value(out, glyphs, table, field, entry, false);
        }
        out += '\n';
    }
}

int list(std::string_view which) {
    // Value-initialised, and the views in tables point into it, so it is declared before them.
    Records records{};
    std::vector<Table> tables = tables_of(records);
    const int lock = lock_directory(LOCK_SH);
    for (const Table& table : tables)
        if (which == "world" || which == table.name) read_file(table.file);
    // The lock covers just the reads; the listing is formatted from memory, so a slow reader of
    // the output holds up no save.
    close(lock);
    const Glyphs glyphs;
    std::string out;
    if (which == "world") {
        out += "{\n";
        for (std::size_t t = 0; t < tables.size(); ++t) {
            out += t ? ",\n  \"" : "  \"";
            out += tables[t].name;
            out += "\": ";
            put_json_rows(out, glyphs, tables[t]);
        }
        out += "\n}\n";
    } else {
        for (const Table& table : tables)
            if (which == table.name) put_tsv(out, glyphs, table);
    }
    // fwrite may do no more than fill the buffer, so a full disk can first show at the flush.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        fail(2, "cannot write the listing");
    return 0;
}

// ---------------------------------------------------------------- import

// A value of the input: a number or a text.
struct Value {
    // Tells which of the other two counts; the unused one stays 0 or empty.
    bool is_text = false;
    long long number = 0;
    std::string text;
};

// Takes apart JSON of the listing's shape: an object of tables, each an
// array of row objects of scalar members.
class Reader {
  public:
    // Keeps a view, so the text must outlive the reader.
    explicit Reader(std::string_view text) : text_(text) {}

    // Skips white space, then takes c or ends the program, so the calls in import need no checks
    // of their own.
    void expect(char c) {
        skip_space();
        if (at_ >= text_.size() || text_[at_] != c) fail(1, "syntax error");
        ++at_;
    }
    // Whether the next character is c, taken when it is.
    bool next_is(char c) {
        skip_space();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    // White space after the closing brace is accepted, anything else is not.
    void end() {
        skip_space();
        if (at_ != text_.size()) fail(1, "syntax error after the document");
    }

    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (at_ >= text_.size()) fail(1, "unterminated string");
            const char c = text_[at_++];
            if (c == '"') return out;
            // The cast keeps bytes from 0x80 up, the parts of UTF-8 characters, from counting as
            // negative and so as control characters. They pass through raw here; code_page_bytes
            // decodes them.
            if (static_cast<unsigned char>(c) < 0x20) fail(1, "control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) fail(1, "unterminated string");
            switch (const char e = text_[at_++]) {
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    put_utf8(out, escaped_code_point());
                    break;
                default:
                    // Quote, backslash and slash stand for themselves after a backslash; other
                    // letters are refused.
                    if (e != '"' && e != '\\' && e != '/') fail(1, "bad escape");
                    out += e;
            }
        }
    }

    Value value() {
        skip_space();
        // The quote is only looked at here, since string expects to take it itself.
        if (at_ < text_.size() && text_[at_] == '"') return {true, 0, string()};
        long long number = 0;
        // from_chars stops at the first character that is no digit: of "12.5" it takes 12, and the
        // caller then fails on the point. A number too large for long long is an error here.
        const auto [end, error] =
            std::from_chars(text_.data() + at_, text_.data() + text_.size(), number);
        if (error != std::errc{}) fail(1, "not a number");
        at_ = static_cast<std::size_t>(end - text_.data());
        return {false, number, {}};
    }

  private:
    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    unsigned hex4() {
        if (at_ + 4 > text_.size()) fail(1, "bad escape");
        unsigned value = 0;
        // Comparing the end pointer demands four digits: "00g1" stops after two and is refused.
        if (std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16).ptr !=
            text_.data() + at_ + 4)
            fail(1, "bad escape");
        at_ += 4;
        return value;
    }
    char32_t escaped_code_point() {
        const unsigned high = hex4();
        // Outside the surrogate range the four digits are the character itself.
        if (high < 0xD800 || high > 0xDFFF) return high;
        // A low surrogate may not come first, and a high one needs a second escape right behind
        // it.
        if (high > 0xDBFF || !text_.substr(at_).starts_with("\\u")) fail(1, "bad surrogate");
        at_ += 2;
        const unsigned low = hex4();
        if (low < 0xDC00 || low > 0xDFFF) fail(1, "bad surrogate");
        // D83D and DE00 make 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }
    static void put_utf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Reached through surrogate pairs alone; code_page_bytes later refuses such a
            // character in a text field.
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    std::string_view text_;
    // Never passes the end of text_, as each step forward is checked against its size first.
    std::size_t at_ = 0;
};

// A text in UTF-8 made the bytes of code page 437; refused when a
// character is not UTF-8 or not in the code page.
std::string code_page_bytes(std::string_view text) {
    // The reverse of cp437_to_unicode, built at the first call and kept: indexed by code point,
    // with -1 where the code page has no such character.
    static const auto byte_of = [] {
        std::vector<short> bytes(0x10000, -1);
        // Byte 0, tab and the line breaks get no entry, so an imported text cannot put them into a
        // field; the listing shows the last three as blanks.
        for (int byte = 1; byte < 256; ++byte)
            if (byte != '\t' && byte != '\n' && byte != '\r')
                bytes[cp437_to_unicode(byte)] = static_cast<short>(byte);
        return bytes;
    }();
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 110 begins two bytes, 1110 three.
        const int length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
        if (i + length > text.size()) fail(1, "a text that is not UTF-8");
        // The shifted mask strips the length bits: for C3 A9 it is 0x1F, leaving 3, and 3 << 6 |
        // 0x29 is 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next >> 6 != 2) fail(1, "a text that is not UTF-8");
            c = c << 6 | (next & 0x3F);
        }
        i += length;
        // The limit is tested first because byte_of has just 0x10000 elements.
        if (c >= 0x10000 || byte_of[c] < 0) fail(1, "a character outside code page 437");
        out += static_cast<char>(byte_of[c]);
    }
    return out;
}

// One value that changes: its file, entry, field and new bytes.
struct Change {
    // An index into the tables, used by import to group the changes by file.
    std::size_t table;
    std::size_t entry;
    // Points into the table's field list, which has to outlive the change.
    const FieldArray* field;
    // The whole value as it will stand in the file, not just the bytes that differ.
    std::vector<std::byte> bytes;
};

// The changes that a row's value makes, checked against its field.
void check_value(const Table& table, std::size_t t, std::size_t entry, const FieldArray& field,
                 const Value& given, std::vector<Change>& changes) {
    const auto now = value_bytes(std::span<const std::byte>(table.file.record), field, entry);
    // A copy, so the record in memory keeps its old bytes until the history has them.
    std::vector<std::byte> bytes(now.begin(), now.end());
    if (field.kind == FieldKind::text) {
        if (!given.is_text) fail(1, "not a string");
        const std::string stored = code_page_bytes(given.text);
        // Measured after the conversion: a U+00E9 takes two bytes in the input but one of the
        // field's room.
        if (stored.size() > field.room()) fail(1, "a text longer than its room");
        set_field_text({reinterpret_cast<char*>(bytes.data()), bytes.size()}, stored);
    } else {
        if (given.is_text) fail(1, "not an integer");
        // Checked before the narrowing casts below, which would turn 40000 into -25536 for an
        // int16.
        if (given.number < field.lowest() || given.number > field.highest())
            fail(1, "out of range");
        if (field.kind == FieldKind::int16)
            store_number(std::span(bytes), static_cast<std::int16_t>(given.number));
        else
            store_number(std::span(bytes), static_cast<std::uint32_t>(given.number));
    }
    // A value equal to the stored one makes no change, so a file given back as it was listed need
    // not be rewritten.
    if (!std::equal(bytes.begin(), bytes.end(), now.begin()))
        changes.push_back({t, entry, &field, bytes});
}

std::string whole_file(const char* name) {
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(2, std::string("cannot read ") + name);
    std::string text;
    char buffer[65536];
    ssize_t got;
    // Reads until the end instead of asking for a size, so the input may be a pipe.
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

// Runs one or more statements. A failure ends the process, and a transaction still open is then
// never committed.
void sqlite_step(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(2, sqlite3_errmsg(db));
}

// The SHA-256 of what a file holds once its changes are made, by which an
// undo sees that the file is still what the import wrote.
std::string after_digest(const std::vector<Table>& tables, std::size_t t,
                         const std::vector<Change>& changes) {
    const GameFile& file = tables[t].file;
    // Works on a copy, because record_history still needs the old bytes in the record. The digest
    // covers the full record, which is just what write_new_copy writes.
    std::vector<std::byte> after(file.record.begin(), file.record.end());
    for (const Change& change : changes)
        if (change.table == t)
            std::copy(change.bytes.begin(), change.bytes.end(),
                      value_bytes(std::span(after), *change.field, change.entry).begin());
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, after.size(), reinterpret_cast<const std::uint8_t*>(after.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    std::string hex;
    for (const std::uint8_t byte : digest) {
        constexpr char digits[] = "0123456789abcdef";
        // The high half comes first: 0xA7 becomes "a7".
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// The old bytes of each changed file, the digest of its new bytes and its
// changes, as one record of the history, whose files are marked applied
// once they are written.
struct HistoryRecord {
    // Stays open between record_history and mark_applied, which closes it.
    sqlite3* db;
    sqlite3_int64 number;
};

// Takes the old bytes from the tables' records, so it must run after the read under the exclusive
// lock and before import copies the changes in.
HistoryRecord record_history(const std::vector<Table>& tables,
                             const std::vector<std::size_t>& files,
                             const std::vector<Change>& changes) {
    sqlite3* db = nullptr;
    if (sqlite3_open("reference-history.sqlite", &db) != SQLITE_OK)
        fail(2, "cannot open the history");
    // Both settings come before BEGIN, as SQLite does not change them inside a transaction.
    sqlite_step(db, "PRAGMA synchronous = FULL");
    sqlite_step(db, "PRAGMA journal_mode = DELETE");
    sqlite_step(db,
                "CREATE TABLE IF NOT EXISTS records(number INTEGER PRIMARY KEY, time INTEGER,"
                " user TEXT, action TEXT);"
                "CREATE TABLE IF NOT EXISTS files(record INTEGER, name TEXT, before BLOB,"
                " after_digest TEXT, applied INTEGER);"
                "CREATE TABLE IF NOT EXISTS changes(record INTEGER, file TEXT, entry INTEGER,"
                " field TEXT, old BLOB, new BLOB)");
    // IMMEDIATE takes the write lock at once, so another writer is met here and not halfway
    // through the inserts.
    sqlite_step(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* insert_record = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO records(time, user, action)"
                       " VALUES(strftime('%s'), ?, 'import world')",
                       -1, &insert_record, nullptr);
    const passwd* user = getpwuid(getuid());
    // A user id without a passwd entry is stored as an empty name.
    sqlite3_bind_text(insert_record, 1, user ? user->pw_name : "", -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert_record) != SQLITE_DONE) fail(2, sqlite3_errmsg(db));
    sqlite3_finalize(insert_record);
    // Read before the next inserts, which would change the last row id.
    const sqlite3_int64 record = sqlite3_last_insert_rowid(db);
    sqlite3_stmt* file = nullptr;
    sqlite3_stmt* change = nullptr;
    // The closing 0 is applied; mark_applied sets it once the files are written.
    sqlite3_prepare_v2(db, "INSERT INTO files VALUES(?, ?, ?, ?, 0)", -1, &file, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO changes VALUES(?, ?, ?, ?, ?, ?)", -1, &change, nullptr);
    for (const std::size_t t : files) {
        const GameFile& game_file = tables[t].file;
        sqlite3_bind_int64(file, 1, record);
        sqlite3_bind_text(file, 2, game_file.name, -1, SQLITE_STATIC);
        // SQLITE_STATIC makes no copy: the bytes must stay in place until the step, as the record
        // and the string after do.
        sqlite3_bind_blob(file, 3, game_file.record.data(),
                          static_cast<int>(game_file.record.size()), SQLITE_STATIC);
        const std::string after = after_digest(tables, t, changes);
        sqlite3_bind_text(file, 4, after.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(file) != SQLITE_DONE) fail(2, sqlite3_errmsg(db));
        // A statement has to be reset before its values can be bound again for the next file.
        sqlite3_reset(file);
    }
    for (const Change& each : changes) {
        const Table& table = tables[each.table];
        // The record still holds the value from before the import, which becomes the old column
        // beside the new.
        const auto old =
            value_bytes(std::span<const std::byte>(table.file.record), *each.field, each.entry);
        sqlite3_bind_int64(change, 1, record);
        sqlite3_bind_text(change, 2, table.file.name, -1, SQLITE_STATIC);
        sqlite3_bind_int64(change, 3, static_cast<sqlite3_int64>(each.entry));
        sqlite3_bind_text(change, 4, each.field->name, -1, SQLITE_STATIC);
        sqlite3_bind_blob(change, 5, old.data(), static_cast<int>(old.size()), SQLITE_STATIC);
        sqlite3_bind_blob(change, 6, each.bytes.data(), static_cast<int>(each.bytes.size()),
                          SQLITE_STATIC);
        if (sqlite3_step(change) != SQLITE_DONE) fail(2, sqlite3_errmsg(db));
        sqlite3_reset(change);
    }
    sqlite3_finalize(file);
    sqlite3_finalize(change);
    // With synchronous FULL the old bytes are on the disk when this returns, before the first game
    // file is touched.
    sqlite_step(db, "COMMIT");
    return {db, record};
}

void mark_applied(const HistoryRecord& record) {
    // One UPDATE covers the files of this record. It is reached only when write_new_copy has
    // returned for each, since a failure there exits and leaves applied at 0.
    const std::string sql =
        "UPDATE files SET applied = 1 WHERE record = " + std::to_string(record.number);
    sqlite_step(record.db, sql.c_str());
    sqlite3_close(record.db);
}

// The record as a new copy that replaces the file whole: the file's mode
// and extended attributes kept, and refused while another process has the
// file open for writing (the read lease would not be granted).
void write_new_copy(const GameFile& file, int directory) {
    const auto refuse = [&] { fail(2, std::string("cannot write ") + file.name); };
    const int old = open(file.name, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // The lease is asked for and given back at once; old then serves as the source of the mode and
    // the attributes.
    if (old < 0 || fcntl(old, F_SETLEASE, F_RDLCK) != 0 || fcntl(old, F_SETLEASE, F_UNLCK) != 0 ||
        fstat(old, &status) != 0)
        refuse();
    const std::string copy = "." + std::string(file.name) + "." + std::to_string(getpid());
    // Made in the same directory so that the rename below can be atomic, with mode 0600 until
    // fchmod gives it the old file's.
    const int fd = openat(directory, copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || fchmod(fd, status.st_mode & 07777) != 0) refuse();
    // A file system without attributes answers -1, which max turns into an empty list.
    std::vector<char> names(
        static_cast<std::size_t>(std::max<ssize_t>(flistxattr(old, nullptr, 0), 0)));
    if (!names.empty() && flistxattr(old, names.data(), names.size()) > 0)
        for (const char* name = names.data(); name < names.data() + names.size();
             name += std::strlen(name) + 1) {
            char value[4096];
            const ssize_t length = fgetxattr(old, name, value, sizeof value);
            if (length >= 0) fsetxattr(fd, name, value, static_cast<std::size_t>(length), 0);
        }
    close(old);
    // The order carries the guarantee: the content is flushed before the rename makes it visible,
    // and the directory after it, so that the new name lasts through a crash.
    if (write(fd, file.record.data(), file.record.size()) !=
            static_cast<ssize_t>(file.record.size()) ||
        fsync(fd) != 0 || close(fd) != 0 ||
        renameat(directory, copy.c_str(), directory, file.name) != 0 || fsync(directory) != 0)
        refuse();
}

int import(const char* input_name) {
    Records records{};
    std::vector<Table> tables = tables_of(records);
    // This first read takes no lock: it serves to check the input and find what changes, and those
    // files are read again before they are written.
    for (const Table& table : tables) read_file(table.file);
    const std::string input = whole_file(input_name);

    Reader reader(input);
    std::vector<Change> changes;
    reader.expect('{');
    if (!reader.next_is('}')) {
        do {
            const std::string name = reader.string();
            reader.expect(':');
            std::size_t t = 0;
            while (t < tables.size() && name != tables[t].name) ++t;
            if (t == tables.size()) fail(1, "unknown table");
            const Table& table = tables[t];
            // One flag for each row of this table, to catch a row given twice.
            std::vector<bool> seen(table.entries);
            reader.expect('[');
            // In a do-while loop continue jumps to the condition, so an empty array still goes on
            // to the comma and the next table.
            if (reader.next_is(']')) continue;
            do {
                reader.expect('{');
                // A table without keys leaves both at 0 and so reaches its one row.
                std::size_t numbers[2] = {0, 0};
                // Held back until the row is complete, because the members that number it may come
                // after its fields.
                std::vector<std::pair<const FieldArray*, Value>> cells;
                if (!reader.next_is('}')) {
                    do {
                        const std::string member = reader.string();
                        reader.expect(':');
                        const Value given = reader.value();
                        std::size_t k = 0;
                        while (k < table.keys.size() && member != table.keys[k]) ++k;
                        if (k < table.keys.size()) {
                            numbers[k] = static_cast<std::size_t>(given.number);
                            // Goes to the test for a comma, as a key is no field to be checked.
                            continue;
                        }
                        const FieldArray* field = find_field(table.file.fields, member);
                        if (!field) fail(1, "unknown column");
                        cells.emplace_back(field, given);
                    } while (reader.next_is(','));
                    reader.expect('}');
                }
                // The reverse of key_number: with ten monsters to a level, level 3 and monster 4
                // give 2 * 10 + 4 - 1 = 23.
                const std::size_t entry =
                    table.keys.size() == 2 ? (numbers[0] - 1) * monsters_per_level + numbers[1] - 1
                                           : numbers[0];
                // The range is tested first, so seen is not indexed past its end. A slot of -1 has
                // become a huge unsigned number and fails here.
                if (entry >= table.entries || seen[entry])
                    fail(1, "a row that is not there or given twice");
                seen[entry] = true;
                for (const auto& [field, given] : cells)
                    check_value(table, t, entry, *field, given, changes);
            } while (reader.next_is(','));
            reader.expect(']');
        } while (reader.next_is(','));
        reader.expect('}');
    }
    // Up to here nothing has been written, so a refusal anywhere in the input leaves the files as
    // they were.
    reader.end();
    // Without changes neither the lock nor the history is touched.
    if (changes.empty()) return 0;

    // The files that change, under the exclusive lock: read again, recorded,
    // written.
    std::vector<std::size_t> files;
    // Lists each table once, in the order of its first change.
    for (const Change& change : changes)
        if (std::find(files.begin(), files.end(), change.table) == files.end())
            files.push_back(change.table);
    const int directory = lock_directory(LOCK_EX);
    // What other programs saved since the first read is picked up here and kept, except in the
    // fields that the import changes.
    for (const std::size_t t : files) read_file(tables[t].file);
    const HistoryRecord record = record_history(tables, files, changes);
    // Only now do the records in memory take the new bytes; the history already has the old ones.
    for (const Change& change : changes) {
        const Table& table = tables[change.table];
        std::copy(change.bytes.begin(), change.bytes.end(),
                  value_bytes(table.file.record, *change.field, change.entry).begin());
    }
    for (const std::size_t t : files) write_new_copy(tables[t].file, directory);
    mark_applied(record);
    // The lock is held until the record is marked, so other holders of it do not see the import
    // half done.
    close(directory);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The view compares the characters; comparing argv[1] itself with the literal would compare
    // addresses.
    if (argc == 3 && std::string_view(argv[1]) == "list") return list(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "import") return import(argv[2]);
    std::fprintf(stderr, "usage: reference_tables list world|TABLE | import FILE\n");
    return 2;
}
