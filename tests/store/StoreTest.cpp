// The results store against both real databases: the same tests for an SQLite file and a
// PostgreSQL server.

#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"
#include "store/History.h"
#include "store/LotStats.h"
#include "store/PgServer.h"
#include "store/RecordQueue.h"
#include "store/Recorder.h"
#include "store/ResultsStore.h"
#include "store/ResultsText.h"
#include "store/StoreText.h"
#include "toolkit/ChildProcess.h"
#include "toolkit/TempDir.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <tuple>

namespace {

namespace fs = std::filesystem;

class SqliteBackend {
public:
    bool Setup(std::string&) {
        fs::create_directories(m_dir.Path("db"));
        m_target = m_dir.Path("db/results.sqlite");
        return true;
    }
    const std::string& Target() const { return m_target; }
    bool Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(m_target.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }
    // The database cannot be reached: its folder is gone (a root test cannot rely on a
    // read-only file mode).
    void Down() { fs::rename(m_dir.Path("db"), m_dir.Path("db-away")); }
    void Up() { fs::rename(m_dir.Path("db-away"), m_dir.Path("db")); }
    static const char* IdType() { return "INTEGER PRIMARY KEY"; }
    // "Jürgen" as an older program stored it: the file's Windows-1252 bytes.
    static std::string OldTechnicianSql() { return "CAST(X'4AFC7267656E' AS TEXT)"; }
    static std::string RefuseSerialSql(const std::string& serial) {
        return "CREATE TRIGGER refuse BEFORE INSERT ON tests WHEN NEW.serial = '" + serial +
               "' BEGIN SELECT RAISE(ABORT, 'this serial number is not accepted'); END;";
    }

private:
    TempDir m_dir;
    std::string m_target;
};

class PostgresBackend {
public:
    bool Setup(std::string& why) {
        m_server = PgServer::Get(why);
        if (!m_server) {
            return false;
        }
        m_target = m_server->NewDatabase();
        return true;
    }
    const std::string& Target() const { return m_target; }
    bool Exec(const std::string& sql) { return PgServer::Exec(m_target, sql); }
    void Down() { ASSERT_TRUE(m_server->Stop()); }
    void Up() { ASSERT_TRUE(m_server->Resume()); }
    static const char* IdType() { return "BIGSERIAL PRIMARY KEY"; }
    // The server refused the bytes of "Jürgen", so only UTF-8 is found there.
    static std::string OldTechnicianSql() { return "'J\xc3\xbcrgen'"; }
    static std::string RefuseSerialSql(const std::string& serial) {
        return "ALTER TABLE tests ADD CONSTRAINT refuse CHECK (serial <> '" + serial + "')";
    }

private:
    PgServer* m_server = nullptr;
    std::string m_target;
};

template <typename Backend> class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!m_db.Setup(why)) {
            GTEST_SKIP() << why;
        }
    }

    std::unique_ptr<ResultsStore> Open() {
        std::string error;
        auto store = OpenResultsStore(m_db.Target(), error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // A results file written as Vorlane writes it, and its document.
    std::string Save(const std::string& name, const ResultsTextOptions& o, CVorlaneDoc& doc) {
        const std::string path = m_files.Write(name, ResultsText(o));
        bool recognised = false;
        EXPECT_TRUE(OpenResultsFile(path, doc, &recognised));
        EXPECT_TRUE(recognised);
        return path;
    }

    TestRecord RecordOf(const std::string& path, const CVorlaneDoc& doc,
                        const std::string& station = "bay-1") {
        RecordContext c;
        c.station = station;
        c.savedAt = "2026-12-14T09:30:00Z";
        c.definition = "Amp sweep";
        c.steps = 51;
        c.instrumentModel = "7300";
        c.instrumentFirmware = "4.02";
        c.instrumentSerial = "K1234";
        return MakeTestRecord(doc, path, TempDir::Read(path), c);
    }

    int Count(ResultsStore& store, const LotFilter& filter = {}) {
        std::vector<TestRow> rows;
        std::string error;
        EXPECT_TRUE(store.SelectTests(filter, false, 0, rows, error)) << error;
        return static_cast<int>(rows.size());
    }

    Backend m_db;
    TempDir m_files;
    Profile m_settings{m_files.Path("Vorlane.ini")};
};

using Backends = ::testing::Types<SqliteBackend, PostgresBackend>;
class BackendNames {
public:
    template <typename T> static std::string GetName(int) {
        return std::is_same_v<T, SqliteBackend> ? "SQLite" : "PostgreSQL";
    }
};
TYPED_TEST_SUITE(StoreTest, Backends, BackendNames);

// Every field comes back as it was recorded, header texts with quotes, semicolons and SQL
// words among them, and temperatures where the sweep read them.
TYPED_TEST(StoreTest, RecordsEveryFieldAndReadsItBack) {
    ResultsTextOptions o;
    o.serial = "SN'1; DROP TABLE tests;--";
    o.notes = "\"quoted\" and 'single'; SELECT * FROM points WHERE 1=1 -- ?";
    o.technician = "O'Brien";
    CVorlaneDoc doc(this->m_settings);
    const std::string path = this->Save("SN1.txt", o, doc);
    ASSERT_TRUE(doc.SetTemperatures(251, 260, 305, 310, 125, -50));
    TestRecord r = this->RecordOf(path, doc);
    EXPECT_EQ(r.verdict, Verdict::Pass);
    EXPECT_EQ(r.points.size(), 51u);

    auto store = this->Open();
    ASSERT_TRUE(store);
    std::string error;
    ASSERT_EQ(store->Record(r, error), RecordOutcome::Inserted) << error;
    std::vector<TestRow> rows;
    ASSERT_TRUE(store->SelectTests({}, false, 0, rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].serial, o.serial);

    TestRecord back;
    ASSERT_TRUE(store->LoadRecord(rows[0].id, back, error)) << error;
    EXPECT_EQ(SerializeRecord(back), SerializeRecord(r));
    EXPECT_EQ(back.notes, o.notes);
    EXPECT_EQ(back.instrumentFirmware, "4.02");
    ASSERT_TRUE(back.points.back().rxComp.has_value());
    EXPECT_EQ(*back.points.back().rxComp, -50);
    // Once a sweep reads temperatures, a point that got none holds zeros.
    ASSERT_TRUE(back.points.front().nsTmp.has_value());
    EXPECT_EQ(*back.points.front().nsTmp, 0);
    EXPECT_EQ(back.softwareVersion, SoftwareVersion());
}

// A re-save after the header changed updates the record; the same file recorded again changes
// nothing, and so do its bytes from another folder or another station: a test is its content.
TYPED_TEST(StoreTest, ResaveUpdatesAndTheSameContentsAreOneRecord) {
    auto store = this->Open();
    ASSERT_TRUE(store);
    std::string error;
    CVorlaneDoc doc(this->m_settings);
    const std::string path = this->Save("SN1.txt", {}, doc);
    ASSERT_EQ(store->Record(this->RecordOf(path, doc), error), RecordOutcome::Inserted) << error;
    EXPECT_EQ(store->Record(this->RecordOf(path, doc), error), RecordOutcome::AlreadyThere);

    doc.m_strNotes = "retouched header";
    ASSERT_TRUE(SaveResultsFile(path, doc));
    EXPECT_EQ(store->Record(this->RecordOf(path, doc), error), RecordOutcome::Updated) << error;
    const std::string copy = this->m_files.Write("copy/SN1.txt", TempDir::Read(path));
    EXPECT_EQ(store->Record(this->RecordOf(copy, doc), error), RecordOutcome::AlreadyThere);
    EXPECT_EQ(store->Record(this->RecordOf(copy, doc, "bay-7"), error),
              RecordOutcome::AlreadyThere);

    std::vector<TestRow> rows;
    ASSERT_TRUE(store->SelectTests({}, false, 0, rows, error));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].station, "bay-1");
    TestRecord back;
    ASSERT_TRUE(store->LoadRecord(rows[0].id, back, error));
    EXPECT_EQ(back.notes, "retouched header");
    EXPECT_EQ(back.points.size(), 51u); // the points replaced, not added
}

