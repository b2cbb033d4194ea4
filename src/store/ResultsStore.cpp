#include "store/ResultsStore.h"

#include "store/RecordFields.h"
#include "store/SqlSession.h"
#include "store/StoreText.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The schema, one step per version. Each step runs in the transaction that also moves the
// version on, so a program that stops half-way leaves the older version whole. The tests
// table's columns come from the record's field list (store/RecordFields.h): those of version 1
// in its CREATE TABLE, each later one in the ALTER TABLE of its version.
std::string Step1(const char* idType) {
    std::string columns;
    for (const RecordField& f : RecordFields()) {
        if (f.since == 1) {
            columns += ", " + std::string(f.column) + " " + f.sqlType;
        }
    }
    return std::string("CREATE TABLE tests (id ") + idType + columns +
           ", UNIQUE (station, file_path));"
           "CREATE TABLE points (test_id BIGINT NOT NULL REFERENCES tests (id) ON DELETE "
           "CASCADE, idx INTEGER NOT NULL, input DOUBLE PRECISION, carrier DOUBLE PRECISION, "
           "noise DOUBLE PRECISION, npr DOUBLE PRECISION, ns_tmp SMALLINT, fs_tmp SMALLINT, "
           "rx_tmp SMALLINT, dn_tmp SMALLINT, tx_comp SMALLINT, rx_comp SMALLINT, "
           "PRIMARY KEY (test_id, idx));"
           "CREATE INDEX tests_hash ON tests (content_hash);";
}

// The columns a version adds to the tests table.
std::string AddedColumns(int version) {
    std::string sql;
    for (const RecordField& f : RecordFields()) {
        if (f.since == version) {
            sql += "ALTER TABLE tests ADD COLUMN " + std::string(f.column) + " " + f.sqlType + ";";
        }
    }
    return sql;
}

// The failure cause as a column, filled in for the tests recorded before it existed.
const char* const kStep2 =
    "UPDATE tests SET failure_cause = CASE WHEN verdict = 'PASS' THEN '' "
    "WHEN verdict = 'INCOMPLETE' THEN 'incomplete' "
    "WHEN max_npr IS NULL OR max_npr < spec_limit THEN 'npr_below_limit' "
    "WHEN min_passing IS NULL THEN 'no_lower_crossing' "
    "WHEN max_passing IS NULL THEN 'no_upper_crossing' ELSE 'range_too_narrow' END;"
    "CREATE INDEX tests_serial ON tests (serial, saved_at);"
    "CREATE INDEX tests_saved ON tests (saved_at);";

// The lot's summary reads every selected test's few figures in serial-number order from one
// index that holds them all (the table's rows, with paths, hashes and texts, stay unread), and
// the failed tests from an index of those alone. The first index also serves a unit's history,
// so the serial-number index it replaces goes.
const char* const kStep3 =
    "CREATE INDEX tests_lot ON tests (serial, saved_at, id, verdict, failure_cause, "
    "dynamic_range, range_limit, spec_limit, station, model, definition);"
    "CREATE INDEX tests_failed ON tests (saved_at, id) WHERE verdict <> 'PASS';"
    "DROP INDEX tests_serial;";

// A test is its content: the same bytes ingested from a copied folder, through a link or by
// another station are one test. The copies an older program counted again go (the first one
// recorded stays, with its points), and the contents' index becomes the identity (with the
// repeat number of a sweep Vorlane saved with the same bytes as an earlier one, and the save's
// own id, which makes a replayed queue entry "already there").
const char* const kStep4 =
    "DELETE FROM tests WHERE id NOT IN (SELECT min(id) FROM tests GROUP BY content_hash);"
    "DROP INDEX tests_hash;"
    "CREATE UNIQUE INDEX tests_content ON tests (content_hash, content_repeat);"
    "CREATE INDEX tests_save ON tests (save_id);";

