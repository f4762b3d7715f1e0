/*
 * Wraps SQLite's C calls so that handles are freed by destructors and failures surface as
 * HistoryError. A Connection is opened first; Statements and Transactions hold a reference to it
 * and must be destroyed before it. A Statement is prepared once, bound, stepped and read column by
 * column, then reset before it is bound again. The description given to a Statement or Transaction
 * ends up in the text of its errors, next to SQLite's message for the connection.
 */
#include "history/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace history_sqlite {

namespace {

// Long enough for another of our tools to finish its record.
constexpr int busy_timeout_ms = 10'000;

}  // namespace

Connection::Connection(const std::string& path, Mode mode) : path_(path) {
    // Neither mode passes SQLITE_OPEN_CREATE, so a missing file fails to open. NOMUTEX drops
    // SQLite's own locking of the connection: two threads must not use it at once.
    const int flags = (mode == Mode::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX;
    const int status = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (status != SQLITE_OK) {
        // The handle holds the reason even when the open failed.
        const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(status);
        // Closed only after the reason was copied, since the message's memory belongs to the
        // handle.
        sqlite3_close(db_);
        db_ = nullptr;
        throw error("open", reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busy_timeout_ms);
    try {
        // SQLite keeps this setting per connection and ignores a change inside a transaction, so
        // it is set before one can begin.
        execute("PRAGMA foreign_keys = ON", "open");
        if (mode == Mode::read_write) execute("PRAGMA synchronous = FULL", "open");
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handle is released
        // here.
        sqlite3_close(db_);
        throw;
    }
}

Connection::~Connection() {
    // Every statement is finalized by then, so the close cannot be refused.
    sqlite3_close(db_);
}

void Connection::execute(const std::string& sql, const std::string& doing) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) throw error(doing);
}

std::int64_t Connection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t Connection::changes() const {
    return sqlite3_changes64(db_);
}

HistoryError Connection::error(const std::string& doing) const {
    return error(doing, sqlite3_errmsg(db_));
}

HistoryError Connection::error(const std::string& doing, const std::string& reason) const {
    return history_error(path_, doing, reason);
}

Statement::Statement(Connection& connection, const char* sql, std::string doing)
    : connection_(connection), doing_(std::move(doing)) {
    // Only the first statement in sql is compiled; any text after it is ignored.
    if (sqlite3_prepare_v2(connection_.handle(), sql, -1, &statement_, nullptr) != SQLITE_OK)
        throw connection_.error(doing_);
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) throw connection_.error(doing_);
    return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so value may go before the step. The explicit
    // size keeps embedded NULs.
    if (sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        throw connection_.error(doing_);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
    if (value) return bind(index, *value);
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) throw connection_.error(doing_);
    return *this;
}

Statement& Statement::bind(int index, std::span<const std::byte> value) {
    // No bytes still bind a blob: a null pointer would bind NULL.
    const int status = value.empty() ? sqlite3_bind_zeroblob(statement_, index, 0)
                                     : sqlite3_bind_blob64(statement_, index, value.data(),
                                                           value.size(), SQLITE_TRANSIENT);
    if (status != SQLITE_OK) throw connection_.error(doing_);
    return *this;
}

bool Statement::step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    throw connection_.error(doing_);
}

void Statement::run() {
    while (step()) {
    }
}

// Bound values survive a reset: a parameter that is not bound again keeps its last value.
void Statement::reset() {
    // A failed step's error was thrown then; reset() would only repeat it.
    sqlite3_reset(statement_);
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::text(int column) const {
    const auto* characters = sqlite3_column_text(statement_, column);
    // Asked for after the text, because fetching the text may convert the value and change its
    // size.
    const int size = sqlite3_column_bytes(statement_, column);
    if (!characters) return {};
    return std::string(reinterpret_cast<const char*>(characters), static_cast<std::size_t>(size));
}

std::optional<std::string> Statement::optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return text(column);
}

std::vector<std::byte> Statement::blob(int column) const {
    const auto* bytes = static_cast<const std::byte*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    // SQLite returns a null pointer for an empty blob too, so NULL and no bytes both give an empty
    // vector; is_null() tells them apart.
    if (!bytes) return {};
    return std::vector<std::byte>(bytes, bytes + size);
}

Transaction::Transaction(Connection& connection, Kind kind, std::string doing)
    : connection_(connection), doing_(std::move(doing)) {
    connection_.execute(kind == Kind::write ? "BEGIN IMMEDIATE" : "BEGIN", doing_);
}

// Calls sqlite3_exec directly and ignores its result, as execute() could throw out of the
// destructor.
Transaction::~Transaction() {
    // A failed statement or commit may have ended the transaction already.
    if (open_ && !sqlite3_get_autocommit(connection_.handle()))
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    connection_.execute("COMMIT", doing_);
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back
    // whatever is open.
    open_ = false;
}

}  // namespace history_sqlite