// The files' Windows-1252 texts are stored as UTF-8 (PostgreSQL refused them as bytes), found
// by a filter typed in a UTF-8 shell, and go back to the same bytes for a results file; the
// noise floor and the definition's steps come back too.
TYPED_TEST(StoreTest, WindowsTextsAreStoredAsUtf8) {
    ResultsTextOptions o;
    o.technician = "J\xfcrgen B\xe4r";
    o.serial = "SN\xe4-42";
    o.notes = "12 \x96 14 dB, \x80 5";
    CVorlaneDoc doc(this->m_settings);
    const std::string path = this->Save("SN42.txt", o, doc);
    auto store = this->Open();
    ASSERT_TRUE(store);
    std::string error;
    ASSERT_EQ(store->Record(this->RecordOf(path, doc), error), RecordOutcome::Inserted) << error;
    LotFilter typed;
    typed.serial = "SN\xc3\xa4-42";
    std::vector<TestRow> rows;
    ASSERT_TRUE(store->SelectTests(typed, false, 0, rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].technician, "J\xc3\xbcrgen B\xc3\xa4r");
    TestRecord back;
    ASSERT_TRUE(store->LoadRecord(rows[0].id, back, error)) << error;
    EXPECT_EQ(back.notes, "12 \xe2\x80\x93 14 dB, \xe2\x82\xac 5");
    EXPECT_EQ(ToFileText(back.notes), o.notes);
    EXPECT_EQ(back.noiseFloor, -70.0);
    EXPECT_EQ(back.steps, 51);
    EXPECT_EQ(SerialHistoryHint(*store, o.serial).rfind("SN\xe4-42: tested 1 time", 0), 0u);
}

