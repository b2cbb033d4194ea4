// The results database in one SQLite file. WAL mode lets readers carry on while one program
// writes; the busy time-out lets Vorlane, vorlane-cli and a second Vorlane on the same station
// wait for each other's short transactions instead of failing. The wait is bounded: a program
// that holds the file longer (a copy tool, a stuck reader) must not hold the station, whose
// test then waits in the queue.

#include "store/SqlSession.h"

#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// How long one statement waits for another connection's lock, in milliseconds; after that SQLite
// gives up with SQLITE_BUSY, which is reported as retryable.
constexpr int kBusyTimeoutMs = 3000;

// Reads the row the statement stands on, without copying. The view Text returns points into
// SQLite's own memory and dies with the next step or reset, so a visitor that keeps a text must
// copy it.
class SqliteCursor final : public SqlCursor {
public:
    explicit SqliteCursor(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    bool IsNull(int c) const override { return sqlite3_column_type(m_stmt, c) == SQLITE_NULL; }
    double Double(int c) const override { return sqlite3_column_double(m_stmt, c); }
    long long Int(int c) const override { return sqlite3_column_int64(m_stmt, c); }
    std::string_view Text(int c) const override {
        // The text is asked for before its length: reading a column as text may convert it, and
        // sqlite3_column_bytes then counts the converted form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        return text ? std::string_view(text,
                                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, c)))
                    : std::string_view();
    }

private:
    sqlite3_stmt* m_stmt;
};

// Owns the connection and a cache of compiled statements. Exec and Query share one path: Prepare
// finds or compiles the statement, Bind resets it and sets its values, the loop steps it to
// SQLITE_DONE, and Fail turns an error into flags for the caller. The connection is opened without
// SQLite's mutex, so one thread at a time may use a session.
class SqliteSession final : public SqlSession {
public:
    SqliteSession(sqlite3* db, std::string path) : m_db(db), m_strPath(std::move(path)) {}
    ~SqliteSession() override {
        // Statements go first: sqlite3_close refuses a connection that still has some and would
        // leave it open.
        for (auto& [sql, stmt] : m_statements) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(m_db);
    }
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    std::string Describe() const override { return "SQLite database " + m_strPath; }

    bool BeginWrite(SqlError& error) override { return Simple("BEGIN IMMEDIATE", error); }
    bool Commit(SqlError& error) override { return Simple("COMMIT", error); }
    void Rollback() override {
        // Autocommit is off only inside a transaction. SQLite ends one by itself after some
        // errors, such as a full disk, so this makes Rollback a harmless call when nothing is
        // open.
        if (!sqlite3_get_autocommit(m_db)) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    bool Exec(const std::string& sql, const std::vector<SqlValue>& params,
              std::vector<SqlRow>* rows, SqlError& error) override {
        sqlite3_stmt* stmt = Prepare(sql, error);
        if (!stmt || !Bind(stmt, params, error)) {
            return false;
        }
        const int columns = sqlite3_column_count(stmt);
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                return Fail(stmt, error);
            }
            // Without `rows` the statement still runs to its end and its results are dropped. With
            // it, rows are appended to what the vector already holds.
            if (rows) {
                SqlRow row(static_cast<std::size_t>(columns));
                for (int c = 0; c < columns; ++c) {
                    if (sqlite3_column_type(stmt, c) != SQLITE_NULL) {
                        const auto* text = sqlite3_column_text(stmt, c);
                        row[static_cast<std::size_t>(c)] =
                            std::string(reinterpret_cast<const char*>(text),
                                        static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
                    }
                }
                rows->push_back(std::move(row));
            }
        }
        sqlite3_reset(stmt);
        return true;
    }

