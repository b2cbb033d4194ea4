// The results database on a PostgreSQL server shared by the stations of a line. The
// connection string comes from the settings or the command line and never holds a password:
// libpq finds it in its own password file, service file or environment variables.

#include "store/SqlSession.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <libpq-fe.h>

namespace {

// Migrations of programs opening the same server at once wait for each other on this lock.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(730001)";

std::string Number(double d) {
    if (std::isnan(d)) {
        return "NaN";
    }
    if (std::isinf(d)) {
        return d > 0 ? "Infinity" : "-Infinity";
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

// "?" placeholders as the server's "$1", "$2", … (the statements hold no "?" elsewhere).
std::string Numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out += "$" + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

void Quiet(void*, const char*) {}

// SQLSTATEs that refuse the values themselves, the same at every attempt: data exceptions
// (22…, a text the database's encoding cannot hold among them), integrity (23…, the identity's
// own conflict aside, which the store resolves), program limits (54…). A lost connection
// (08…), a lock or statement time-out (55P03, 57014), a server shutting down (57P…), a full
// disk (53…) or a missing right (42501) pass, and the test waits in the queue.
bool IsPermanent(const char* state) {
    if (std::strncmp(state, "22", 2) == 0 || std::strncmp(state, "54", 2) == 0) {
        return true;
    }
    return std::strncmp(state, "23", 2) == 0 && std::strcmp(state, "23505") != 0;
}

// The points' columns, and the values of all of a test's points as one array per column
// (AddPointArrays), which the server turns back into rows.
constexpr const char* kPointColumns = "(test_id, idx, input, carrier, noise, npr, ns_tmp, "
                                      "fs_tmp, rx_tmp, dn_tmp, tx_comp, rx_comp)";
constexpr const char* kPointArrays =
    "unnest(?::int[], ?::float8[], ?::float8[], ?::float8[], ?::float8[], ?::int2[], "
    "?::int2[], ?::int2[], ?::int2[], ?::int2[], ?::int2[])";

void AddPointArrays(const std::vector<RecordedPoint>& points, std::vector<SqlValue>& params) {
    std::string cols[11];
    for (auto& c : cols) {
        c = "{";
    }
    auto add = [](std::string& col, const std::string& v) {
        if (col.size() > 1) {
            col += ',';
        }
        col += v;
    };
    auto t = [](const std::optional<std::int16_t>& v) {
        return v ? std::to_string(*v) : std::string("NULL");
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const RecordedPoint& p = points[i];
        add(cols[0], std::to_string(i));
        add(cols[1], Number(p.input));
        add(cols[2], Number(p.carrier));
        add(cols[3], Number(p.noise));
        add(cols[4], Number(p.npr));
        add(cols[5], t(p.nsTmp));
        add(cols[6], t(p.fsTmp));
        add(cols[7], t(p.rxTmp));
        add(cols[8], t(p.dnTmp));
        add(cols[9], t(p.txComp));
        add(cols[10], t(p.rxComp));
    }
    for (auto& c : cols) {
        c += "}";
        params.emplace_back(std::move(c));
    }
}

class PgResult {
public:
    explicit PgResult(PGresult* r) : m_r(r) {}
    ~PgResult() { PQclear(m_r); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return m_r; }

private:
    PGresult* m_r;
};

// The server's type numbers (pg_type.oid) of the columns a cursor reads in binary.
constexpr Oid kBoolOid = 16, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kFloat4Oid = 700,
              kFloat8Oid = 701;

// A big-endian unsigned integer of `n` bytes.
std::uint64_t BigEndian(const char* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    }
    return v;
}

// A row of a result in the server's binary format: numbers arrive as their bytes, so neither
// side prints or parses them.
class PgCursor final : public SqlCursor {
public:
    PgCursor(PGresult* res, const std::vector<Oid>& types) : m_res(res), m_types(types) {}
    void SetRow(int row) { m_row = row; }

    bool IsNull(int c) const override { return PQgetisnull(m_res, m_row, c) != 0; }
    double Double(int c) const override {
        if (IsNull(c)) {
            return 0.0;
        }
        const char* p = PQgetvalue(m_res, m_row, c);
        switch (m_types[static_cast<std::size_t>(c)]) {
        case kFloat8Oid: {
            const std::uint64_t bits = BigEndian(p, 8);
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case kFloat4Oid: {
            const auto bits = static_cast<std::uint32_t>(BigEndian(p, 4));
            float f = 0;
            std::memcpy(&f, &bits, sizeof f);
            return static_cast<double>(f);
        }
        default:
            return static_cast<double>(Int(c));
        }
    }
    long long Int(int c) const override {
        if (IsNull(c)) {
            return 0;
        }
        const char* p = PQgetvalue(m_res, m_row, c);
        switch (m_types[static_cast<std::size_t>(c)]) {
        case kInt8Oid:
            return static_cast<long long>(BigEndian(p, 8));
        case kInt4Oid:
            return static_cast<std::int32_t>(BigEndian(p, 4));
        case kInt2Oid:
            return static_cast<std::int16_t>(BigEndian(p, 2));
        case kBoolOid:
            return p[0] != 0 ? 1 : 0;
        case kFloat8Oid:
        case kFloat4Oid:
            return static_cast<long long>(Double(c));
        default:
            return 0;
        }
    }
    std::string_view Text(int c) const override {
        if (IsNull(c)) {
            return {};
        }
        return {PQgetvalue(m_res, m_row, c),
                static_cast<std::size_t>(PQgetlength(m_res, m_row, c))};
    }

private:
    PGresult* m_res;
    const std::vector<Oid>& m_types;
    int m_row = 0;
};

class PostgresSession final : public SqlSession {
public:
    explicit PostgresSession(PGconn* conn) : m_conn(conn) {}
    ~PostgresSession() override { PQfinish(m_conn); }
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    std::string Describe() const override {
        std::string where = PQhost(m_conn) ? PQhost(m_conn) : "";
        return "PostgreSQL database " + std::string(PQdb(m_conn)) + " on " + where;
    }

    bool BeginWrite(SqlError& error) override {
        return Connected(error) && Exec("BEGIN", {}, nullptr, error);
    }
    bool Commit(SqlError& error) override { return Exec("COMMIT", {}, nullptr, error); }
    void Rollback() override {
        if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            PQclear(PQexec(m_conn, "ROLLBACK"));
        }
    }

    bool Exec(const std::string& sql, const std::vector<SqlValue>& params,
              std::vector<SqlRow>* rows, SqlError& error) override {
        PgResult res(Run(sql, params, 0));
        return Collect(res.get(), rows, error);
    }

    bool Query(const std::string& sql, const std::vector<SqlValue>& params,
               const SqlRowVisitor& visit, SqlError& error) override {
        PgResult res(Run(sql, params, 1));
        if (!Collect(res.get(), nullptr, error)) {
            return false;
        }
        std::vector<Oid> types(static_cast<std::size_t>(PQnfields(res.get())));
        for (std::size_t c = 0; c < types.size(); ++c) {
            types[c] = PQftype(res.get(), static_cast<int>(c));
        }
        PgCursor cursor(res.get(), types);
        const int n = PQntuples(res.get());
        for (int r = 0; r < n; ++r) {
            cursor.SetRow(r);
            visit(cursor);
        }
        return true;
    }

    bool ExecScript(const std::string& sql, SqlError& error) override {
        PgResult res(PQexec(m_conn, sql.c_str()));
        return Collect(res.get(), nullptr, error);
    }

    bool TableExists(const std::string& name, bool& exists, SqlError& error) override {
        std::vector<SqlRow> rows;
        if (!Exec("SELECT to_regclass(?) IS NOT NULL", {name}, &rows, error)) {
            return false;
        }
        exists = !rows.empty() && rows[0][0] && *rows[0][0] == "t";
        return true;
    }

    bool InsertReturningId(const std::string& sql, const std::vector<SqlValue>& params,
                           std::int64_t& id, SqlError& error) override {
        std::vector<SqlRow> rows;
        if (!Exec(sql + " RETURNING id", params, &rows, error)) {
            return false;
        }
        if (rows.empty() || !rows[0][0]) {
            error.message = "the server returned no id";
            return false;
        }
        id = std::stoll(*rows[0][0]);
        return true;
    }

    // All points of a test in one statement: one array per column.
    bool InsertPoints(std::int64_t testId, const std::vector<RecordedPoint>& points,
                      SqlError& error) override {
        if (points.empty()) {
            return true;
        }
        std::vector<SqlValue> params{testId};
        AddPointArrays(points, params);
        return Exec(std::string("INSERT INTO points ") + kPointColumns +
                        " SELECT ?::bigint, * FROM " + kPointArrays,
                    params, nullptr, error);
    }

    // A new test and its points in one statement: the row goes in unless its contents (or its
    // station and file path) are there already, and the points go in only with it.
    bool InsertTestAtOnce(const std::string& insertSql, const std::vector<SqlValue>& params,
                          const std::vector<RecordedPoint>& points, bool& inserted,
                          SqlError& error) override {
        inserted = false;
        if (!Connected(error)) {
            return false;
        }
        std::vector<SqlValue> values = params;
        AddPointArrays(points, values);
        std::vector<SqlRow> rows;
        if (!Exec("WITH t AS (" + insertSql +
                      " ON CONFLICT DO NOTHING RETURNING id), p AS "
                      "(INSERT INTO points " +
                      kPointColumns + " SELECT t.id, u.* FROM t, " + kPointArrays +
                      " AS u) SELECT id FROM t",
                  values, &rows, error)) {
            return false;
        }
        inserted = !rows.empty();
        return true;
    }

    const char* IdColumnType() const override { return "BIGSERIAL PRIMARY KEY"; }
    bool LockSchema(SqlError& error) override { return Exec(kSchemaLock, {}, nullptr, error); }

private:
    // A server restarted since the last test: connect again before giving up.
    bool Connected(SqlError& error) {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            PQreset(m_conn);
            if (PQstatus(m_conn) != CONNECTION_OK) {
                error.message = Message();
                return false;
            }
        }
        return true;
    }

    // One statement with its values as text; the rows come back as text (0) or binary (1).
    PGresult* Run(const std::string& sql, const std::vector<SqlValue>& params, int resultFormat) {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* v = std::get_if<std::int64_t>(&params[i])) {
                texts[i] = std::to_string(*v);
            } else if (const auto* d = std::get_if<double>(&params[i])) {
                texts[i] = Number(*d);
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                texts[i] = *s;
            } else {
                continue; // NULL
            }
            values[i] = texts[i].c_str();
        }
        return PQexecParams(m_conn, Numbered(sql).c_str(), static_cast<int>(params.size()), nullptr,
                            values.data(), nullptr, nullptr, resultFormat);
    }

    std::string Message() const {
        std::string m = PQerrorMessage(m_conn);
        while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) {
            m.pop_back();
        }
        return m.empty() ? "the server did not answer" : m;
    }

    bool Collect(PGresult* res, std::vector<SqlRow>* rows, SqlError& error) {
        const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
            error.message =
                res && PQresultErrorMessage(res)[0] ? PQresultErrorMessage(res) : Message();
            while (!error.message.empty() && error.message.back() == '\n') {
                error.message.pop_back();
            }
            error.uniqueViolation = state && std::strcmp(state, "23505") == 0;
            error.retryable =
                state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
            error.permanent = state && IsPermanent(state);
            return false;
        }
        if (rows) {
            const int n = PQntuples(res);
            const int columns = PQnfields(res);
            for (int r = 0; r < n; ++r) {
                SqlRow row(static_cast<std::size_t>(columns));
                for (int c = 0; c < columns; ++c) {
                    if (!PQgetisnull(res, r, c)) {
                        row[static_cast<std::size_t>(c)] =
                            std::string(PQgetvalue(res, r, c),
                                        static_cast<std::size_t>(PQgetlength(res, r, c)));
                    }
                }
                rows->push_back(std::move(row));
            }
        }
        return true;
    }

    PGconn* m_conn;
};

} // namespace

