// A thin hold on SQLite's C API for the history: a connection, its
// statements and its transactions, each released by its destructor, and
// every failure thrown as a HistoryError that names the database, what was
// being done and SQLite's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/history.h"

struct sqlite3;
struct sqlite3_stmt;

namespace history_sqlite {

class Connection {
  public:
    enum class Mode { read_write, read_only };
    // Opens the database at path, waiting up to 10 s for another program's
    // lock at each step; foreign keys are enforced, and a write is on the
    // disk when its transaction's commit returns.
    Connection(const std::string& path, Mode mode);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // Runs statements that return no rows of interest.
    void execute(const std::string& sql, const std::string& doing);
    std::int64_t last_insert_rowid() const;
    // The number of rows that the last statement changed.
    std::int64_t changes() const;

    // "history PATH: DOING: REASON", with SQLite's reason for the last
    // failure on this connection.
    HistoryError error(const std::string& doing) const;
    HistoryError error(const std::string& doing, const std::string& reason) const;

  private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement(Connection& connection, const char* sql, std::string doing);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters from 1, as in the SQL text.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, const std::string& value);
    Statement& bind(int index, const std::optional<std::string>& value);
    Statement& bind(int index, std::span<const std::byte> value);

    // The next row; false when there is none left (or the statement is done).
    bool step();
    // step() for a statement that returns no row.
    void run();
    // Makes the statement ready to be bound and run again, without
    // parsing its SQL again.
    void reset();

    // Columns from 0.
    bool is_null(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::vector<std::byte> blob(int column) const;

  private:
    Connection& connection_;
    sqlite3_stmt* statement_ = nullptr;
    std::string doing_;
};

// A transaction that is rolled back unless it was committed, so no throw
// leaves one open. A write transaction takes the write lock at once
// (waiting for it as long as the busy timeout lets), so it cannot fail
// halfway for a writer that got in first; a read one sees one state of the
// database throughout.
class Transaction {
  public:
    enum class Kind { read, write };
    Transaction(Connection& connection, Kind kind, std::string doing);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

  private:
    Connection& connection_;
    std::string doing_;
    bool open_ = true;
};

}  // namespace history_sqlite