// The texts an older program stored as the files' Windows-1252 bytes, as UTF-8 (texts that
// are UTF-8 already stay as they are). Inside the upgrade's transaction.
bool ConvertTextsToUtf8(SqlSession& session, SqlError& e) {
    std::vector<const RecordField*> texts;
    std::string columns = "id";
    for (const RecordField& f : RecordFields()) {
        if (std::string(f.sqlType).rfind("TEXT", 0) == 0 && f.since < 4) {
            texts.push_back(&f);
            columns += ", " + std::string(f.column);
        }
    }
    std::vector<SqlRow> rows;
    if (!session.Exec("SELECT " + columns + " FROM tests", {}, &rows, e)) {
        return false;
    }
    for (const SqlRow& row : rows) {
        std::string set;
        std::vector<SqlValue> values;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::optional<std::string>& cell = row[i + 1];
            if (cell && !IsUtf8(*cell)) {
                set += (set.empty() ? "" : ", ") + std::string(texts[i]->column) + " = ?";
                values.emplace_back(ToStoreText(*cell));
            }
        }
        if (!set.empty()) {
            values.emplace_back(static_cast<std::int64_t>(ToInt(row[0])));
            if (!session.Exec("UPDATE tests SET " + set + " WHERE id = ?", values, nullptr, e)) {
                return false;
            }
        }
    }
    return true;
}

constexpr int kAttempts = 5;

SqlValue Int(long long v) {
    return static_cast<std::int64_t>(v);
}

std::optional<std::int16_t> ToOptShort(const std::optional<std::string>& s) {
    if (!s) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(std::strtol(s->c_str(), nullptr, 10));
}

// The WHERE clause of a filter and its values.
std::string Where(const LotFilter& f, std::vector<SqlValue>& params) {
    std::string where = " WHERE 1 = 1";
    auto add = [&](const std::string& value, const char* clause) {
        if (!value.empty()) {
            where += clause;
            params.emplace_back(value);
        }
    };
    add(f.since, " AND saved_at >= ?");
    // A date alone includes its whole day: every time of that day sorts below "DATEU".
    add(f.until.size() == 10 ? f.until + "U" : f.until, " AND saved_at <= ?");
    add(f.model, " AND model = ?");
    add(f.definition, " AND definition = ?");
    add(f.station, " AND station = ?");
    add(f.serial, " AND serial = ?");
    return where;
}

std::vector<SqlValue> TestValues(const TestRecord& r) {
    std::vector<SqlValue> values;
    for (const RecordField& f : RecordFields()) {
        values.push_back(f.get(r));
    }
    return values;
}

// INSERT INTO tests with a "?" for each of TestValues.
std::string InsertTestSql() {
    std::string marks;
    for (std::size_t i = 0; i < RecordFields().size(); ++i) {
        marks += i == 0 ? "?" : ", ?";
    }
    return "INSERT INTO tests (" + RecordColumnList() + ") VALUES (" + marks + ")";
}

// UPDATE tests SET every column but the time it was first recorded, by id.
std::string UpdateTestSql() {
    std::string sql = "UPDATE tests SET ";
    for (std::size_t i = 0; i < RecordFields().size(); ++i) {
        sql += std::string(i == 0 ? "" : ", ") + RecordFields()[i].column + " = ?";
    }
    return sql + " WHERE id = ?";
}

} // namespace

ResultsStore::ResultsStore(std::unique_ptr<SqlSession> session) : m_session(std::move(session)) {}
ResultsStore::~ResultsStore() = default;

std::string ResultsStore::Describe() const {
    return m_session->Describe();
}