// The sweep dialog's hint for a serial number tested before, and the station's day.
TYPED_TEST(StoreTest, TellsAUnitsHistoryAndTheStationsDay) {
    auto store = this->Open();
    ASSERT_TRUE(store);
    std::string error;
    ResultsTextOptions o;
    o.serial = "SN1001";
    o.peak = 56;
    CVorlaneDoc first(this->m_settings);
    const std::string a = this->Save("SN1001.txt", o, first);
    ASSERT_EQ(store->Record(this->RecordOf(a, first), error), RecordOutcome::Inserted) << error;
    o.peak = 48; // the retest fails
    CVorlaneDoc second(this->m_settings);
    const std::string b = this->Save("SN1001_001.txt", o, second);
    TestRecord later = this->RecordOf(b, second);
    later.savedAt = "2026-12-14T15:00:00Z";
    ASSERT_EQ(store->Record(later, error), RecordOutcome::Inserted) << error;

    EXPECT_EQ(SerialHistoryHint(*store, "SN1001"),
              "SN1001: tested 2 times, last FAIL on 2026-12-14");
    EXPECT_EQ(SerialHistoryHint(*store, "SN9999"), "");
    EXPECT_EQ(StationDaySummary(*store, "bay-1", "2026-12-14"),
              "Today on bay-1: 2 tests, 1 PASS (50.0 %)");
    EXPECT_EQ(StationDaySummary(*store, "bay-1", "2026-12-15"), "Today on bay-1: 0 tests, 0 PASS");
}

// A database made by the first version of the schema is upgraded with its records (their
// failure cause filled in, the lot's indexes made, the technician's Windows-1252 name as
// UTF-8, a second copy of the same contents gone); one from a newer program is refused with a
// message saying so.
TYPED_TEST(StoreTest, UpgradesAnOldSchemaAndRefusesANewerOne) {
    const std::string v1 =
        std::string("CREATE TABLE vorlane_schema (version INTEGER NOT NULL);"
                    "INSERT INTO vorlane_schema VALUES (1);"
                    "CREATE TABLE tests (id ") +
        TypeParam::IdType() +
        ", station TEXT NOT NULL, file_path TEXT NOT NULL, content_hash TEXT NOT NULL, "
        "saved_at TEXT NOT NULL, recorded_at TEXT NOT NULL, file_version INTEGER, date_saved "
        "TEXT, test_name TEXT, technician TEXT, model TEXT, serial TEXT, notes TEXT, freq_range "
        "TEXT, notch_freq TEXT, definition TEXT, steps INTEGER, instrument_model TEXT, "
        "instrument_firmware TEXT, instrument_serial TEXT, units TEXT, spec_limit DOUBLE "
        "PRECISION, range_limit DOUBLE PRECISION, min_passing DOUBLE PRECISION, max_passing "
        "DOUBLE PRECISION, dynamic_range DOUBLE PRECISION, max_npr DOUBLE PRECISION, "
        "max_npr_input DOUBLE PRECISION, verdict TEXT NOT NULL, all_steps INTEGER, "
        "software_version TEXT, point_count INTEGER NOT NULL, UNIQUE (station, file_path));"
        "CREATE TABLE points (test_id BIGINT NOT NULL REFERENCES tests (id) ON DELETE CASCADE, "
        "idx INTEGER NOT NULL, input DOUBLE PRECISION, carrier DOUBLE PRECISION, noise DOUBLE "
        "PRECISION, npr DOUBLE PRECISION, ns_tmp SMALLINT, fs_tmp SMALLINT, rx_tmp SMALLINT, "
        "dn_tmp SMALLINT, tx_comp SMALLINT, rx_comp SMALLINT, PRIMARY KEY (test_id, idx));"
        "CREATE INDEX tests_hash ON tests (content_hash);"
        "INSERT INTO tests (station, file_path, content_hash, saved_at, recorded_at, serial, "
        "spec_limit, range_limit, min_passing, max_passing, dynamic_range, max_npr, verdict, "
        "point_count, technician) VALUES ('bay-1', '/d/A.txt', 'h1', '2026-12-01T08:00:00Z', "
        "'2026-12-01T08:00:00Z', 'A', 40, 20, -30, -20, 10, 50, 'FAIL', 0, " +
        TypeParam::OldTechnicianSql() +
        "), ('bay-1', "
        "'/d/B.txt', 'h2', '2026-12-01T09:00:00Z', '2026-12-01T09:00:00Z', 'B', 40, 20, NULL, "
        "NULL, 0, 35, 'FAIL', 0, NULL), ('bay-2', '/copy/A.txt', 'h1', '2026-12-02T08:00:00Z', "
        "'2026-12-02T08:00:00Z', 'A', 40, 20, -30, -20, 10, 50, 'FAIL', 0, NULL);";
    ASSERT_TRUE(this->m_db.Exec(v1));
    {
        auto store = this->Open();
        ASSERT_TRUE(store);
        std::string error;
        std::vector<TestRow> rows;
        ASSERT_TRUE(store->SelectTests({}, false, 0, rows, error)) << error;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].technician, "J\xc3\xbcrgen");
        EXPECT_EQ(rows[0].filePath, "/d/A.txt");
        EXPECT_EQ(rows[0].failureCause, FailureCause::kRangeTooNarrow);
        EXPECT_EQ(rows[1].failureCause, FailureCause::kNprBelowLimit);
        LotFilter bySerial;
        bySerial.serial = "B";
        EXPECT_EQ(this->Count(*store, bySerial), 1);
        // The lot's summary reads the indexes the upgrade made.
        LotStats lot;
        ASSERT_TRUE(ReadLotStats(*store, {}, lot, error)) << error;
        EXPECT_EQ(std::make_tuple(lot.tests, lot.fail, lot.units, lot.failed.size()),
                  std::make_tuple(2, 2, 2, std::size_t{2}));
    }
    ASSERT_TRUE(this->m_db.Exec("UPDATE vorlane_schema SET version = 99"));
    std::string error;
    EXPECT_FALSE(OpenResultsStore(this->m_db.Target(), error));
    EXPECT_NE(error.find("schema version 99, which is newer than this program understands"),
              std::string::npos)
        << error;
}