std::unique_ptr<SqlSession> OpenPostgresSession(const std::string& conninfo, std::string& error) {
    // A server out of reach must not hold a test up for the system's TCP time-out: 5 s unless
    // the connection string says otherwise (its own value comes after ours and wins). The
    // server's notices are not wanted, and a lock held elsewhere (a long report, a vacuum, a
    // migration) must not hold the station for more than a few seconds: the test then waits
    // in the queue. Saying so in the start-up packet saves a round trip on every save (options
    // in the connection string replace it, and the notice processor below drops the notices
    // anyway). The texts travel as UTF-8 whatever the server's or the user's encoding.
    const char* const keywords[] = {"connect_timeout",  "options", "client_encoding",
                                    "tcp_user_timeout", "dbname",  nullptr};
    const char* const values[] = {
        "5",
        "-c client_min_messages=warning -c lock_timeout=3000 -c statement_timeout=15000",
        "UTF8",
        "10000",
        conninfo.c_str(),
        nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string m = conn ? PQerrorMessage(conn) : "out of memory";
        while (!m.empty() && m.back() == '\n') {
            m.pop_back();
        }
        error = "cannot connect to the PostgreSQL database: " + m;
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, &Quiet, nullptr);
    // A connection string naming another client encoding is overruled: the store's texts are
    // UTF-8 on both sides.
    const char* encoding = PQparameterStatus(conn, "client_encoding");
    if ((!encoding || std::strcmp(encoding, "UTF8") != 0) &&
        PQsetClientEncoding(conn, "UTF8") != 0) {
        error = "cannot speak UTF-8 with the PostgreSQL database";
        PQfinish(conn);
        return nullptr;
    }
    return std::make_unique<PostgresSession>(conn);
}