bool ResultsStore::Migrate(std::string& error) {
    SqlError e;
    // An up-to-date schema needs no write (a read-only database still answers questions) and
    // costs one statement: every save of a test opens the database, and on a server each
    // statement is a round trip. A database without the table fails it and takes the long way.
    {
        std::vector<SqlRow> rows;
        if (m_session->Exec("SELECT version FROM vorlane_schema", {}, &rows, e) && !rows.empty() &&
            ToInt(rows[0][0]) == kSchemaVersion) {
            return true;
        }
        e = {};
    }
    for (int attempt = 0;; ++attempt) {
        e = {};
        if (m_session->BeginWrite(e) && m_session->LockSchema(e)) {
            break;
        }
        m_session->Rollback();
        if (!e.retryable || attempt + 1 >= kAttempts) {
            error = m_session->Describe() + ": " + e.message;
            return false;
        }
    }
    auto fail = [&](const std::string& message) {
        m_session->Rollback();
        error = m_session->Describe() + ": " + message;
        return false;
    };
    bool exists = false;
    if (!m_session->TableExists("vorlane_schema", exists, e)) {
        return fail(e.message);
    }
    int version = 0;
    if (exists) {
        std::vector<SqlRow> rows;
        if (!m_session->Exec("SELECT version FROM vorlane_schema", {}, &rows, e)) {
            return fail(e.message);
        }
        if (rows.empty() || !rows[0][0]) {
            return fail("the schema version is missing");
        }
        version = static_cast<int>(ToInt(rows[0][0]));
    } else if (!m_session->ExecScript("CREATE TABLE vorlane_schema (version INTEGER NOT NULL);"
                                      "INSERT INTO vorlane_schema VALUES (0);",
                                      e)) {
        return fail(e.message);
    }
    if (version > kSchemaVersion) {
        return fail("the results database has schema version " + std::to_string(version) +
                    ", which is newer than this program understands (version " +
                    std::to_string(kSchemaVersion) +
                    "); record with the newer program or update this one");
    }
    if (version == kSchemaVersion) {
        m_session->Rollback(); // nothing to change
        return true;
    }
    if (version < 1 && !m_session->ExecScript(Step1(m_session->IdColumnType()), e)) {
        return fail("cannot create the schema: " + e.message);
    }
    if (version < 2 && !m_session->ExecScript(AddedColumns(2) + kStep2, e)) {
        return fail("cannot upgrade the schema to version 2: " + e.message);
    }
    if (version < 3 && !m_session->ExecScript(kStep3, e)) {
        return fail("cannot upgrade the schema to version 3: " + e.message);
    }
    if (version < 4 && (!m_session->ExecScript(AddedColumns(4) + kStep4, e) ||
                        !ConvertTextsToUtf8(*m_session, e))) {
        return fail("cannot upgrade the schema to version 4: " + e.message);
    }
    if (!m_session->Exec("UPDATE vorlane_schema SET version = ?", {Int(kSchemaVersion)}, nullptr,
                         e) ||
        !m_session->Commit(e)) {
        return fail(e.message);
    }
    return true;
}

bool ResultsStore::Write(const TestRecord& given, RecordOutcome& outcome, SqlError& e) {
    TestRecord r = given;
    std::vector<SqlRow> rows;
    // A save of Vorlane's recorded already (its queue entry replayed after the commit).
    if (!r.saveId.empty()) {
        if (!m_session->Exec("SELECT id FROM tests WHERE save_id = ?", {r.saveId}, &rows, e)) {
            return false;
        }
        if (!rows.empty()) {
            outcome = RecordOutcome::AlreadyThere;
            return true;
        }
    }
    // The same contents, from wherever they come: the same test. Only a sweep Vorlane has
    // just saved under another name is another test with the same bytes (a steady device
    // tested twice on one day writes the same file): it is told apart by its repeat number.
    if (!m_session->Exec("SELECT station, file_path, content_repeat FROM tests WHERE "
                         "content_hash = ?",
                         {r.contentHash}, &rows, e)) {
        return false;
    }
    if (!rows.empty()) {
        bool samePlace = false;
        for (const SqlRow& row : rows) {
            samePlace = samePlace || (ToText(row[0]) == r.station && ToText(row[1]) == r.filePath);
            r.contentRepeat = std::max(r.contentRepeat, static_cast<int>(ToInt(row[2])) + 1);
        }
        if (r.saveId.empty() || samePlace) {
            outcome = RecordOutcome::AlreadyThere;
            return true;
        }
    }
    // The same file of the same station with other contents: saved again after its header was
    // edited, the same test.
    if (!m_session->Exec("SELECT id, content_hash FROM tests WHERE station = ? AND "
                         "file_path = ?",
                         {r.station, r.filePath}, &rows, e)) {
        return false;
    }
    std::int64_t id = 0;
    if (!rows.empty()) {
        if (ToText(rows[0][1]) == r.contentHash) {
            outcome = RecordOutcome::AlreadyThere;
            return true;
        }
        id = ToInt(rows[0][0]);
    }
    const std::vector<SqlValue> values = TestValues(r);
    if (id != 0) {
        const std::string sql = UpdateTestSql();
        std::vector<SqlValue> params = values;
        params.emplace_back(id);
        if (!m_session->Exec(sql, params, nullptr, e) ||
            !m_session->Exec("DELETE FROM points WHERE test_id = ?", {id}, nullptr, e)) {
            return false;
        }
        outcome = RecordOutcome::Updated;
    } else {
        if (!m_session->InsertReturningId(InsertTestSql(), values, id, e)) {
            return false;
        }
        outcome = RecordOutcome::Inserted;
    }
    return m_session->InsertPoints(id, r.points, e);
}