// The database cannot be reached in the middle of a run: the test waits in the queue and is
// recorded (once) when the next test finds the database back.
TYPED_TEST(StoreTest, DatabaseDownQueuesTheTestAndRecordsItLater) {
    ASSERT_TRUE(this->Open()); // the schema exists before the database goes away
    StoreConfig config;
    config.target = this->m_db.Target();
    config.station = "bay-2";
    config.queueDir = QueueDirectory(this->m_files.Path("Data"), config.target);
    CVorlaneDoc first(this->m_settings);
    ResultsTextOptions o;
    const std::string firstPath = this->Save("SN1.txt", o, first);

    this->m_db.Down();
    const RecordResult down = RecordSavedTest(config, first, firstPath, {});
    EXPECT_EQ(down.outcome, RecordOutcome::Failed);
    EXPECT_TRUE(down.queued);
    EXPECT_FALSE(down.message.empty());
    EXPECT_EQ(QueuedCount(config.queueDir), 1);
    EXPECT_TRUE(fs::exists(firstPath)); // the file is untouched
    this->m_db.Up();

    CVorlaneDoc second(this->m_settings);
    o.serial = "SN2";
    const std::string secondPath = this->Save("SN2.txt", o, second);
    const RecordResult up = RecordSavedTest(config, second, secondPath, {});
    EXPECT_EQ(up.outcome, RecordOutcome::Inserted) << up.message;
    EXPECT_EQ(QueuedCount(config.queueDir), 0);
    // Replaying again (the next start) adds nothing.
    const RecordResult again = RecordSavedTest(config, first, firstPath, {});
    EXPECT_EQ(again.outcome, RecordOutcome::AlreadyThere);

    auto store = this->Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(this->Count(*store), 2);
}

