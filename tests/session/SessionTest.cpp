// Vorlane's run and document life cycle without its windows, on the deterministic event loop:
// how every unattended run ends (exit status, summary line, files), a save that fails, the
// question before a modified document's last window closes, and opening files.

#include "context/ProgramContext.h"
#include "platform/Text.h"
#include "results/PathHelpers.h"
#include "results/ResultsFile.h"
#include "results/SweepJournal.h"
#include "results/Verdict.h"
#include "results/VorlaneDoc.h"
#include "session/ReportSession.h"
#include "session/UnattendedOutcome.h"
#include "session/VorlaneSession.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/TempDir.h"
#include "toolkit/VerdictCases.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Both windows of the session as a script: what the user answers is set beforehand, what the
// program showed is recorded.
class ScriptedWindows : public VorlaneControls, public ReportControls {
public:
    // --- VorlaneControls
    int MessageBox(const std::string& text, const std::string&, MessageButtons,
                   MessageKind) override {
        m_messages.push_back(text);
        return IDOK;
    }
    void Diagnostic(const std::string& line) override { m_log.push_back(line); }
    SaveAnswer AskSaveChanges(const std::string& title) override {
        m_questions.push_back(title);
        return m_saveAnswer;
    }
    std::optional<std::string> AskOpenFileName(const std::string&) override { return m_openName; }
    std::vector<std::shared_ptr<CVorlaneDoc>> OpenDocuments() const override { return m_windows; }
    void ActivateDocument(const std::shared_ptr<CVorlaneDoc>& document) override {
        m_activated = document;
    }
    void AddDocumentWindow(std::shared_ptr<CVorlaneDoc> document, const std::string& title,
                           bool runSweep) override {
        m_windows.push_back(std::move(document));
        m_titles.push_back(title);
        m_bRunSweepAsked = runSweep;
    }
    void DocumentRenamed(const CVorlaneDoc& document) override {
        m_titles.push_back(document.GetDisplayName());
    }
    void SetStatusText(const std::string& text) override { m_status = text; }
    void SetStationDay(const std::string&) override {}
    void PostNewDocument() override { ++m_nNewPosted; }
    void PostExit() override { ++m_nExitPosted; }

    // --- ReportControls
    SweepDialogEnd RunSweepDialog() override {
        m_bDialogOpen = true;
        const SweepDialogEnd end = m_sweep ? m_sweep() : SweepDialogEnd{};
        m_bDialogOpen = false;
        return end;
    }
    void EndSweepDialog() override {
        EXPECT_TRUE(m_bDialogOpen);
        m_bEndedByProgram = true;
    }
    std::optional<std::string> AskSaveFileName(const std::string& proposed) override {
        m_proposed = proposed;
        return m_saveName;
    }
    std::optional<std::string> PrintOnDefaultPrinter() override { return m_printer; }
    bool WritePdf(const std::string& path, const std::string&) override {
        m_pdfs.push_back(path);
        if (m_bPdfWritable)
            std::ofstream(path, std::ios::binary) << (m_bPdfCutShort ? "" : "%PDF-1.4\n%%EOF\n");
        return m_bPdfWritable;
    }
    bool AskYesNo(const std::string& text, const std::string&) override {
        m_yesNo.push_back(text);
        return m_bYes;
    }
    void RebuildGraph() override {}
    void Redraw() override {}

    // The script of the sweep dialog: it fills the document and says how it ended.
    std::function<SweepDialogEnd()> m_sweep;
    bool m_bDialogOpen = false;
    bool m_bEndedByProgram = false;
    SaveAnswer m_saveAnswer = SaveAnswer::Cancel;
    std::optional<std::string> m_saveName;
    std::optional<std::string> m_openName;
    std::optional<std::string> m_printer;
    bool m_bPdfWritable = true;
    bool m_bPdfCutShort = false; // the writer says yes, the disk was full
    bool m_bYes = false;
    std::vector<std::string> m_yesNo;

    std::vector<std::string> m_messages, m_log, m_questions, m_titles, m_pdfs;
    std::vector<std::shared_ptr<CVorlaneDoc>> m_windows;
    std::shared_ptr<CVorlaneDoc> m_activated;
    std::string m_proposed, m_status;
    bool m_bRunSweepAsked = false;
    int m_nNewPosted = 0;
    int m_nExitPosted = 0;
};

