// Vorlane's unattended run records its results file in the results database; with the
// database out of reach the run ends as it would have (file, verdict, exit status), says that
// the test was saved but not recorded, and the next run records both.

#include "context/ProgramContext.h"
#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"
#include "session/ReportSession.h"
#include "session/ResultsRecorder.h"
#include "session/VorlaneSession.h"
#include "store/RecordQueue.h"
#include "store/Recorder.h"
#include "store/ResultsStore.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <sqlite3.h>

namespace {

namespace fs = std::filesystem;

class Windows : public VorlaneControls, public ReportControls {
public:
    int MessageBox(const std::string& text, const std::string&, MessageButtons,
                   MessageKind) override {
        m_messages.push_back(text);
        return IDOK;
    }
    void Diagnostic(const std::string& line) override { m_log += line + "\n"; }
    SaveAnswer AskSaveChanges(const std::string&) override { return SaveAnswer::No; }
    std::optional<std::string> AskOpenFileName(const std::string&) override { return {}; }
    std::vector<std::shared_ptr<CVorlaneDoc>> OpenDocuments() const override { return m_open; }
    void ActivateDocument(const std::shared_ptr<CVorlaneDoc>&) override {}
    void AddDocumentWindow(std::shared_ptr<CVorlaneDoc>, const std::string&, bool) override {}
    void DocumentRenamed(const CVorlaneDoc&) override {}
    void SetStatusText(const std::string& text) override { m_status = text; }
    void SetStationDay(const std::string& text) override { m_day = text; }
    void PostNewDocument() override {}
    void PostExit() override {}
    SweepDialogEnd RunSweepDialog() override { return m_sweep(); }
    void EndSweepDialog() override {}
    std::optional<std::string> AskSaveFileName(const std::string&) override { return m_saveAs; }
    std::optional<std::string> PrintOnDefaultPrinter() override { return {}; }
    bool WritePdf(const std::string&, const std::string&) override { return true; }
    void RebuildGraph() override {}
    void Redraw() override {}