// A program killed after the test went into the queue and before the database committed it
// leaves it queued (nothing recorded); the next save records it once, and a kill after the
// commit but before the entry went (the entry replayed) adds nothing.
TYPED_TEST(StoreTest, AKillBetweenQueueAndCommitLeavesTheTestQueued) {
    ASSERT_TRUE(this->Open());
    StoreConfig config;
    config.target = this->m_db.Target();
    config.station = "bay-2";
    config.queueDir = QueueDirectory(this->m_files.Path("Data"), config.target);
    CVorlaneDoc first(this->m_settings);
    ResultsTextOptions o;
    const std::string firstPath = this->Save("SN1.txt", o, first);
    RecordSeams killed;
    killed.afterQueued = [] { return false; };
    const RecordResult cut = RecordSavedTest(config, first, firstPath, {}, killed);
    EXPECT_TRUE(cut.queued);
    EXPECT_EQ(QueuedCount(config.queueDir), 1);
    auto store = this->Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(this->Count(*store), 0);

    // The commit came, the removal did not: the entry is there a second time.
    std::string entry, error;
    ASSERT_TRUE(QueueRecord(config.queueDir, config.target,
                            this->RecordOf(firstPath, first, "bay-2"), entry, error));
    CVorlaneDoc second(this->m_settings);
    o.serial = "SN2";
    const std::string secondPath = this->Save("SN2.txt", o, second);
    const RecordResult next = RecordSavedTest(config, second, secondPath, {});
    EXPECT_EQ(next.outcome, RecordOutcome::Inserted) << next.message;
    EXPECT_FALSE(next.queued);
    EXPECT_EQ(QueuedCount(config.queueDir), 0);
    EXPECT_EQ(this->Count(*store), 2);
}

// Two sweeps of a steady device on one day can write the same bytes: saved by Vorlane under two
// names they are two tests (each save has its own id), while a copy of either ingested later,
// and each save's queue entry replayed after its commit, are "already there".
TYPED_TEST(StoreTest, TwoSavesWithTheSameBytesAreTwoTests) {
    ASSERT_TRUE(this->Open());
    StoreConfig config;
    config.target = this->m_db.Target();
    config.station = "bay-2";
    config.queueDir = QueueDirectory(this->m_files.Path("Data"), config.target);
    CVorlaneDoc doc(this->m_settings);
    const std::string first = this->Save("Data/Amp12.txt", {}, doc);
    const std::string second = this->m_files.Write("Data/Amp12_001.txt", TempDir::Read(first));
    std::unique_ptr<ResultsStore> store;
    const PreparedRecord a = PrepareRecord(config, doc, first, {});
    EXPECT_EQ(CommitRecord(config, a, store).outcome, RecordOutcome::Inserted);
    const PreparedRecord b = PrepareRecord(config, doc, second, {});
    EXPECT_EQ(CommitRecord(config, b, store).outcome, RecordOutcome::Inserted);
    ASSERT_TRUE(store);
    std::string error;
    EXPECT_EQ(store->Record(a.record, error), RecordOutcome::AlreadyThere) << error;
    EXPECT_EQ(store->Record(b.record, error), RecordOutcome::AlreadyThere) << error;
    const std::string copy = this->m_files.Write("Copy/Amp12.txt", TempDir::Read(first));
    EXPECT_EQ(store->Record(this->RecordOf(copy, doc), error), RecordOutcome::AlreadyThere);
    EXPECT_EQ(this->Count(*store), 2);
}

// An entry the database refuses for good (here a rule of the line's own that this serial
// number breaks) is set aside with its reason, not offered again; the others go in.
TYPED_TEST(StoreTest, ARefusedTestIsSetAsideWithItsReason) {
    ASSERT_TRUE(this->Open());
    ASSERT_TRUE(this->m_db.Exec(TypeParam::RefuseSerialSql("SN-BAD")));
    StoreConfig config;
    config.target = this->m_db.Target();
    config.station = "bay-2";
    config.queueDir = QueueDirectory(this->m_files.Path("Data"), config.target);
    ResultsTextOptions o;
    o.serial = "SN-BAD";
    CVorlaneDoc bad(this->m_settings);
    const std::string badPath = this->Save("bad.txt", o, bad);
    const RecordResult refused = RecordSavedTest(config, bad, badPath, {});
    EXPECT_EQ(refused.outcome, RecordOutcome::Refused);
    EXPECT_FALSE(refused.queued);
    EXPECT_EQ(QueuedCount(config.queueDir), 0);
    ASSERT_TRUE(fs::exists(refused.setAside)) << refused.setAside;
    EXPECT_FALSE(TempDir::Read(refused.setAside + ".txt").empty());

    // Queued earlier (the database was away then): set aside at the replay, and told.
    std::string entry, error;
    ASSERT_TRUE(
        QueueRecord(config.queueDir, config.target, this->RecordOf(badPath, bad), entry, error));
    o.serial = "SN-GOOD";
    CVorlaneDoc good(this->m_settings);
    const std::string goodPath = this->Save("good.txt", o, good);
    const RecordResult ok = RecordSavedTest(config, good, goodPath, {});
    EXPECT_EQ(ok.outcome, RecordOutcome::Inserted) << ok.message;
    ASSERT_EQ(ok.replaySetAside.size(), 1u);
    EXPECT_EQ(ok.replaySetAside[0].serial, "SN-BAD");
    EXPECT_EQ(QueuedCount(config.queueDir), 0);
    auto store = this->Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(this->Count(*store), 1);
}

