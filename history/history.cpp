#include "history/history.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#include "data/symlink_rule.h"
#include "history/compression.h"
#include "history/sqlite.h"
#include "text/printable.h"

using history_sqlite::Connection;
using history_sqlite::Statement;
using history_sqlite::Transaction;

namespace {

// The version of the tables below, kept in the database's user_version: 0
// is a database that has none yet.
constexpr std::int64_t schema_version = 1;

// A record's files are its rows in files, in the order they were added
// (position); its value changes likewise. A file's bytes before are in
// contents, once for each digest, whichever records share them.
constexpr const char* schema = R"sql(
CREATE TABLE records(
    number INTEGER PRIMARY KEY AUTOINCREMENT,
    time INTEGER NOT NULL,
    user TEXT NOT NULL,
    sudo_user TEXT NOT NULL,
    program TEXT NOT NULL,
    action TEXT NOT NULL);
CREATE INDEX records_by_time ON records(time);
CREATE TABLE contents(
    digest TEXT PRIMARY KEY,
    size INTEGER NOT NULL,
    compressed BLOB NOT NULL);
CREATE TABLE files(
    record INTEGER NOT NULL REFERENCES records(number) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    before_digest TEXT REFERENCES contents(digest),
    before_size INTEGER NOT NULL,
    after_digest TEXT,
    applied INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(record, position),
    UNIQUE(record, name));
CREATE INDEX files_by_name ON files(name, record);
CREATE INDEX files_by_before_digest ON files(before_digest);
CREATE TABLE changes(
    record INTEGER NOT NULL REFERENCES records(number) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    file TEXT NOT NULL,
    entry INTEGER NOT NULL,
    field TEXT NOT NULL,
    old BLOB NOT NULL,
    new BLOB NOT NULL,
    kind TEXT NOT NULL CHECK(kind IN ('written', 'overwritten', 'theirs')),
    PRIMARY KEY(record, position));
)sql";

const char* kind_name(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::written:
            return "written";
        case ChangeKind::overwritten:
            return "overwritten";
        case ChangeKind::theirs:
            return "theirs";
    }
    return "written";
}

ChangeKind kind_of(const std::string& name) {
    if (name == "overwritten") return ChangeKind::overwritten;
    if (name == "theirs") return ChangeKind::theirs;
    return ChangeKind::written;
}

// The login name of the real user, or its number where it has none.
std::string real_user() {
    const uid_t uid = getuid();
    if (const passwd* entry = getpwuid(uid); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    return std::to_string(uid);
}

std::string sudo_user() {
    const char* name = std::getenv("SUDO_USER");
    return name ? name : "";
}

std::int64_t user_version(Connection& connection) {
    Statement version(connection, "PRAGMA user_version", "open");
    return version.step() ? version.integer(0) : 0;
}

bool has_tables(Connection& connection) {
    Statement tables(connection, "SELECT 1 FROM sqlite_master LIMIT 1", "open");
    return tables.step();
}

// Throws unless version is ours; false when the database has no tables yet.
bool check_version(Connection& connection, std::int64_t version) {
    if (version == schema_version) return true;
    if (version == 0 && !has_tables(connection)) return false;
    if (version == 0) throw connection.error("open", "it holds other tables than a history's");
    throw connection.error("open", "its tables are of version " + std::to_string(version) +
                                       ", not " + std::to_string(schema_version));
}

// Made missing with the mode that the game files get (0666 less the
// umask), which other users of the game directory may need; SQLite would
// make it 0644. Its journal takes the same mode.
void create_if_missing(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        close(fd);
        return;
    }
    if (errno != EEXIST) throw history_error(path, "create", std::strerror(errno));
}

// The database's name is a symlink followed only as a game file's is: root
// is not led by another user's link to write or show a file of root's.
void check_link(const std::string& path) {
    if (const FollowCheck check = check_symlinks(path); check.refusal)
        throw HistoryError("history " + check.refusal->message());
}