// A sweep of `count` points, one each second: a curve whose NPR peaks at 50 dB in the middle
// (a passing device against the 35 dB limit and 12 dB range) or at 30 dB (a failing one).
void MeasurePoints(CVorlaneDoc& doc, TestEventLoop& loop, int count, bool passing) {
    doc.m_fSpecLimit = 35.0f;
    doc.m_fRangeLimit = 12.0f;
    const float peak = passing ? 50.0f : 30.0f;
    for (int i = 0; i < count; ++i) {
        const float input = -40.0f + static_cast<float>(i);
        const float npr = peak - std::abs(input + 20.0f);
        ASSERT_TRUE(doc.AddMeasurement(input, input + 10.0f, input + 10.0f - npr, npr));
        doc.UpdateAllViews();
        loop.AdvanceBy(1000);
    }
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_context.m_settings = Profile(m_dir.Write("Vorlane.ini", "[Communication]\r\nPort=1\r\n"));
        ProgramValues& values = m_context.m_values;
        values.m_strInstallDir = m_dir.Dir();
        values.m_strDataDir = m_dir.Dir() + "Data/";
        values.m_strStationDataDir = values.m_strDataDir;
        values.m_strListName = "Sample";
        std::filesystem::create_directories(m_dir.Path("Data"));
    }
    void Unattended(bool print) {
        ProgramValues& values = m_context.m_values;
        values.m_bUnattended = true;
        values.m_bPrint = print;
        values.m_strUnattendedFile = "Amp12";
        m_session.SetPrintToPdf(true);
    }
    std::string Data(const std::string& name) const { return m_dir.Path("Data/" + name); }

    TempDir m_dir;
    TestEventLoop m_loop;
    RecordingProcessLauncher m_launcher;
    ProgramContext m_context{m_loop, m_launcher};
    ScriptedWindows m_windows;
    VorlaneSession m_session{m_context, m_windows};
    std::shared_ptr<CVorlaneDoc> m_doc = std::make_shared<CVorlaneDoc>(m_context.m_settings);
    ReportSession m_report{m_session, m_windows, m_doc};
};