// vorlane-cli ingest as a quality engineer meets it: a folder, its copy and a link to one of
// its files count once; a test is dated by its file's own date (the copy's day is not the
// test's); torn, altered and forged files, a FIFO and a device are refused by name, without
// waiting, and the run's status says so.
TYPED_TEST(StoreTest, IngestCountsContentsOnceDatesByTheFileAndRefusesDamage) {
    ResultsTextOptions o;
    o.serial = "SN\xe4-1";
    o.technician = "J\xfcrg B\xe4r";
    o.date = "12/07/26";
    o.peak = 48; // fails: in the lot's list of failed tests
    const std::string sn1 = this->m_files.Write("Data/SN1.txt", ResultsText(o));
    o.peak = 56;
    o.serial = "SN2";
    o.date = "12/14/26";
    const std::string sn2 = this->m_files.Write("Data/SN2.txt", ResultsText(o));
    // SN2 was saved on 14 December at 10:30 (local time), SN1 on a day its file no longer shows.
    std::tm saved{};
    saved.tm_year = 126;
    saved.tm_mon = 11;
    saved.tm_mday = 14;
    saved.tm_hour = 10;
    saved.tm_min = 30;
    saved.tm_isdst = -1;
    const std::time_t at = std::mktime(&saved);
    const struct timeval times[2] = {{at, 0}, {at, 0}};
    ASSERT_EQ(::utimes(sn2.c_str(), times), 0);
    fs::copy(this->m_files.Path("Data"), this->m_files.Path("Copy"), fs::copy_options::recursive);
    fs::create_directories(this->m_files.Path("Link"));
    fs::create_symlink(sn1, this->m_files.Path("Link/SN1.txt"));

    const std::string whole = ResultsText(o);
    this->m_files.Write("Bad/torn.txt", whole.substr(0, 1200));
    std::string forged = whole;
    forged.replace(forged.find("Samples:\t 51"), 13, "Samples:\t 2000000000");
    this->m_files.Write("Bad/forged.txt", forged);
    std::string garbled = whole;
    garbled.replace(garbled.rfind("-"), 1, "x");
    this->m_files.Write("Bad/garbled.txt", garbled);
    this->m_files.Write("Bad/lone.txt", "Version=6\r\n");
    const std::string fifo = this->m_files.Path("Bad/pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const std::string cli = this->m_files.Path("vorlane-cli");
    fs::copy_file(VORLANE_CLI, cli);
    const ProcessRun run =
        ChildProcess(cli, {"ingest", "--db", this->m_db.Target(), this->m_files.Path("Data"),
                           this->m_files.Path("Copy"), this->m_files.Path("Link"),
                           this->m_files.Path("Bad"), "/dev/null"})
            .Wait();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("imported 2, already there 3, refused 6"), std::string::npos)
        << run.out << run.err;
    for (const char* expected :
         {"torn.txt: it holds", "forged.txt: its \"Samples\" count 2000000000 is no sweep's",
          "garbled.txt: line 74 is no point", "lone.txt: its version line",
          "pipe.txt: is not a regular file "
          "(a FIFO)",
          "/dev/null: is not a regular file (a device)"}) {
        EXPECT_NE(run.err.find(expected), std::string::npos) << expected << " in " << run.err;
    }

    auto store = this->Open();
    ASSERT_TRUE(store);
    std::string error;
    std::vector<TestRow> rows;
    ASSERT_TRUE(store->SelectTests({}, false, 0, rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].serial + " " + rows[0].savedAt, "SN\xc3\xa4-1 2026-12-07");
    std::tm utc{};
    gmtime_r(&at, &utc);
    char exact[32];
    std::strftime(exact, sizeof exact, "SN2 %Y-%m-%dT%H:%M:%SZ", &utc);
    EXPECT_EQ(rows[1].serial + " " + rows[1].savedAt, exact);
    EXPECT_EQ(rows[0].filePath, sn1);

    // The lot speaks UTF-8: a serial number typed in a shell finds its unit, the CSV and the
    // JSON carry the technician's name; a date it cannot read is refused.
    const ProcessRun csv =
        ChildProcess(cli, {"lot", "--db", this->m_db.Target(), "--csv", "--serial", "SN\xc3\xa4-1"})
            .Wait();
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find("J\xc3\xbcrg B\xc3\xa4r"), std::string::npos) << csv.out;
    const ProcessRun json = ChildProcess(cli, {"lot", "--db", this->m_db.Target(), "--json",
                                               "--serial", "SN\xc3\xa4-1"})
                                .Wait();
    EXPECT_NE(json.out.find("\"serial\": \"SN\xc3\xa4-1\""), std::string::npos) << json.out;
    EXPECT_EQ(ChildProcess(cli, {"lot", "--db", this->m_db.Target(), "--since", "07.12.2026"})
                  .Wait()
                  .status,
              2);
}

