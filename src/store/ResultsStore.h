#pragma once
// The results database: every saved test as one record, in an SQLite file on the station or a
// PostgreSQL server shared by a line. Opening creates the schema or upgrades an older one; a
// database made by a newer program is refused with a message that says so.
//
// A record's identity is its results file's contents (SHA-256): the same bytes from any
// folder, link or station are one test, "already there". Recording the same file of the same
// station again after it changed (a re-save after editing its header) updates the record. So
// a test is never counted twice, however often its file is saved, copied or imported. (Two
// tests cannot write the same bytes: a results file holds the date and every measured value.)
// The station is an attribute of the test: the one that recorded it first.
//
// Failures are return values with a message, never exceptions.

#include "store/SqlSession.h"
#include "store/TestRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Failed: the database could not be asked or did not answer (a connection, a lock, a full
// disk): the same record may go in later. Refused: the database refuses this record for good
// (SqlError::permanent); asking again gives the same answer.
enum class RecordOutcome { Inserted, Updated, AlreadyThere, Failed, Refused };

// Whether the record is now in the database.
inline bool IsRecorded(RecordOutcome o) {
    return o == RecordOutcome::Inserted || o == RecordOutcome::Updated ||
           o == RecordOutcome::AlreadyThere;
}

// The tests a question is about. Empty fields do not filter. `since` and `until` are UTC
// dates or times in ISO 8601; a date alone as `until` includes that whole day.
struct LotFilter {
    std::string since, until, model, definition, station, serial;
};

// One recorded test as the lot and history questions see it: no points.
struct TestRow {
    std::int64_t id = 0;
    std::string station, savedAt, filePath, serial, model, definition, testName, technician;
    Verdict verdict = Verdict::Fail;
    std::string failureCause;
    double dynamicRange = 0, rangeLimit = 0, specLimit = 0;
    int pointCount = 0;
};

struct CurvePoint {
    double input = 0; // dBm
    double npr = 0;   // dB
};

class ResultsStore {
public:
    // The schema this program writes. Version 1: tests and points; version 2: each test's
    // failure cause and the indexes the lot and history questions use; version 3: an index
    // holding every figure the lot's summary reads, and one of the failed tests; version 4: the
    // contents as the identity, every text UTF-8, the noise floor.
    static constexpr int kSchemaVersion = 4;

    explicit ResultsStore(std::unique_ptr<SqlSession> session);
    ~ResultsStore();
    ResultsStore(const ResultsStore&) = delete;
    ResultsStore& operator=(const ResultsStore&) = delete;

    std::string Describe() const;

    // Records one test in one transaction (its row and all its points, or nothing).
    RecordOutcome Record(const TestRecord& record, std::string& error);

    // The tests the filter selects, oldest first (or newest first), at most `limit` (0: all).
    bool SelectTests(const LotFilter& filter, bool newestFirst, int limit,
                     std::vector<TestRow>& rows, std::string& error);
    // Input and NPR of every point of the newest `maxTests` tests the filter selects.
    bool SelectCurves(const LotFilter& filter, int maxTests, std::vector<CurvePoint>& points,
                      std::string& error);
    // Records several tests in one transaction (an import: one commit for many files). When
    // the transaction fails, each is recorded on its own; `errors` holds the message of each
    // that failed.
    std::vector<RecordOutcome> RecordBatch(const std::vector<TestRecord>& records,
                                           std::vector<std::string>& errors);

    // A read-only question over the tests a filter selects, for the lot's figures
    // (store/LotStats.h): `sql` holds "{WHERE}" where the filter's WHERE clause goes. Each
    // result row goes to `visit` as it is read.
    bool QueryFiltered(const std::string& sql, const LotFilter& filter, const SqlRowVisitor& visit,
                       std::string& error);

    // One whole record as stored (points included).
    bool LoadRecord(std::int64_t id, TestRecord& record, std::string& error);

    // Opens the schema: creates it, upgrades it, or refuses a newer one.
    bool Migrate(std::string& error);

private:
    // The record's statements inside an open transaction.
    bool Write(const TestRecord& record, RecordOutcome& outcome, SqlError& e);

    std::unique_ptr<SqlSession> m_session;
};

// "postgresql://…" or "postgres://…" (or a libpq "key=value" string holding "dbname=" or
// "host=" or "service="): a PostgreSQL server; anything else: the path of an SQLite file.
bool IsPostgresTarget(const std::string& target);

// A connection as it may be shown: a password in it (which the settings should never hold, but
// a command line may) replaced by "***".
std::string RedactConnection(const std::string& target);

// Connects (or creates the SQLite file) and brings the schema up to date. Null with a message
// when the database cannot be reached or is newer than this program. `create` false: an SQLite
// file that does not exist is an error, not a new database (a report on a mistyped name must
// not leave an empty database behind). A target with a scheme this program does not know
// ("postgresq://…") is refused, never taken for a file name; no message shows a password.
std::unique_ptr<ResultsStore> OpenResultsStore(const std::string& target, std::string& error,
                                               bool create = true);