void bind_size(Statement& statement, int index, std::size_t size) {
    const auto most = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    statement.bind(index, static_cast<std::int64_t>(std::min(size, most)));
}

std::string in_record(std::int64_t number) {
    return "record " + std::to_string(number);
}

// The summaries of every record, newest first, or of the one numbered.
std::vector<RecordSummary> summaries(Connection& connection, std::optional<std::int64_t> number,
                                     const std::string& doing) {
    const std::string one = number ? " WHERE number = ?1" : "";
    Statement rows(connection,
                   ("SELECT number, time, user, sudo_user, program, action,"
                    " (SELECT count(*) FROM changes c WHERE c.record = r.number"
                    "   AND c.kind IN ('written', 'overwritten')),"
                    " NOT EXISTS (SELECT 1 FROM files f WHERE f.record = r.number AND NOT applied)"
                    " FROM records r" +
                    one + " ORDER BY number DESC")
                       .c_str(),
                   doing);
    if (number) rows.bind(1, *number);
    std::vector<RecordSummary> records;
    std::unordered_map<std::int64_t, std::size_t> index;
    while (rows.step()) {
        RecordSummary& record = records.emplace_back();
        record.number = rows.integer(0);
        record.time = rows.integer(1);
        record.user = rows.text(2);
        record.sudo_user = rows.text(3);
        record.program = rows.text(4);
        record.action = rows.text(5);
        record.fields = static_cast<std::size_t>(rows.integer(6));
        record.applied = rows.integer(7) != 0;
        index.emplace(record.number, records.size() - 1);
    }
    Statement files(connection,
                    (std::string("SELECT record, name FROM files") +
                     (number ? " WHERE record = ?1" : "") + " ORDER BY record, position")
                        .c_str(),
                    doing);
    if (number) files.bind(1, *number);
    while (files.step()) {
        if (auto found = index.find(files.integer(0)); found != index.end())
            records[found->second].files.push_back(files.text(1));
    }
    return records;
}

}  // namespace

HistoryError history_error(const std::string& path, const std::string& doing,
                           const std::string& reason) {
    return HistoryError("history " + printable(path) + ": " + doing + ": " + reason);
}

std::string history_path() {
    const char* path = std::getenv("EMBRITH_HISTORY");
    return path && *path ? path : "embrith-history.sqlite";
}

PruneLimits prune_limits() {
    PruneLimits limits;
    const char* text = std::getenv("EMBRITH_HISTORY_DAYS");
    if (!text || !*text) return limits;
    const char* end = text + std::strlen(text);
    // Digits alone: from_chars would take a leading minus sign.
    if (!std::all_of(text, end, [](char c) { return c >= '0' && c <= '9'; })) return limits;
    int days = 0;
    const auto [stop, error] = std::from_chars(text, end, days);
    if (error == std::errc() && stop == end && days >= 1) limits.days = days;
    return limits;
}

struct History::Database {
    Database(const std::string& path, Connection::Mode mode) : connection(path, mode) {}
    Connection connection;
};

History::History(std::unique_ptr<Database> database) : database_(std::move(database)) {}

History::~History() = default;

std::unique_ptr<History> History::open() {
    const std::string path = history_path();
    check_link(path);
    create_if_missing(path);
    auto database = std::make_unique<Database>(path, Connection::Mode::read_write);
    Connection& connection = database->connection;
    // The default journal, which also works where the database is shared
    // over a network (WAL would not), and whatever an earlier program set.
    connection.execute("PRAGMA journal_mode = DELETE", "open");
    if (!check_version(connection, user_version(connection))) {
        // Two programs may open a new history at once: the one that gets
        // the write lock first makes the tables.
        Transaction transaction(connection, Transaction::Kind::write, "create its tables");
        if (!check_version(connection, user_version(connection))) {
            connection.execute(schema, "create its tables");
            connection.execute("PRAGMA user_version = " + std::to_string(schema_version),
                               "create its tables");
        }
        transaction.commit();
    }
    return std::unique_ptr<History>(new History(std::move(database)));
}