// Two programs record 500 tests each into one database at the same time: 1000 records, none
// lost, none twice; importing both folders again adds nothing.
TYPED_TEST(StoreTest, TwoProcessesRecordingAtOnceLoseNothing) {
    ASSERT_TRUE(this->Open());
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 500; ++i) {
            ResultsTextOptions o;
            o.serial = "P" + std::to_string(p) + "-" + std::to_string(i);
            o.peak = 50.0 + i % 10;
            this->m_files.Write("in" + std::to_string(p) + "/" + o.serial + ".txt", ResultsText(o));
        }
    }
    const std::string cli = this->m_files.Path("vorlane-cli");
    fs::copy_file(VORLANE_CLI, cli);
    auto ingest = [&](int p) {
        return std::make_unique<ChildProcess>(
            cli, std::vector<std::string>{"ingest", "--db", this->m_db.Target(),
                                          this->m_files.Path("in" + std::to_string(p))});
    };
    const auto first = ingest(0), second = ingest(1); // both at once
    const ProcessRun runs[] = {first->Wait(), second->Wait()};
    for (const ProcessRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("imported 500, already there 0, refused 0"), std::string::npos)
            << run.out << run.err;
    }
    const ProcessRun again[] = {ingest(0)->Wait(), ingest(1)->Wait()};
    EXPECT_EQ(again[0].status, 0) << again[0].err;
    ASSERT_EQ(again[1].status, 0) << again[1].err;
    EXPECT_NE(again[1].out.find("imported 0, already there 500"), std::string::npos);
    auto store = this->Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(this->Count(*store), 1000);
    LotFilter one;
    one.serial = "P1-499";
    EXPECT_EQ(this->Count(*store, one), 1);
}

} // namespace