// Every way an unattended run ends: the exit status and the summary line follow what was
// measured and saved; the program always exits, once.
TEST_F(SessionTest, EveryEndOfAnUnattendedRunGivesItsExitStatus) {
    enum Ending { Pass, Fail, Cancelled, LinkFailure, NotSaved, ZeroPoints, Silent };
    const struct {
        const char* name;
        Ending ending;
        int status;
        bool saved;
        bool report;
        const char* logged; // a line of the log that tells why, or ""
    } cases[] = {
        {"PASS", Pass, 0, true, true, ""},
        {"FAIL", Fail, 1, true, true, ""},
        {"cancelled before a point", Cancelled, 2, false, false, "measured no points"},
        {"link failure after 6 points", LinkFailure, 2, true, false, ""},
        {"results file cannot be written", NotSaved, 2, false, false,
         "Could not save the results file"},
        {"dialog ended with OK and no points", ZeroPoints, 2, false, false, "measured no points"},
        {"instrument falls silent", Silent, 2, true, false, "no measurement for 90 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestEventLoop loop;
        ProgramContext context(loop, m_launcher, Profile(dir.Write("Vorlane.ini", "")));
        context.m_values.m_strDataDir = dir.Path(c.ending == NotSaved ? "Missing/" : "Data/");
        context.m_values.m_strListName = "Sample";
        context.m_values.m_bUnattended = true;
        context.m_values.m_bPrint = true;
        context.m_values.m_strUnattendedFile = "Amp12";
        std::filesystem::create_directories(dir.Path("Data"));
        ScriptedWindows windows;
        VorlaneSession session(context, windows);
        session.SetPrintToPdf(true);
        auto doc = std::make_shared<CVorlaneDoc>(context.m_settings);
        ReportSession report(session, windows, doc);

        windows.m_sweep = [&]() -> SweepDialogEnd {
            switch (c.ending) {
            case Pass:
            case Fail:
            case NotSaved:
                MeasurePoints(*doc, loop, 41, c.ending != Fail);
                return {true, true};
            case Cancelled:
                return {false, false};
            case LinkFailure:
                MeasurePoints(*doc, loop, 6, true);
                return {false, false};
            case ZeroPoints:
                return {true, true};
            case Silent:
                // Points a minute apart keep the run going; 90 s of silence ends it.
                MeasurePoints(*doc, loop, 3, true);
                loop.AdvanceBy(60000);
                MeasurePoints(*doc, loop, 3, true);
                loop.AdvanceBy(88000);
                EXPECT_FALSE(windows.m_bEndedByProgram);
                loop.AdvanceBy(1000);
                EXPECT_TRUE(windows.m_bEndedByProgram);
                return {false, false};
            }
            return {};
        };
        report.OnKvaxRunsweep();
        loop.RunUntilIdle(); // the posted direct print
        EXPECT_EQ(windows.m_nExitPosted, 1);
        EXPECT_EQ(loop.RunningTimers(), 0u); // the watchdog is gone with the dialog

        const UnattendedOutcome& outcome = session.Outcome();
        EXPECT_EQ(outcome.ExitStatus(), c.status);
        const std::string results = c.saved ? dir.Path("Data/Amp12.txt") : "none";
        const std::string pdf = c.report ? dir.Path("Data/Amp12.pdf") : "none";
        // A judged test says its margin (the 41-point sweep passes by 18 dB), a failure its
        // cause.
        const char* verdict = c.status == 0   ? "PASS margin=+18.0"
                              : c.status == 1 ? "FAIL cause=npr_below_limit"
                                              : "INCOMPLETE";
        EXPECT_EQ(outcome.SummaryLine(),
                  "Vorlane: results=" + results + " report=" + pdf + " verdict=" + verdict);
        if (c.saved) {
            CVorlaneDoc read(context.m_settings);
            ASSERT_TRUE(OpenResultsFile(results, read));
            EXPECT_EQ(read.m_nCount, doc->m_nCount);
            EXPECT_EQ(read.m_strTestName, "Sample");
            EXPECT_EQ(session.GetRecentFiles(), std::vector<std::string>{results});
        }
        EXPECT_EQ(windows.m_pdfs,
                  c.report ? std::vector<std::string>{pdf} : std::vector<std::string>{});
        EXPECT_TRUE(windows.m_messages.empty()); // nobody is there to press OK
        bool logged = *c.logged == '\0';
        for (const std::string& line : windows.m_log) {
            EXPECT_EQ(line.rfind("Vorlane: ", 0), 0u) << line;
            logged = logged || line.find(c.logged) != std::string::npos;
        }
        EXPECT_TRUE(logged) << c.logged;
        EXPECT_EQ(windows.m_bEndedByProgram, c.ending == Silent);
    }
}

// An early end from outside (what a signal handler calls) ends only an open sweep dialog.
TEST_F(SessionTest, AnEarlyEndReachesOnlyAnOpenSweepDialog) {
    Unattended(false);
    m_session.EndRunEarly("stopped");
    EXPECT_TRUE(m_windows.m_log.empty());
    m_windows.m_sweep = [&]() -> SweepDialogEnd {
        MeasurePoints(*m_doc, m_loop, 2, true);
        m_session.EndRunEarly("stopped by the line");
        EXPECT_TRUE(m_windows.m_bEndedByProgram);
        return {false, false};
    };
    m_report.OnKvaxRunsweep();
    EXPECT_EQ(m_windows.m_log.front(), "Vorlane: stopped by the line");
    EXPECT_EQ(m_session.Outcome().ExitStatus(), 2);
    EXPECT_EQ(m_session.Outcome().m_strResultsFile, Data("Amp12.txt"));
}

// An interactive sweep: the safety copy, then Save As proposes Data/<serial>.txt. A save that
// fails names the file and the reason, and the document keeps its unsaved state.
// The verdict the window shows: a sweep that stopped before its last step (cancelled, or
// ended by a failure) keeps its points but is no test result, whatever its points say. The
// print dialog's PDF goes beside the results file.
TEST_F(SessionTest, TheInteractiveVerdictAndTheReportFile) {
    const struct {
        bool everyStep;
        bool passing;
        const char* verdict;
    } cases[] = {{true, true, "PASS"}, {true, false, "FAIL"}, {false, true, "INCOMPLETE"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verdict);
        auto doc = std::make_shared<CVorlaneDoc>(m_context.m_settings);
        ReportSession report{m_session, m_windows, doc};
        EXPECT_FALSE(JudgeTest(*doc));
        m_windows.m_sweep = [&]() -> SweepDialogEnd {
            MeasurePoints(*doc, m_loop, 41, c.passing);
            return {true, c.everyStep};
        };
        const std::string name = Format("run%d", ++n);
        m_windows.m_saveName = Data(name + ".txt");
        report.OnKvaxRunsweep();
        ASSERT_TRUE(JudgeTest(*doc));
        EXPECT_STREQ(VerdictName(JudgeTest(*doc)->verdict), c.verdict);
        EXPECT_EQ(report.ReportPdfPath(), Data(name + ".pdf"));
    }
}

TEST_F(SessionTest, AFailedInteractiveSaveSaysWhyAndChangesNothing) {
    m_windows.m_sweep = [&]() -> SweepDialogEnd {
        m_doc->m_strSerial = "SN7";
        MeasurePoints(*m_doc, m_loop, 5, true);
        return {true, true};
    };
    const std::string missing = m_dir.Path("Gone/run1.txt");
    m_windows.m_saveName = missing;
    m_report.OnKvaxRunsweep();

    EXPECT_EQ(m_windows.m_proposed, Data("SN7.txt"));
    ASSERT_EQ(m_windows.m_messages.size(), 1u);
    EXPECT_EQ(m_windows.m_messages[0], "Could not save the results file " + missing +
                                           ": the directory " + m_dir.Path("Gone/") +
                                           " does not exist.");
    EXPECT_TRUE(m_session.GetRecentFiles().empty());
    // The data folder follows only a file that was saved: the next sweep's safety copy and
    // proposed name stay in it.
    EXPECT_EQ(m_context.m_values.m_strDataDir, Data(""));
    CVorlaneDoc copy(m_context.m_settings);
    ASSERT_TRUE(OpenResultsFile(Data("temporary.txt"), copy));
    EXPECT_EQ(copy.m_nCount, 5);
    EXPECT_EQ(m_windows.m_nExitPosted, 0);
    m_windows.m_saveName.reset();
    m_report.OnFileSaveAs();
    EXPECT_EQ(m_windows.m_proposed, Data("SN7.txt"));

    // Save again to a place that takes it: the recent list, the settings, the caption.
    m_doc->SetModifiedFlag(true);
    m_windows.m_saveName = Data("run1.txt");
    m_report.OnFileSaveAs();
    EXPECT_EQ(m_session.GetRecentFiles(), std::vector<std::string>{Data("run1.txt")});
    EXPECT_EQ(m_context.m_settings.GetProfileString("Recent File List", "File1"), Data("run1.txt"));
    EXPECT_EQ(m_windows.m_titles.back(), "run1.txt");
    EXPECT_FALSE(m_doc->IsModified());
}

// Save As proposes a name made from the serial number (file text): UTF-8, safe, never hidden.
TEST_F(SessionTest, TheProposedNameIsMadeSafeFromTheSerialNumber) {
    for (const auto& [serial, proposed] :
         std::vector<std::pair<std::string, std::string>>{{"SN\xE4-42", "SN\xC3\xA4-42.txt"},
                                                          {"", "untitled.txt"},
                                                          {"../SN/12", "_._SN_12.txt"}}) {
        SCOPED_TRACE(serial);
        auto doc = std::make_shared<CVorlaneDoc>(m_context.m_settings);
        ReportSession report(m_session, m_windows, doc);
        m_windows.m_sweep = [&, s = serial]() -> SweepDialogEnd {
            doc->m_strSerial = s;
            MeasurePoints(*doc, m_loop, 2, true);
            return {true, true};
        };
        report.OnKvaxRunsweep();
        EXPECT_EQ(m_windows.m_proposed, Data(proposed));
        EXPECT_EQ(doc->m_strSerial, serial); // the text in the file keeps its bytes
    }
}

// Only the last window of a modified document asks; Yes closes only once the file is saved.
TEST_F(SessionTest, TheCloseQuestion) {
    MeasurePoints(*m_doc, m_loop, 5, true);
    const struct {
        const char* name;
        bool last, modified, unattended;
        SaveAnswer answer;
        std::optional<std::string> saveAs; // the Save As dialog's answer
        bool asked, closes, saved;
    } cases[] = {
        {"Cancel keeps the window", true, true, false, SaveAnswer::Cancel, {}, true, false, false},
        {"No closes unsaved", true, true, false, SaveAnswer::No, {}, true, true, false},
        {"Yes saves, then closes", true, true, false, SaveAnswer::Yes, "yes.txt", true, true, true},
        {"Yes, Save As cancelled", true, true, false, SaveAnswer::Yes, {}, true, false, false},
        {"Yes, save fails", true, true, false, SaveAnswer::Yes, "no/dir.txt", true, false, false},
        {"another window shows it", false, true, false, SaveAnswer::Cancel, {}, false, true, false},
        {"not modified", true, false, false, SaveAnswer::Cancel, {}, false, true, false},
        {"unattended", true, true, true, SaveAnswer::Cancel, {}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc->m_strFilePath = "untitled";
        m_doc->SetModifiedFlag(c.modified);
        m_context.m_values.m_bUnattended = c.unattended;
        m_windows.m_questions.clear();
        m_windows.m_saveAnswer = c.answer;
        m_windows.m_saveName =
            c.saveAs ? std::optional<std::string>(Data(*c.saveAs)) : std::nullopt;
        EXPECT_EQ(m_report.QueryClose(c.last, "Vorlan1"), c.closes);
        EXPECT_EQ(m_windows.m_questions,
                  c.asked ? std::vector<std::string>{"Vorlan1"} : std::vector<std::string>{});
        EXPECT_EQ(c.saveAs && FileExists(Data(*c.saveAs)), c.saved);
    }
}

// Open: a new window and a recent file; the same file again only brings its window forward; a
// file that cannot be read is named with the reason, and nothing else changes.
TEST_F(SessionTest, OpeningFiles) {
    m_windows.m_openName = RESULTS_FIXTURES "v3.txt";
    m_session.OnFileOpen();
    ASSERT_EQ(m_windows.m_windows.size(), 1u);
    EXPECT_EQ(m_windows.m_titles.back(), "v3.txt");
    EXPECT_FALSE(m_windows.m_bRunSweepAsked);
    EXPECT_GT(m_windows.m_windows[0]->m_nCount, 0);
    EXPECT_EQ(m_context.m_values.m_strDataDir, RESULTS_FIXTURES);

    EXPECT_TRUE(m_session.OpenDocumentFile(RESULTS_FIXTURES "../fixtures/v3.txt"));
    EXPECT_EQ(m_windows.m_windows.size(), 1u);
    EXPECT_EQ(m_windows.m_activated, m_windows.m_windows[0]);

    EXPECT_FALSE(m_session.OpenDocumentFile(m_dir.Path("missing.txt")));
    ASSERT_EQ(m_windows.m_messages.size(), 1u);
    EXPECT_EQ(m_windows.m_messages[0], "Could not open the results file " +
                                           m_dir.Path("missing.txt") +
                                           ": the file does not exist.");
    EXPECT_EQ(m_windows.m_windows.size(), 1u);
    EXPECT_EQ(m_session.GetRecentFiles(), std::vector<std::string>{RESULTS_FIXTURES "v3.txt"});

    // A file that is no results file (a binary, an empty one) is refused by name and reason; no
    // window, no recent entry.
    for (const std::string& bytes : {std::string("\x89PNG\r\n\x1a\n\0\0", 10), std::string()}) {
        m_windows.m_messages.clear();
        const std::string other = m_dir.Write("other.txt", bytes);
        EXPECT_FALSE(m_session.OpenDocumentFile(other));
        ASSERT_EQ(m_windows.m_messages.size(), 1u);
        EXPECT_EQ(m_windows.m_messages[0],
                  "Could not open the results file " + other + ": " +
                      (bytes.empty() ? "the file is empty."
                                     : "it is not a results file (its first line has no "
                                       "\"Version\")."));
        EXPECT_EQ(m_windows.m_windows.size(), 1u);
        EXPECT_EQ(m_session.GetRecentFiles(), std::vector<std::string>{RESULTS_FIXTURES "v3.txt"});
    }
    m_windows.m_messages.clear();

    // New: "Vorlan1", and Run Sweep on it. A sweep into a document with points asks for a new
    // document instead.
    m_session.OnFileNew();
    EXPECT_EQ(m_windows.m_titles.back(), "Vorlan1");
    EXPECT_TRUE(m_windows.m_bRunSweepAsked);
    MeasurePoints(*m_doc, m_loop, 1, true);
    m_report.OnKvaxRunsweep();
    EXPECT_EQ(m_windows.m_nNewPosted, 1);
}

// A report that could not be written whole (a full disk) is removed, said on the log, shown as
// report=none with the reason, and the run's status is 2; the results file and the verdict stay.
TEST_F(SessionTest, AReportThatFailedIsRemovedAndMakesTheRunFail) {
    Unattended(true);
    m_windows.m_bPdfCutShort = true;
    m_windows.m_sweep = [&]() -> SweepDialogEnd {
        MeasurePoints(*m_doc, m_loop, 41, true);
        return {true, true};
    };
    m_report.OnKvaxRunsweep();
    m_loop.RunUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(Data("Amp12.pdf")));
    const UnattendedOutcome& outcome = m_session.Outcome();
    EXPECT_EQ(outcome.ExitStatus(), 2);
    EXPECT_EQ(
        outcome.SummaryLine(),
        "Vorlane: results=" + Data("Amp12.txt") +
            " report=none verdict=PASS margin=+18.0 (report not written: the file could not be "
            "written "
            "whole (is the disk full?))");
    ASSERT_FALSE(m_windows.m_log.empty());
    EXPECT_EQ(m_windows.m_log.back(), "Vorlane: Could not write the report " + Data("Amp12.pdf") +
                                          ": the file could not be written whole (is the disk "
                                          "full?).");
}

// Points that are on disk only in the safety copy are unsaved work: the document stays
// modified and untitled whether Save As is cancelled or the safety copy itself fails, so
// closing asks. A sweep that ended early (link failure, Cancel) keeps its points the same
// way, reads INCOMPLETE and is offered to Save As.
TEST_F(SessionTest, PointsNotSavedByTheUserAreNeverClosedWithoutAQuestion) {
    const struct {
        const char* name;
        bool dataWritable;
        SweepDialogEnd end;
        bool incomplete;
    } cases[] = {
        {"whole sweep, Save As cancelled", true, {true, true}, false},
        {"data folder unwritable", false, {true, true}, false},
        {"link failure after 16 points, Cancel", true, {false, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = std::make_shared<CVorlaneDoc>(m_context.m_settings);
        ReportSession report(m_session, m_windows, doc);
        m_context.m_values.m_strDataDir =
            c.dataWritable ? m_dir.Dir() + "Data/" : m_dir.Path("None/");
        m_windows.m_messages.clear();
        m_windows.m_questions.clear();
        m_windows.m_proposed.clear();
        m_windows.m_saveName.reset(); // Save As cancelled
        std::filesystem::remove(Data("temporary.txt"));
        m_windows.m_sweep = [&]() -> SweepDialogEnd {
            doc->m_strSerial = "SN7";
            MeasurePoints(*doc, m_loop, 16, true);
            return c.end;
        };
        report.OnKvaxRunsweep();
        EXPECT_EQ(m_windows.m_proposed, m_context.m_values.m_strDataDir + "SN7.txt");
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->m_strFilePath, "untitled");
        EXPECT_EQ(doc->IsIncomplete(), c.incomplete);
        if (c.incomplete) {
            EXPECT_FALSE(doc->m_bPass);
        }
        if (c.dataWritable) {
            CVorlaneDoc copy(m_context.m_settings);
            ASSERT_TRUE(OpenResultsFile(Data("temporary.txt"), copy));
            EXPECT_EQ(copy.m_nCount, 16);
            EXPECT_EQ(copy.IsIncomplete(), c.incomplete);
            EXPECT_TRUE(m_windows.m_messages.empty());
        } else {
            ASSERT_EQ(m_windows.m_messages.size(), 1u);
            EXPECT_EQ(m_windows.m_messages[0].rfind(
                          "Could not save the results file " + m_dir.Path("None/temporary.txt"), 0),
                      0u);
        }
        m_windows.m_saveAnswer = SaveAnswer::Cancel;
        EXPECT_FALSE(report.QueryClose(true, "Vorlan1"));
        EXPECT_EQ(m_windows.m_questions, std::vector<std::string>{"Vorlan1"});
        doc->DiscardJournal();
    }
}

// The journal of a sweep: every point on disk as it is measured, locked while the sweep runs,
// gone once the results are saved. One that a killed program left is recovered at the next
// start into NAME_recovered.txt (unattended: said on the log; interactive: after asking, then
// opened), reading INCOMPLETE; temporary files of an interrupted save are removed.
TEST_F(SessionTest, TheJournalKeepsTheSweepUntilItIsSavedAndIsRecoveredAfterACrash) {
    Unattended(false);
    auto journals = [&] {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.Path("Data")))
            if (e.path().extension() == ".journal")
                found.push_back(e.path().string());
        return found;
    };
    m_windows.m_sweep = [&]() -> SweepDialogEnd {
        MeasurePoints(*m_doc, m_loop, 8, true);
        const std::vector<std::string> open = journals();
        EXPECT_EQ(open.size(), 1u);
        if (!open.empty()) {
            const std::string text = TempDir::Read(open[0]);
            std::size_t points = 0;
            for (std::size_t at = text.find("\nP\t"); at != std::string::npos;
                 at = text.find("\nP\t", at + 1))
                ++points;
            EXPECT_EQ(points, 8u) << text;
        }
        EXPECT_TRUE(FindInterruptedSweeps(Data("")).empty()); // its sweep is running
        MeasurePoints(*m_doc, m_loop, 3, true);
        return {true, true};
    };
    m_report.OnKvaxRunsweep();
    EXPECT_TRUE(std::filesystem::exists(Data("Amp12.txt")));
    EXPECT_TRUE(journals().empty());

    // A killed program: the journal stays behind, unlocked.
    JournalStart start;
    start.strName = "Amp12";
    start.nTotalSteps = 21;
    start.start.strNotes = "Range 5:42 MHz Notch 20 MHz";
    {
        std::shared_ptr<SweepJournal> journal = SweepJournal::Begin(Data(""), start);
        ASSERT_TRUE(journal);
        for (int i = 0; i < 8; ++i)
            journal->AddPoint({-30.0f + static_cast<float>(i), -20.0f, -60.0f, 40.0f});
    }
    const std::string leftover = m_dir.Write("Data/Amp12.txt.Ab12Cd", "half");
    std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::minutes(5));
    m_session.RecoverInterruptedWork();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(journals().empty());
    ASSERT_FALSE(m_windows.m_log.empty());
    EXPECT_EQ(m_windows.m_log.back(),
              "Vorlane: an interrupted sweep of Amp12 (8 of 21 steps) was recovered into " +
                  Data("Amp12_recovered.txt"));
    CVorlaneDoc recovered(m_context.m_settings);
    ASSERT_TRUE(OpenResultsFile(Data("Amp12_recovered.txt"), recovered));
    EXPECT_EQ(recovered.m_nCount, 8);
    EXPECT_TRUE(recovered.IsIncomplete());
    EXPECT_EQ(recovered.m_strNotes, "INCOMPLETE - Range 5:42 MHz Notch 20 MHz");

    // Interactive: asked first; No keeps the journal, Yes recovers and opens it.
    m_context.m_values.m_bUnattended = false;
    { SweepJournal::Begin(Data(""), start)->AddPoint({-30.0f, -20.0f, -60.0f, 40.0f}); }
    m_session.RecoverInterruptedWork();
    EXPECT_EQ(m_windows.m_yesNo,
              std::vector<std::string>{"A sweep of Amp12 was interrupted at step 1 of 21. Recover "
                                       "its points?"});
    EXPECT_EQ(journals().size(), 1u);
    m_windows.m_bYes = true;
    // Opened in front (no new sweep hides it), and the file is named.
    EXPECT_EQ(m_session.RecoverInterruptedWork(), 1);
    EXPECT_TRUE(journals().empty());
    ASSERT_EQ(m_windows.m_windows.size(), 1u);
    EXPECT_EQ(m_windows.m_windows[0]->m_strFilePath, Data("Amp12_recovered_001.txt"));
    EXPECT_TRUE(m_windows.m_windows[0]->IsIncomplete());
    const std::string where = "The 1 points of the interrupted sweep of Amp12 were saved to " +
                              Data("Amp12_recovered_001.txt") + ".";
    EXPECT_EQ(m_windows.m_messages, std::vector<std::string>{where});
    EXPECT_EQ(m_windows.m_status, where);
}