std::unique_ptr<History> History::open_existing() {
    const std::string path = history_path();
    check_link(path);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return nullptr;
        throw history_error(path, "open", std::strerror(errno));
    }
    const auto read_version = [&](std::unique_ptr<Database>& database) {
        database = std::make_unique<Database>(path, Connection::Mode::read_only);
        return user_version(database->connection);
    };
    std::unique_ptr<Database> database;
    std::int64_t version = 0;
    try {
        version = read_version(database);
    } catch (const HistoryError& read_only_error) {
        // A change that a crash cut short left its journal behind, which only
        // a connection that may write rolls back; then it reads as before.
        try {
            Database writer(path, Connection::Mode::read_write);
            user_version(writer.connection);
        } catch (const HistoryError&) {
            throw read_only_error;
        }
        version = read_version(database);
    }
    // A file that open() made but has no tables in yet holds no history yet.
    if (!check_version(database->connection, version)) return nullptr;
    return std::unique_ptr<History>(new History(std::move(database)));
}

namespace {

// A new record's row, by the user running this process now; its number.
std::int64_t insert_record(Connection& connection, const std::string& program,
                           const std::string& action) {
    Statement insert(connection,
                     "INSERT INTO records(time, user, sudo_user, program, action)"
                     " VALUES(?, ?, ?, ?, ?)",
                     "begin a record");
    insert.bind(1, static_cast<std::int64_t>(std::time(nullptr)))
        .bind(2, real_user())
        .bind(3, sudo_user())
        .bind(4, program)
        .bind(5, action)
        .run();
    return connection.last_insert_rowid();
}

// The rows of a file's value changes, numbered on from position, inside
// the caller's transaction. A file may change hundreds of values, so they
// go many rows to a statement, parsed once: each run of a statement builds
// a table of the kinds for the column's check, which costs more than a row.
void insert_changes(Connection& connection, std::int64_t record, std::int64_t position,
                    const std::vector<ValueChange>& changes, const std::string& doing) {
    constexpr std::size_t rows_per_insert = 64;
    constexpr int columns = 8;
    const auto insert_of = [&](std::size_t rows) {
        std::string sql =
            "INSERT INTO changes(record, position, file, entry, field, old, new, kind) VALUES";
        for (std::size_t row = 0; row < rows; ++row)
            sql += row == 0 ? "(?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?)";
        return std::make_unique<Statement>(connection, sql.c_str(), doing);
    };
    std::unique_ptr<Statement> statement;
    for (std::size_t first = 0; first < changes.size(); first += rows_per_insert) {
        const std::size_t rows = std::min(rows_per_insert, changes.size() - first);
        // Only the last group may be shorter, with a statement of its own.
        if (!statement || rows < rows_per_insert) statement = insert_of(rows);
        Statement& insert = *statement;
        insert.reset();
        for (std::size_t row = 0; row < rows; ++row) {
            const ValueChange& change = changes[first + row];
            const int at = static_cast<int>(row) * columns;
            insert.bind(at + 1, record).bind(at + 2, position++).bind(at + 3, change.file);
            bind_size(insert, at + 4, change.entry);
            insert.bind(at + 5, change.field)
                .bind(at + 6, std::span<const std::byte>(change.old_bytes))
                .bind(at + 7, std::span<const std::byte>(change.new_bytes))
                .bind(at + 8, std::string(kind_name(change.kind)));
        }
        insert.run();
    }
}

// Where a record's next file and next value change go: its first of each
// for a new record.
struct Positions {
    std::int64_t file = 0;
    std::int64_t change = 0;
};

Positions next_positions(Connection& connection, std::int64_t record, const std::string& doing) {
    Statement next(connection,
                   "SELECT (SELECT coalesce(max(position) + 1, 0) FROM files WHERE record = ?1),"
                   " (SELECT coalesce(max(position) + 1, 0) FROM changes WHERE record = ?1)",
                   doing);
    if (!next.bind(1, record).step()) return {};
    return {next.integer(0), next.integer(1)};
}

// A file's rows in a record at positions, its bytes before stored once,
// inside the caller's transaction.
void insert_file(Connection& connection, std::int64_t record, const Positions& positions,
                 const FileChange& file, const std::vector<ValueChange>& changes,
                 const std::string& doing) {
    std::optional<std::string> before_digest;
    if (file.before) {
        const std::span<const std::byte> bytes(*file.before);
        before_digest = digest_of(bytes);
        Statement known(connection, "SELECT 1 FROM contents WHERE digest = ?", doing);
        if (!known.bind(1, *before_digest).step()) {
            Statement store(connection,
                            "INSERT INTO contents(digest, size, compressed) VALUES(?, ?, ?)",
                            doing);
            store.bind(1, *before_digest);
            bind_size(store, 2, bytes.size());
            store.bind(3, compressed(bytes)).run();
        }
    }
    Statement insert(connection,
                     "INSERT INTO files(record, position, name, before_digest, before_size,"
                     " after_digest) VALUES(?, ?, ?, ?, ?, ?)",
                     doing);
    insert.bind(1, record).bind(2, positions.file).bind(3, file.name).bind(4, before_digest);
    bind_size(insert, 5, file.before ? file.before->size() : 0);
    insert.bind(6, file.after_digest).run();
    insert_changes(connection, record, positions.change, changes, doing);
}

// Marks the record's file of that name applied, inside the caller's
// transaction, if there is one.
void mark_file_applied(Connection& connection, std::int64_t record, const std::string& name) {
    const std::string doing = "mark " + name + " applied in " + in_record(record);
    Statement update(connection, "UPDATE files SET applied = 1 WHERE record = ? AND name = ?",
                     doing);
    update.bind(1, record).bind(2, name).run();
    if (connection.changes() == 0) throw connection.error(doing, "the record has no such file");
}

}  // namespace