namespace {

// The lot's figures counted by the database are those computed from every test's row: retests
// of a unit on two stations, tests without a serial number, ties in time, every verdict and
// cause, two required ranges, and a filter.
TYPED_TEST(StoreTest, LotFiguresFromTheDatabaseEqualThoseFromEveryRow) {
    struct Lot {
        const char* serial;
        const char* savedAt;
        const char* station;
        Verdict verdict;
        const char* cause;
        double dr, required;
    } lots[] = {
        {"A", "2026-12-14T08:00:00Z", "bay-1", Verdict::Fail, FailureCause::kRangeTooNarrow, 8, 10},
        {"B", "2026-12-14T09:00:00Z", "bay-2", Verdict::Pass, "", 14, 10},
        {"A", "2026-12-15T08:00:00Z", "bay-2", Verdict::Pass, "", 12, 10},
        {"A", "2026-12-15T08:00:00Z", "bay-1", Verdict::Fail, FailureCause::kNprBelowLimit, 0, 10},
        {"C", "2026-12-15T09:00:00Z", "bay-1", Verdict::Fail, FailureCause::kNoLowerCrossing, 0,
         12},
        {"", "2026-12-15T10:00:00Z", "bay-1", Verdict::Incomplete, FailureCause::kIncomplete, 30,
         12},
        {"", "2026-12-15T11:00:00Z", "bay-1", Verdict::Pass, "", 20, 12},
        {"D", "2026-12-16T07:00:00Z", "bay-3", Verdict::Pass, "", 16.5, 10},
        {"D", "2026-12-16T07:30:00Z", "bay-3", Verdict::Fail, FailureCause::kNoUpperCrossing, 9,
         10},
    };
    auto store = this->Open();
    ASSERT_TRUE(store);
    std::string error;
    int n = 0;
    for (const Lot& t : lots) {
        TestRecord r;
        r.station = t.station;
        r.savedAt = t.savedAt;
        r.filePath = "/data/T" + std::to_string(++n) + ".txt";
        r.contentHash = std::to_string(n);
        r.serial = t.serial;
        r.verdict = t.verdict;
        r.failureCause = t.cause;
        r.dynamicRange = t.dr;
        r.rangeLimit = t.required;
        r.specLimit = 40;
        ASSERT_EQ(store->Record(r, error), RecordOutcome::Inserted) << error;
    }
    for (const LotFilter& filter :
         {LotFilter{}, LotFilter{"2026-12-15", "", "", "", "bay-1", ""}}) {
        SCOPED_TRACE(filter.station);
        std::vector<TestRow> rows;
        ASSERT_TRUE(store->SelectTests(filter, false, 0, rows, error)) << error;
        const LotStats expected = ComputeLotStats(rows);
        LotStats s;
        ASSERT_TRUE(ReadLotStats(*store, filter, s, error)) << error;
        EXPECT_EQ(std::tie(s.tests, s.pass, s.fail, s.incomplete, s.units, s.unitsFirstPass,
                           s.unitsFinalPass, s.causes, s.drCount),
                  std::tie(expected.tests, expected.pass, expected.fail, expected.incomplete,
                           expected.units, expected.unitsFirstPass, expected.unitsFinalPass,
                           expected.causes, expected.drCount));
        EXPECT_EQ(std::tie(s.firstPassYield, s.finalYield, s.drMean, s.drSd, s.drMin, s.drP5,
                           s.drMedian, s.drP95, s.drMax, s.requiredRange, s.specLimit, s.margin,
                           s.capability),
                  std::tie(expected.firstPassYield, expected.finalYield, expected.drMean,
                           expected.drSd, expected.drMin, expected.drP5, expected.drMedian,
                           expected.drP95, expected.drMax, expected.requiredRange,
                           expected.specLimit, expected.margin, expected.capability));
        auto groups = [](const std::vector<GroupYield>& g) {
            std::string out;
            for (const GroupYield& y : g) {
                out += y.key + ":" + std::to_string(y.tests) + "/" + std::to_string(y.pass) + " ";
            }
            return out;
        };
        EXPECT_EQ(groups(s.perDay), groups(expected.perDay));
        EXPECT_EQ(groups(s.perDayFirstPass), groups(expected.perDayFirstPass));
        EXPECT_EQ(s.neverReached, expected.neverReached);
        // The lot mixes two required ranges: split, each with its own figures.
        auto split = [](const std::vector<LotGroup>& g) {
            std::string out;
            for (const LotGroup& y : g) {
                out += y.model + "/" + std::to_string(y.requiredRange) + ":" +
                       std::to_string(y.tests) + "," + std::to_string(y.units) + "," +
                       std::to_string(y.unitsFirstPass) + "," + std::to_string(y.drCount) + "," +
                       std::to_string(y.neverReached) + "," +
                       std::to_string(y.drMean.value_or(-1)) + " ";
            }
            return out;
        };
        EXPECT_EQ(split(s.groups), split(expected.groups));
        EXPECT_EQ(s.groups.size(), 2u);
        EXPECT_EQ(groups(s.perStation), groups(expected.perStation));
        ASSERT_EQ(s.failed.size(), expected.failed.size());
        for (std::size_t i = 0; i < s.failed.size(); ++i) {
            EXPECT_EQ(s.failed[i].filePath + s.failed[i].failureCause + s.failed[i].serial,
                      expected.failed[i].filePath + expected.failed[i].failureCause +
                          expected.failed[i].serial);
        }
    }
}

} // namespace

namespace {

// The station's database and queues stay in its data home when a result is saved elsewhere
// (the data directory follows Save As); a database named on a command line has a queue of its
// own, and the station's queue (the older single one too) is not emptied into it.
TEST(StoreConfig, OneStationDatabaseAndAQueuePerDatabase) {
    TempDir dir;
    Profile settings(dir.Path("Vorlane.ini"));
    ProgramValues values;
    values.m_strInstallDir = dir.Path("station/");
    values.m_strDataDir = dir.Path("elsewhere/"); // after a Save As into another folder
    const StoreConfig station = StationStoreConfig(settings, values);
    EXPECT_EQ(station.target, dir.Path("station/Data/results.sqlite"));
    EXPECT_EQ(station.queueDir.rfind(dir.Path("station/Data/unrecorded/"), 0), 0u);
    EXPECT_EQ(station.legacyQueueDir, dir.Path("station/Data/unrecorded"));

    const StoreConfig other = StationStoreConfig(settings, values, dir.Path("other.sqlite"));
    EXPECT_EQ(other.target, dir.Path("other.sqlite"));
    EXPECT_NE(other.queueDir, station.queueDir);
    EXPECT_TRUE(other.legacyQueueDir.empty());

    settings.WriteProfileString("Paths", "Data", dir.Path("line-data"));
    EXPECT_EQ(StationStoreConfig(settings, values).target, dir.Path("line-data/results.sqlite"));
}

} // namespace