    std::vector<std::shared_ptr<CVorlaneDoc>> m_open;
    std::function<SweepDialogEnd()> m_sweep;
    std::optional<std::string> m_saveAs;
    std::vector<std::string> m_messages;
    std::string m_log, m_status, m_day;
};

struct RunResult {
    int status = -1;
    std::string summary, log, status_text, day;
    std::vector<std::string> messages;
};

// One run of Vorlane on the deterministic loop, with the settings file `ini`; a passing
// device, 41 points (all of them when `complete`).
RunResult RunOnce(const TempDir& dir, const std::string& ini, bool unattended,
                  bool complete = true) {
    TestEventLoop loop;
    RecordingProcessLauncher launcher;
    ProgramContext context(loop, launcher, Profile(dir.Path(ini)));
    context.m_values.m_strDataDir = dir.Path("Data/");
    context.m_values.m_strListName = "Sample";
    context.m_values.m_bUnattended = unattended;
    context.m_values.m_strUnattendedFile = "Amp12";
    fs::create_directories(dir.Path("Data"));
    Windows windows;
    windows.m_saveAs = dir.Path("Data/SN7.txt");
    VorlaneSession session(context, windows);
    ResultsRecorder recorder(session);
    session.AddObserver(recorder);
    recorder.ReplayQueued();
    auto doc = std::make_shared<CVorlaneDoc>(context.m_settings);
    ReportSession report(session, windows, doc);
    windows.m_sweep = [&]() -> SweepDialogEnd {
        doc->m_fSpecLimit = 35.0f;
        doc->m_fRangeLimit = 12.0f;
        doc->m_strSerial = "SN7";
        doc->m_nPlannedSteps = 41;
        doc->m_fFloor = -71.5f;
        for (int i = 0; i < 41; ++i) {
            const float input = -40.0f + static_cast<float>(i);
            const float npr = 50.0f - std::abs(input + 20.0f);
            doc->AddMeasurement(input, input + 10.0f, input + 10.0f - npr, npr);
        }
        return {true, complete};
    };
    report.OnKvaxRunsweep();
    loop.RunUntilIdle();
    // With a window the database is asked on its worker; its answers come on the loop.
    recorder.WaitForDatabase();
    loop.RunUntilIdle();
    RunResult run;
    run.status = session.Outcome().ExitStatus();
    run.summary = session.Outcome().SummaryLine();
    run.log = windows.m_log;
    run.status_text = windows.m_status;
    run.day = windows.m_day;
    run.messages = windows.m_messages;
    return run;
}

std::vector<TestRow> Recorded(const std::string& db) {
    std::string error;
    auto store = OpenResultsStore(db, error);
    EXPECT_TRUE(store) << error;
    std::vector<TestRow> rows;
    if (store) {
        EXPECT_TRUE(store->SelectTests({}, false, 0, rows, error)) << error;
    }
    return rows;
}

TEST(RecordingRun, UnattendedRunsAreRecordedAndADatabaseOutOfReachChangesNothingElse) {
    TempDir dir;
    // The station's database in a folder that is not there yet: it cannot be opened.
    const std::string db = dir.Path("db/results.sqlite");
    dir.Write("station.ini", "[Database]\r\nStation=bay-9\r\nConnection=" + db + "\r\n");
    const std::string queue = QueueDirectory(dir.Path("Data/"), db);

    const RunResult down = RunOnce(dir, "station.ini", true);
    EXPECT_EQ(down.status, 0);
    EXPECT_EQ(down.summary, "Vorlane: results=" + dir.Path("Data/Amp12.txt") +
                                " report=none verdict=PASS margin=+18.0 recorded=queued");
    EXPECT_NE(down.log.find("Vorlane: the test was saved but not recorded in the results database"),
              std::string::npos)
        << down.log;
    EXPECT_TRUE(fs::exists(dir.Path("Data/Amp12.txt")));
    EXPECT_EQ(QueuedCount(queue), 1);

    // The next run finds the database: the queued test and its own, each once. This one ends
    // early, so it is recorded as INCOMPLETE, as its exit status says.
    fs::create_directories(dir.Path("db"));
    const RunResult up = RunOnce(dir, "station.ini", true, false);
    EXPECT_EQ(up.status, 2);
    EXPECT_EQ(up.summary, "Vorlane: results=" + dir.Path("Data/Amp12_001.txt") +
                              " report=none verdict=INCOMPLETE recorded=yes");
    EXPECT_EQ(QueuedCount(queue), 0);
    const std::vector<TestRow> rows = Recorded(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].filePath + rows[1].filePath,
              dir.Path("Data/Amp12.txt") + dir.Path("Data/Amp12_001.txt"));
    EXPECT_EQ(rows[0].station, "bay-9");
    EXPECT_EQ(rows[0].definition, "Sample");
    std::string error;
    auto store = OpenResultsStore(db, error);
    ASSERT_TRUE(store) << error;
    TestRecord first;
    ASSERT_TRUE(store->LoadRecord(rows[0].id, first, error)) << error;
    EXPECT_EQ(first.steps, 41);
    EXPECT_EQ(first.noiseFloor, -71.5);
    EXPECT_EQ(VerdictName(rows[0].verdict) + std::string(" ") + VerdictName(rows[1].verdict),
              "PASS INCOMPLETE");
}

TEST(RecordingRun, AnInteractiveSaveSaysWhenItWasNotRecorded) {
    TempDir dir;
    dir.Write("down.ini",
              "[Database]\r\nStation=bay-9\r\nConnection=" + dir.Path("gone/x.sqlite") + "\r\n");
    const RunResult down = RunOnce(dir, "down.ini", false);
    EXPECT_TRUE(fs::exists(dir.Path("Data/SN7.txt")));
    EXPECT_EQ(down.status_text, "Saved but not recorded in the results database");
    ASSERT_EQ(down.messages.size(), 1u);
    EXPECT_NE(down.messages[0].find("saved as " + dir.Path("Data/SN7.txt") +
                                    " but not recorded in the results database"),
              std::string::npos);

    dir.Write("up.ini", "[Database]\r\nStation=bay-9\r\n");
    const RunResult up = RunOnce(dir, "up.ini", false);
    EXPECT_TRUE(up.messages.empty());
    EXPECT_EQ(up.day, "Today on bay-9: 1 test, 1 PASS (100.0 %)");
}

// At the start the status bar shows the day's tests of this station before anything is saved;
// an unattended run and a station that records nothing do not ask.
TEST(RecordingRun, TheDaysTestsShowAtTheStart) {
    TempDir dir;
    dir.Write("up.ini", "[Database]\r\nStation=bay-9\r\n");
    dir.Write("off.ini", "[Database]\r\nStation=bay-9\r\nRecord=0\r\n");
    RunOnce(dir, "up.ini", false);
    const struct {
        const char* ini;
        bool unattended;
        const char* shown;
    } cases[] = {
        {"up.ini", false, "Today on bay-9: 1 test, 1 PASS (100.0 %)"},
        {"up.ini", true, ""},
        {"off.ini", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ini) + (c.unattended ? " unattended" : ""));
        TestEventLoop loop;
        RecordingProcessLauncher launcher;
        ProgramContext context(loop, launcher, Profile(dir.Path(c.ini)));
        context.m_values.m_strDataDir = dir.Path("Data/");
        context.m_values.m_bUnattended = c.unattended;
        Windows windows;
        VorlaneSession session(context, windows);
        ResultsRecorder recorder(session);
        recorder.ShowStationDay();
        recorder.WaitForStationDay();
        loop.RunUntilIdle();
        EXPECT_EQ(windows.m_day, c.shown);
    }
}