RecordOutcome ResultsStore::Record(const TestRecord& r, std::string& error) {
    // Nearly every save records a new test: where the database can, in one statement. When
    // the test is there already, or the statement fails, the steps below find out what to do
    // (and give the message of the last attempt).
    {
        SqlError e;
        bool inserted = false;
        if (m_session->InsertTestAtOnce(InsertTestSql(), TestValues(r), r.points, inserted, e) &&
            inserted) {
            return RecordOutcome::Inserted;
        }
    }
    for (int attempt = 0;; ++attempt) {
        SqlError e;
        auto outcome = RecordOutcome::Failed;
        if (m_session->BeginWrite(e) && Write(r, outcome, e) && m_session->Commit(e)) {
            return outcome;
        }
        m_session->Rollback();
        // Another program recorded the same file in the meantime: the next attempt finds it.
        if (!(e.uniqueViolation || e.retryable) || attempt + 1 >= kAttempts) {
            error = m_session->Describe() + ": " + e.message;
            return e.permanent ? RecordOutcome::Refused : RecordOutcome::Failed;
        }
    }
}

std::vector<RecordOutcome> ResultsStore::RecordBatch(const std::vector<TestRecord>& records,
                                                     std::vector<std::string>& errors) {
    std::vector<RecordOutcome> outcomes(records.size(), RecordOutcome::Failed);
    errors.assign(records.size(), std::string());
    SqlError e;
    bool ok = m_session->BeginWrite(e);
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        ok = Write(records[i], outcomes[i], e);
    }
    if (ok && m_session->Commit(e)) {
        return outcomes;
    }
    // One of them (or another writer) spoilt the batch: each on its own, with its own message.
    m_session->Rollback();
    for (std::size_t i = 0; i < records.size(); ++i) {
        outcomes[i] = Record(records[i], errors[i]);
    }
    return outcomes;
}

bool ResultsStore::SelectTests(const LotFilter& filter, bool newestFirst, int limit,
                               std::vector<TestRow>& out, std::string& error) {
    std::vector<SqlValue> params;
    std::string sql = "SELECT id, station, saved_at, file_path, serial, model, definition, "
                      "test_name, technician, verdict, failure_cause, dynamic_range, "
                      "range_limit, spec_limit, point_count FROM tests" +
                      Where(filter, params) +
                      (newestFirst ? " ORDER BY saved_at DESC, id DESC" : " ORDER BY saved_at, id");
    if (limit > 0) {
        sql += " LIMIT ?";
        params.emplace_back(static_cast<std::int64_t>(limit));
    }
    std::vector<SqlRow> rows;
    SqlError e;
    if (!m_session->Exec(sql, params, &rows, e)) {
        error = m_session->Describe() + ": " + e.message;
        return false;
    }
    out.clear();
    out.reserve(rows.size());
    for (const SqlRow& row : rows) {
        TestRow t;
        t.id = ToInt(row[0]);
        t.station = ToText(row[1]);
        t.savedAt = ToText(row[2]);
        t.filePath = ToText(row[3]);
        t.serial = ToText(row[4]);
        t.model = ToText(row[5]);
        t.definition = ToText(row[6]);
        t.testName = ToText(row[7]);
        t.technician = ToText(row[8]);
        ParseVerdict(ToText(row[9]), t.verdict);
        t.failureCause = ToText(row[10]);
        t.dynamicRange = ToDouble(row[11]);
        t.rangeLimit = ToDouble(row[12]);
        t.specLimit = ToDouble(row[13]);
        t.pointCount = static_cast<int>(ToInt(row[14]));
        out.push_back(std::move(t));
    }
    return true;
}

bool ResultsStore::QueryFiltered(const std::string& sql, const LotFilter& filter,
                                 const SqlRowVisitor& visit, std::string& error) {
    std::vector<SqlValue> values;
    std::string text = sql;
    const std::size_t at = text.find("{WHERE}");
    if (at != std::string::npos) {
        text.replace(at, 7, Where(filter, values));
    }
    SqlError e;
    if (!m_session->Query(text, values, visit, e)) {
        error = m_session->Describe() + ": " + e.message;
        return false;
    }
    return true;
}