std::int64_t History::begin(const std::string& program, const std::string& action) {
    return insert_record(database_->connection, program, action);
}

std::int64_t History::begin_with_file(const std::string& program, const std::string& action,
                                      const FileChange& file,
                                      const std::vector<ValueChange>& changes) {
    Connection& connection = database_->connection;
    Transaction transaction(connection, Transaction::Kind::write, "begin a record");
    const std::int64_t record = insert_record(connection, program, action);
    insert_file(connection, record, Positions{}, file, changes,
                "add " + file.name + " to " + in_record(record));
    transaction.commit();
    return record;
}

void History::add_file(std::int64_t record, const FileChange& file,
                       const std::vector<ValueChange>& changes,
                       const std::vector<std::string>& now_applied) {
    Connection& connection = database_->connection;
    const std::string doing = "add " + file.name + " to " + in_record(record);
    Transaction transaction(connection, Transaction::Kind::write, doing);
    for (const std::string& name : now_applied) mark_file_applied(connection, record, name);
    insert_file(connection, record, next_positions(connection, record, doing), file, changes,
                doing);
    transaction.commit();
}

void History::mark_applied(std::int64_t record, const std::string& name) {
    mark_file_applied(database_->connection, record, name);
}

std::vector<RecordSummary> History::records() const {
    Connection& connection = database_->connection;
    const std::string doing = "read the records";
    Transaction transaction(connection, Transaction::Kind::read, doing);
    std::vector<RecordSummary> records = summaries(connection, std::nullopt, doing);
    transaction.commit();
    return records;
}