    bool Query(const std::string& sql, const std::vector<SqlValue>& params,
               const SqlRowVisitor& visit, SqlError& error) override {
        sqlite3_stmt* stmt = Prepare(sql, error);
        if (!stmt || !Bind(stmt, params, error)) {
            return false;
        }
        // One cursor serves the whole result, as it reads whatever row the statement has reached.
        // The visitor must not run the same SQL text on this session: the cache would hand out
        // this very statement and Bind would reset it in mid-read.
        const SqliteCursor cursor(stmt);
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                return Fail(stmt, error);
            }
            visit(cursor);
        }
        sqlite3_reset(stmt);
        return true;
    }

    bool ExecScript(const std::string& sql, SqlError& error) override {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message is SQLite's allocation, so it is copied before it is freed; freeing a
            // null one does nothing.
            error.message = message ? message : sqlite3_errmsg(m_db);
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    bool TableExists(const std::string& name, bool& exists, SqlError& error) override {
        std::vector<SqlRow> rows;
        if (!Exec("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {name},
                  &rows, error)) {
            return false;
        }
        // The count comes back as text: "1" for a table that is there, "0" for one that is not.
        exists = !rows.empty() && rows[0][0] && *rows[0][0] != "0";
        return true;
    }

    bool InsertReturningId(const std::string& sql, const std::vector<SqlValue>& params,
                           std::int64_t& id, SqlError& error) override {
        if (!Exec(sql, params, nullptr, error)) {
            return false;
        }
        // The connection remembers its last inserted rowid, so this must directly follow the
        // insert. It is the test's id because IdColumnType makes that column an alias of the
        // rowid.
        id = sqlite3_last_insert_rowid(m_db);
        return true;
    }

    // Runs one insert per point, compiled once since the text stays the same. A failure leaves the
    // earlier points in place, so the caller needs a transaction to undo them.
    bool InsertPoints(std::int64_t testId, const std::vector<RecordedPoint>& points,
                      SqlError& error) override {
        const std::string sql =
            "INSERT INTO points (test_id, idx, input, carrier, noise, npr, ns_tmp, fs_tmp, "
            "rx_tmp, dn_tmp, tx_comp, rx_comp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        // Keeps the order of the vector: three points are stored with idx 0, 1 and 2.
        std::int64_t i = 0;
        for (const RecordedPoint& p : points) {
            // A reading that is absent is stored as NULL, which keeps it apart from a measured 0.
            auto t = [](const std::optional<std::int16_t>& v) -> SqlValue {
                if (v) {
                    return std::int64_t{*v};
                }
                return std::monostate{};
            };
            if (!Exec(sql,
                      {testId, i++, p.input, p.carrier, p.noise, p.npr, t(p.nsTmp), t(p.fsTmp),
                       t(p.rxTmp), t(p.dnTmp), t(p.txComp), t(p.rxComp)},
                      nullptr, error)) {
                return false;
            }
        }
        return true;
    }

    const char* IdColumnType() const override { return "INTEGER PRIMARY KEY"; }
    bool LockSchema(SqlError&) override { return true; } // BEGIN IMMEDIATE holds the lock

private:
    bool Simple(const char* sql, SqlError& error) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            error.message = sqlite3_errmsg(m_db);
            error.retryable = sqlite3_errcode(m_db) == SQLITE_BUSY;
            return false;
        }
        return true;
    }

    // The key is the exact SQL text, and a text that fails to compile is not kept. Statements stay
    // for the life of the session; SQLite recompiles them itself when the schema changes.
    sqlite3_stmt* Prepare(const std::string& sql, SqlError& error) {
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) {
            return it->second;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            error.message = sqlite3_errmsg(m_db);
            sqlite3_finalize(stmt);
            return nullptr;
        }
        m_statements.emplace(sql, stmt);
        return stmt;
    }

    bool Bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params, SqlError& error) {
        // SQLite refuses to bind to a statement in mid-run, so the reset comes first. Clearing
        // makes a parameter without a value NULL instead of the previous run's value.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1: params[0] fills the first "?".
            const int n = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (const auto* v = std::get_if<std::int64_t>(&params[i])) {
                rc = sqlite3_bind_int64(stmt, n, *v);
            } else if (const auto* d = std::get_if<double>(&params[i])) {
                rc = sqlite3_bind_double(stmt, n, *d);
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                // SQLITE_TRANSIENT makes SQLite take its own copy; the binding stays on the cached
                // statement after the caller's string is gone.
                rc = sqlite3_bind_text(stmt, n, s->data(), static_cast<int>(s->size()),
                                       SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_null(stmt, n);
            }
            if (rc != SQLITE_OK) {
                error.message = sqlite3_errmsg(m_db);
                return false;
            }
        }
        return true;
    }

    // Values the file will never take, however often they are offered: a constraint other than
    // the identity, a type or size it refuses. A busy, locked, full or read-only file passes.
    static bool IsPermanent(int code) {
        // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067 =
        // 8 * 256 + 19, and 19 is SQLITE_CONSTRAINT.
        switch (code & 0xff) {
        case SQLITE_CONSTRAINT:
            return code != SQLITE_CONSTRAINT_UNIQUE && code != SQLITE_CONSTRAINT_PRIMARYKEY;
        case SQLITE_MISMATCH:
        case SQLITE_TOOBIG:
        case SQLITE_RANGE:
            return true;
        default:
            return false;
        }
    }

    // Reads code and message before the reset, while they still describe the failed step, and
    // leaves the statement ready for its next use.
    bool Fail(sqlite3_stmt* stmt, SqlError& error) {
        const int code = sqlite3_extended_errcode(m_db);
        error.message = sqlite3_errmsg(m_db);
        error.uniqueViolation = code == SQLITE_CONSTRAINT_UNIQUE;
        error.retryable = (code & 0xff) == SQLITE_BUSY;
        error.permanent = IsPermanent(code);
        sqlite3_reset(stmt);
        return false;
    }

    sqlite3* m_db;
    std::string m_strPath;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

} // namespace

std::unique_ptr<SqlSession> OpenSqliteSession(const std::string& path, std::string& error,
                                              bool create) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &db,
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr);
    // Only a file that is really absent gets this message; one that exists but cannot be opened
    // falls through to SQLite's own.
    if (rc == SQLITE_CANTOPEN && !create && ::access(path.c_str(), F_OK) != 0) {
        error = "there is no results database " + path;
        sqlite3_close(db);
        return nullptr;
    }
    // SQLite usually hands back a handle even when opening fails, and it must be closed. It is
    // null only when memory ran out, hence the text from the code alone.
    if (rc != SQLITE_OK) {
        error = "cannot open the SQLite database " + path + ": " +
                (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // WAL lets a reader and a writer work at once. A database that cannot switch (a read-only
    // file) stays as it is: reading works and a write fails, which the caller handles.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // SQLite keeps this setting per connection and ignores a change inside a transaction, so it is
    // made here, before any begins.
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    return std::make_unique<SqliteSession>(db, path);
}