// The journals stay in the station's data folder whatever folder the user saves into, so a
// sweep killed after a Save As elsewhere is still found at the next start.
TEST_F(SessionTest, JournalsStayInTheStationsFolderAfterASaveElsewhere) {
    std::filesystem::create_directories(m_dir.Path("Elsewhere"));
    m_windows.m_saveName = m_dir.Path("Elsewhere/SN7.txt");
    m_windows.m_sweep = [&]() -> SweepDialogEnd {
        m_doc->m_strSerial = "SN7";
        MeasurePoints(*m_doc, m_loop, 3, true);
        return {true, true};
    };
    m_report.OnKvaxRunsweep();
    ASSERT_EQ(m_context.m_values.m_strDataDir, m_dir.Path("Elsewhere/"));

    auto next = std::make_shared<CVorlaneDoc>(m_context.m_settings);
    ReportSession report(m_session, m_windows, next);
    m_windows.m_saveName.reset();
    m_windows.m_sweep = [&]() -> SweepDialogEnd {
        next->m_strSerial = "SN8";
        MeasurePoints(*next, m_loop, 4, true);
        int inStation = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.Path("Data")))
            inStation += e.path().extension() == ".journal" ? 1 : 0;
        EXPECT_EQ(inStation, 1);
        return {true, true};
    };
    report.OnKvaxRunsweep(); // Save As cancelled: the journal stays, as after a kill

    // What a killed program leaves: a journal no sweep holds. The next start finds it.
    JournalStart start;
    start.strName = "SN9";
    { SweepJournal::Begin(Data(""), start)->AddPoint({-30.0f, -20.0f, -60.0f, 40.0f}); }
    m_session.RecoverInterruptedWork();
    ASSERT_FALSE(m_windows.m_yesNo.empty());
    EXPECT_EQ(m_windows.m_yesNo.back(), "A sweep of SN9 was interrupted after 1 steps. Recover its "
                                        "points?");
}