bool ResultsStore::SelectCurves(const LotFilter& filter, int maxTests,
                                std::vector<CurvePoint>& points, std::string& error) {
    std::vector<SqlValue> params;
    const std::string sql = "SELECT input, npr FROM points WHERE test_id IN (SELECT id FROM tests" +
                            Where(filter, params) + " ORDER BY saved_at DESC, id DESC LIMIT ?)";
    params.emplace_back(static_cast<std::int64_t>(maxTests));
    std::vector<SqlRow> rows;
    SqlError e;
    if (!m_session->Exec(sql, params, &rows, e)) {
        error = m_session->Describe() + ": " + e.message;
        return false;
    }
    points.clear();
    for (const SqlRow& row : rows) {
        points.push_back({ToDouble(row[0]), ToDouble(row[1])});
    }
    return true;
}

bool ResultsStore::LoadRecord(std::int64_t id, TestRecord& r, std::string& error) {
    std::vector<SqlRow> rows;
    SqlError e;
    if (!m_session->Exec("SELECT " + RecordColumnList() + " FROM tests WHERE id = ?", {id}, &rows,
                         e) ||
        rows.empty()) {
        error = rows.empty() && e.message.empty() ? "no such record" : e.message;
        return false;
    }
    r = {};
    for (std::size_t i = 0; i < RecordFields().size(); ++i) {
        RecordFields()[i].set(r, rows[0][i]);
    }
    std::vector<SqlRow> points;
    if (!m_session->Exec("SELECT input, carrier, noise, npr, ns_tmp, fs_tmp, rx_tmp, dn_tmp, "
                         "tx_comp, rx_comp FROM points WHERE test_id = ? ORDER BY idx",
                         {id}, &points, e)) {
        error = e.message;
        return false;
    }
    for (const SqlRow& p : points) {
        RecordedPoint rp;
        rp.input = ToDouble(p[0]);
        rp.carrier = ToDouble(p[1]);
        rp.noise = ToDouble(p[2]);
        rp.npr = ToDouble(p[3]);
        rp.nsTmp = ToOptShort(p[4]);
        rp.fsTmp = ToOptShort(p[5]);
        rp.rxTmp = ToOptShort(p[6]);
        rp.dnTmp = ToOptShort(p[7]);
        rp.txComp = ToOptShort(p[8]);
        rp.rxComp = ToOptShort(p[9]);
        r.points.push_back(rp);
    }
    return true;
}

bool IsPostgresTarget(const std::string& target) {
    if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0) {
        return true;
    }
    return target.find('=') != std::string::npos && (target.find("dbname=") != std::string::npos ||
                                                     target.find("host=") != std::string::npos ||
                                                     target.find("service=") != std::string::npos);
}

std::string RedactConnection(const std::string& target) {
    std::string out = target;
    // "scheme://user:secret@host": the text between the user's ":" and the "@".
    const std::size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const std::size_t start = scheme + 3;
        const std::size_t at = out.find('@', start);
        const std::size_t slash = out.find('/', start);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            const std::size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at) {
                out.replace(colon + 1, at - colon - 1, "***");
            }
        }
    }
    // "password=secret" as a key of a libpq string or of a URI's query, quoted or not.
    for (std::size_t at = out.find("password="); at != std::string::npos;
         at = out.find("password=", at + 1)) {
        const std::size_t value = at + 9;
        std::size_t end = value;
        if (end < out.size() && out[end] == '\'') {
            for (++end; end < out.size() && out[end] != '\''; ++end) {
                end += out[end] == '\\' ? 1 : 0;
            }
            end = std::min(end + 1, out.size());
        } else {
            while (end < out.size() && out[end] != ' ' && out[end] != '&') {
                ++end;
            }
        }
        out.replace(value, end - value, "***");
    }
    return out;
}

std::unique_ptr<ResultsStore> OpenResultsStore(const std::string& target, std::string& error,
                                               bool create) {
    const std::size_t scheme = target.find("://");
    if (!IsPostgresTarget(target) && scheme != std::string::npos && target.find('/') > scheme) {
        error = "\"" + RedactConnection(target) +
                "\" names no database this program knows: a PostgreSQL server is "
                "\"postgresql://...\", an SQLite database the path of its file";
        return nullptr;
    }
    std::unique_ptr<SqlSession> session = IsPostgresTarget(target)
                                              ? OpenPostgresSession(target, error)
                                              : OpenSqliteSession(target, error, create);
    if (!session) {
        return nullptr;
    }
    auto store = std::make_unique<ResultsStore>(std::move(session));
    if (!store->Migrate(error)) {
        return nullptr;
    }
    return store;
}