// A document closed after its sweep, and a file opened next into the same memory: saving the
// second records none of the first one's sweep (definition, instrument).
TEST(RecordingRun, ADocumentInTheMemoryOfAClosedOneInheritsNoSweep) {
    TempDir dir;
    dir.Write("up.ini", "[Database]\r\nStation=bay-9\r\n");
    TestEventLoop loop;
    RecordingProcessLauncher launcher;
    ProgramContext context(loop, launcher, Profile(dir.Path("up.ini")));
    context.m_values.m_strDataDir = dir.Path("Data/");
    context.m_values.m_strListName = "Sample";
    fs::create_directories(dir.Path("Data"));
    Windows windows;
    VorlaneSession session(context, windows);
    ResultsRecorder recorder(session);

    alignas(CVorlaneDoc) unsigned char memory[sizeof(CVorlaneDoc)];
    const auto destroy = [](CVorlaneDoc* doc) { doc->~CVorlaneDoc(); };
    std::shared_ptr<CVorlaneDoc> swept(new (memory) CVorlaneDoc(context.m_settings), destroy);
    windows.m_open = {swept};
    recorder.SweepEnded(*swept, {true, true}, false);
    windows.m_open.clear();
    swept.reset();

    std::shared_ptr<CVorlaneDoc> opened(new (memory) CVorlaneDoc(context.m_settings), destroy);
    ASSERT_EQ(static_cast<void*>(opened.get()), static_cast<void*>(memory));
    opened->m_strSerial = "SN8";
    opened->AddMeasurement(-20.0f, -10.0f, -50.0f, 40.0f);
    const std::string path = dir.Path("Data/SN8.txt");
    ASSERT_TRUE(SaveResultsFile(path, *opened));
    recorder.ResultsSaved(*opened, path);
    recorder.WaitForDatabase();

    const std::vector<TestRow> rows = Recorded(dir.Path("Data/results.sqlite"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].serial, "SN8");
    EXPECT_EQ(rows[0].definition, "");
}

} // namespace

namespace {

// With a window the database is asked on its worker: a save while another program holds the
// database's write lock returns at once with the test already queued, and the answer comes on
// the loop once the lock is free (or, after the busy time, as "saved but not recorded").
TEST(RecordingRun, TheWindowDoesNotWaitForTheDatabase) {
    TempDir dir;
    dir.Write("up.ini", "[Database]\r\nStation=bay-9\r\n");
    const std::string db = dir.Path("Data/results.sqlite");
    fs::create_directories(dir.Path("Data"));
    std::string error;
    ASSERT_TRUE(OpenResultsStore(db, error)) << error;
    TestEventLoop loop;
    RecordingProcessLauncher launcher;
    ProgramContext context(loop, launcher, Profile(dir.Path("up.ini")));
    context.m_values.m_strDataDir = dir.Path("Data/");
    Windows windows;
    VorlaneSession session(context, windows);
    ResultsRecorder recorder(session);
    auto doc = std::make_shared<CVorlaneDoc>(context.m_settings);
    doc->m_strSerial = "SN9";
    doc->AddMeasurement(-20.0f, -10.0f, -50.0f, 40.0f);
    const std::string path = dir.Path("Data/SN9.txt");
    ASSERT_TRUE(SaveResultsFile(path, *doc));

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    recorder.ResultsSaved(*doc, path);
    // Back on the window's thread at once: queued, nothing told yet.
    EXPECT_EQ(QueuedCount(StationStoreConfig(context.m_settings, context.m_values)), 1);
    loop.RunUntilIdle();
    EXPECT_EQ(windows.m_day, "");
    EXPECT_EQ(windows.m_status, "");
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    recorder.WaitForDatabase();
    loop.RunUntilIdle();
    const int recorded = static_cast<int>(Recorded(db).size());
    const int queued = QueuedCount(StationStoreConfig(context.m_settings, context.m_values));
    EXPECT_EQ(recorded + queued, 1);
    EXPECT_TRUE(windows.m_day == "Today on bay-9: 1 test, 0 PASS (0.0 %)" ||
                windows.m_status == "Saved but not recorded in the results database")
        << windows.m_day << windows.m_status;
}

} // namespace