// SIGTERM, SIGINT and SIGHUP in the middle of a sweep end it as Cancel does, keeping its
// points: unattended, the results file and status 2; interactive, the safety copy, and the
// program ends without asking anything. A signal while the dialog waits for START (no point
// yet) ends the program too.
TEST_F(SessionTest, ASignalEndsTheSweepEarlyAndKeepsItsPoints) {
    for (const auto& [unattended, points] :
         std::vector<std::pair<bool, int>>{{true, 5}, {false, 5}, {true, 0}, {false, 0}}) {
        SCOPED_TRACE(std::string(unattended ? "unattended, " : "interactive, ") +
                     std::to_string(points) + " points");
        TempDir dir;
        TestEventLoop loop;
        ProgramContext context(loop, m_launcher, Profile(dir.Write("Vorlane.ini", "")));
        context.m_values.m_strDataDir = dir.Path("Data/");
        context.m_values.m_strListName = "Sample";
        context.m_values.m_bUnattended = unattended;
        context.m_values.m_strUnattendedFile = "Amp12";
        std::filesystem::create_directories(dir.Path("Data"));
        ScriptedWindows windows;
        VorlaneSession session(context, windows);
        auto doc = std::make_shared<CVorlaneDoc>(context.m_settings);
        ReportSession report(session, windows, doc);
        windows.m_sweep = [&]() -> SweepDialogEnd {
            if (points > 0) {
                MeasurePoints(*doc, loop, points, true);
            }
            session.EndOnSignal(SIGTERM);
            EXPECT_TRUE(windows.m_bEndedByProgram);
            return {false, false};
        };
        report.OnKvaxRunsweep();
        EXPECT_EQ(windows.m_nExitPosted, 1);
        EXPECT_EQ(windows.m_log.front(), "Vorlane: SIGTERM: the run ends early.");
        const std::string file = dir.Path(unattended ? "Data/Amp12.txt" : "Data/temporary.txt");
        if (points == 0) {
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(session.Outcome().ExitStatus(), 2);
            continue;
        }
        CVorlaneDoc saved(context.m_settings);
        ASSERT_TRUE(OpenResultsFile(file, saved));
        EXPECT_EQ(saved.m_nCount, 5);
        EXPECT_TRUE(saved.IsIncomplete());
        if (unattended) {
            EXPECT_EQ(session.Outcome().ExitStatus(), 2);
            EXPECT_EQ(session.Outcome().SummaryLine(),
                      "Vorlane: results=" + file + " report=none verdict=INCOMPLETE");
        } else {
            EXPECT_TRUE(windows.m_proposed.empty()); // no Save As
            EXPECT_TRUE(report.QueryClose(true, "Vorlan1"));
            EXPECT_TRUE(windows.m_questions.empty());
        }
    }
}

