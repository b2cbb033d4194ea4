#pragma once
// The database connection beneath the results store: one implementation for SQLite, one for
// PostgreSQL. Statements are written with "?" for every value and the values are always bound
// as parameters, never pasted into the text.

#include "store/TestRecord.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

// A cell of a result row as the store reads it: NULL reads as 0 (or `fallback`), or as empty.
inline double ToDouble(const std::optional<std::string>& s) {
    return s ? std::strtod(s->c_str(), nullptr) : 0.0;
}
inline long long ToInt(const std::optional<std::string>& s, long long fallback = 0) {
    return s ? std::strtoll(s->c_str(), nullptr, 10) : fallback;
}
inline std::string ToText(const std::optional<std::string>& s) {
    return s ? *s : std::string();
}

// One row of a result read where it lies, each cell as the type its column holds: numbers are
// never turned into text and back (a lot's summary reads every test's few figures). NULL
// reads as 0 or as empty. Valid only during the call that hands it over.
class SqlCursor {
public:
    virtual ~SqlCursor() = default;
    virtual bool IsNull(int column) const = 0;
    virtual double Double(int column) const = 0;         // a floating-point or integer column
    virtual long long Int(int column) const = 0;         // an integer column
    virtual std::string_view Text(int column) const = 0; // a text column
};
using SqlRowVisitor = std::function<void(const SqlCursor&)>;

struct SqlError {
    std::string message;
    bool uniqueViolation = false; // another writer recorded the same identity first
    bool retryable = false;       // a serialization failure or dead-lock: run it again
    // The database refuses this statement's values for good (a text it cannot store, a value
    // out of range, a constraint): asking again gives the same answer. A connection that
    // failed, a lock or a time-out, a full or read-only database are not: they pass.
    bool permanent = false;
};

class SqlSession {
public:
    virtual ~SqlSession() = default;
    // What the store is, for messages: "SQLite database /path" or "PostgreSQL database ...".
    virtual std::string Describe() const = 0;
    // A transaction that will write: SQLite takes the write lock at once (so two writers wait
    // for each other in the busy time-out instead of failing at commit).
    virtual bool BeginWrite(SqlError& error) = 0;
    virtual bool Commit(SqlError& error) = 0;
    virtual void Rollback() = 0;
    // Runs one statement with its parameters; the result rows (as text, NULL absent) go to
    // `rows` when given.
    virtual bool Exec(const std::string& sql, const std::vector<SqlValue>& params,
                      std::vector<SqlRow>* rows, SqlError& error) = 0;
    // Runs one query and hands each result row to `visit`, in the order the server sends them.
    virtual bool Query(const std::string& sql, const std::vector<SqlValue>& params,
                       const SqlRowVisitor& visit, SqlError& error) = 0;
    // Statements run without parameters, one after the other (the schema's migrations).
    virtual bool ExecScript(const std::string& sql, SqlError& error) = 0;
    virtual bool TableExists(const std::string& name, bool& exists, SqlError& error) = 0;
    // Inserts a row and returns its new id.
    virtual bool InsertReturningId(const std::string& sql, const std::vector<SqlValue>& params,
                                   std::int64_t& id, SqlError& error) = 0;
    virtual bool InsertPoints(std::int64_t testId, const std::vector<RecordedPoint>& points,
                              SqlError& error) = 0;
    // Inserts a new test's row (`insertSql`, an INSERT INTO tests with `params`) and its
    // points in one statement, its own transaction, where the database can: one round trip to
    // a server instead of five. `inserted` is false when a test of the same contents (or station
    // and file path) is there already, or when this database records in steps only; the caller then
    // takes the steps in a transaction of its own.
    virtual bool InsertTestAtOnce(const std::string& insertSql, const std::vector<SqlValue>& params,
                                  const std::vector<RecordedPoint>& points, bool& inserted,
                                  SqlError& error) {
        (void)insertSql;
        (void)params;
        (void)points;
        (void)error;
        inserted = false;
        return true;
    }
    // The type of the tests' id column in CREATE TABLE.
    virtual const char* IdColumnType() const = 0;
    // Serialises migrations between programs opening the same database at once; released at
    // the end of the transaction.
    virtual bool LockSchema(SqlError& error) = 0;
};

std::unique_ptr<SqlSession> OpenSqliteSession(const std::string& path, std::string& error,
                                              bool create = true);
std::unique_ptr<SqlSession> OpenPostgresSession(const std::string& conninfo, std::string& error);