std::optional<RecordDetail> History::record(std::int64_t number) const {
    Connection& connection = database_->connection;
    const std::string doing = "read " + in_record(number);
    Transaction transaction(connection, Transaction::Kind::read, doing);
    std::vector<RecordSummary> found = summaries(connection, number, doing);
    if (found.empty()) return std::nullopt;
    RecordDetail detail{std::move(found.front()), {}, {}};

    Statement files(connection,
                    "SELECT name, before_digest, before_size, after_digest, applied FROM files"
                    " WHERE record = ? ORDER BY position",
                    doing);
    files.bind(1, number);
    while (files.step()) {
        detail.files.push_back({files.text(0), files.optional_text(1),
                                static_cast<std::size_t>(files.integer(2)), files.optional_text(3),
                                files.integer(4) != 0});
    }
    Statement changes(connection,
                      "SELECT file, entry, field, old, new, kind FROM changes"
                      " WHERE record = ? ORDER BY position",
                      doing);
    changes.bind(1, number);
    while (changes.step()) {
        detail.changes.push_back({changes.text(0), static_cast<std::size_t>(changes.integer(1)),
                                  changes.text(2), changes.blob(3), changes.blob(4),
                                  kind_of(changes.text(5))});
    }
    transaction.commit();
    return detail;
}

std::vector<std::byte> History::stored_bytes(const std::string& digest) const {
    Connection& connection = database_->connection;
    const std::string doing = "read the bytes stored as " + digest;
    Statement content(connection, "SELECT size, compressed FROM contents WHERE digest = ?", doing);
    if (!content.bind(1, digest).step()) throw connection.error(doing, "none are stored");
    const std::int64_t size = content.integer(0);
    std::optional<std::vector<std::byte>> bytes;
    if (size >= 0) bytes = decompressed(content.blob(1), static_cast<std::size_t>(size));
    if (!bytes || digest_of(*bytes) != digest) throw connection.error(doing, "they are damaged");
    return std::move(*bytes);
}

std::vector<RecordedFile> History::files_before(std::int64_t number) const {
    Connection& connection = database_->connection;
    // Each name's row in the lowest record from number on that has it.
    Statement rows(connection,
                   "SELECT name, before_digest, before_size FROM files f WHERE record >= ?1"
                   " AND record = (SELECT min(record) FROM files g"
                   "   WHERE g.name = f.name AND g.record >= ?1)"
                   " ORDER BY record, position",
                   "read the files before " + in_record(number));
    rows.bind(1, number);
    std::vector<RecordedFile> files;
    while (rows.step()) {
        RecordedFile& file = files.emplace_back();
        file.name = rows.text(0);
        file.before_digest = rows.optional_text(1);
        file.before_size = static_cast<std::size_t>(rows.integer(2));
    }
    return files;
}

std::size_t History::prune(const PruneLimits& limits) {
    Connection& connection = database_->connection;
    const std::string doing = "prune";
    const std::int64_t cutoff =
        static_cast<std::int64_t>(std::time(nullptr)) - std::int64_t{limits.days} * 86400;
    // Too old, and not among the newest keep: by the index on time, a look
    // at the oldest records alone when none is too old.
    constexpr const char* prunable =
        " FROM records WHERE time < ?1"
        " AND number NOT IN (SELECT number FROM records ORDER BY number DESC LIMIT ?2)";
    const auto bind_limits = [&](Statement& statement) {
        statement.bind(1, cutoff);
        bind_size(statement, 2, limits.keep);
    };
    {
        // Looked for first without the write lock, which another program
        // may hold for a while.
        Statement any(connection, (std::string("SELECT 1") + prunable + " LIMIT 1").c_str(), doing);
        bind_limits(any);
        if (!any.step()) return 0;
    }
    Transaction transaction(connection, Transaction::Kind::write, doing);
    Statement remove(connection, (std::string("DELETE") + prunable).c_str(), doing);
    bind_limits(remove);
    remove.run();
    // Their files and changes go with them (ON DELETE CASCADE).
    const auto removed = static_cast<std::size_t>(connection.changes());
    if (removed > 0) {
        connection.execute(
            "DELETE FROM contents WHERE NOT EXISTS"
            " (SELECT 1 FROM files WHERE files.before_digest = contents.digest)",
            doing);
    }
    transaction.commit();
    return removed;
}