// Opening each of four recent files straight from the list (which the opening changes) opens
// that file, and the list keeps four distinct, intact entries, also in the settings file.
TEST_F(SessionTest, OpeningEachRecentFileKeepsTheListIntact) {
    const std::string results = TempDir::Read(RESULTS_FIXTURES "v3.txt");
    std::vector<std::string> files;
    for (const char* name : {"a", "b", "c", "d"}) {
        files.push_back(m_dir.Write(std::string("Data/") + name + "-with-a-long-name-" +
                                        std::string(40, name[0]) + ".txt",
                                    results));
        m_session.AddToRecentFileList(files.back());
    }
    for (std::size_t entry = 0; entry < 4; ++entry) {
        SCOPED_TRACE(entry);
        m_windows.m_windows.clear();
        const std::vector<std::string> before = m_session.GetRecentFiles();
        ASSERT_TRUE(m_session.OpenDocumentFile(m_session.GetRecentFiles()[entry]));
        ASSERT_EQ(m_windows.m_windows.size(), 1u);
        EXPECT_EQ(m_windows.m_windows[0]->m_strFilePath, before[entry]);
        std::vector<std::string> expected = before;
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(entry));
        expected.insert(expected.begin(), before[entry]);
        EXPECT_EQ(m_session.GetRecentFiles(), expected);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m_context.m_settings.GetProfileString("Recent File List",
                                                            "File" + std::to_string(i + 1)),
                      expected[static_cast<std::size_t>(i)]);
        }
    }
}

} // namespace

namespace {

// The summary line and the exit status of every case of the verdict table, as a run that
// saved it ends: the sweep complete exactly when the document does not say it ended early.
TEST(UnattendedOutcomeTest, TheSummaryLineAndExitStatusOfEveryVerdict) {
    for (const VerdictCase& c : VerdictCases()) {
        SCOPED_TRACE(c.name);
        CVorlaneDoc doc{Profile()};
        ASSERT_TRUE(LoadVerdictCase(c, doc));
        UnattendedOutcome outcome;
        outcome.m_bSweepComplete = !doc.IsIncomplete();
        outcome.m_verdict = JudgeTest(doc);
        outcome.m_strResultsFile = "/data/case.txt";
        EXPECT_EQ(outcome.ExitStatus(), c.exitStatus);
        std::string judged = std::string(" verdict=") + c.verdict;
        if (*c.margin)
            judged += std::string(" margin=") + c.margin;
        if (c.exitStatus == 1)
            judged += std::string(" cause=") + c.cause;
        EXPECT_EQ(outcome.SummaryLine(), "Vorlane: results=/data/case.txt report=none" + judged);
    }
}

} // namespace
