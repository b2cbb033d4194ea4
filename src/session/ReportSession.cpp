#include "session/ReportSession.h"

#include "core/CommandLineCheck.h"
#include "fileformat/FileIo.h"
#include "platform/Encoding.h"
#include "platform/Text.h"
#include "results/DocumentCommands.h"
#include "results/PathHelpers.h"
#include "results/ResultsFile.h"
#include "results/SweepJournal.h"
#include "results/Verdict.h"
#include "results/VorlaneDoc.h"
#include "session/VorlaneSession.h"
#include "setup/SetupFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

// The direct print of the unattended chain, posted to the session's own window so that it
// runs after the command that asks for it and never after the window has gone.
constexpr unsigned kPrintDirectMessage = WM_USER + 200;

// The results' file name made from the unit's serial number (file text): safe and UTF-8
// whatever the header holds; "untitled" for an empty one (never the hidden file ".txt").
std::string SerialFileName(const CVorlaneDoc& doc, const std::string& dir) {
    const std::string name =
        FileNameFromText(doc.m_strSerial, static_cast<std::size_t>(FileNameLimit(dir)));
    return name.empty() ? std::string("untitled") : name;
}

bool HasFileName(const CVorlaneDoc& doc) {
    return !doc.m_strFilePath.empty() && doc.m_strFilePath != "untitled";
}

} // namespace

ReportSession::ReportSession(VorlaneSession& session, ReportControls& controls,
                             std::shared_ptr<CVorlaneDoc> document)
    : m_session(session), m_controls(controls), m_pDocument(std::move(document)),
      m_window(session.Context().m_loop,
               [this](unsigned message, WPARAM, LPARAM) { OnMessage(message); }) {}

ReportSession::~ReportSession() {
    StopWatchdog();
    if (m_bSweepDialogOpen) {
        m_session.SetRunningSweep(nullptr);
    }
}

void ReportSession::OnMessage(unsigned message) {
    // The communication objects' messages reach this window only between dialogs, when nobody
    // waits for them.
    if (message == kPrintDirectMessage) {
        OnFilePrintDirect();
    }
}

// --- Run Sweep ---------------------------------------------------------------------------------

void ReportSession::StartWatchdog() {
    StopWatchdog();
    EventLoop& loop = m_session.Context().m_loop;
    m_nWatchdog = loop.SetCallbackTimer(VorlaneSession::kUnattendedSilenceMs, [this](unsigned) {
        StopWatchdog();
        m_session.EndRunEarly(Format("no measurement for %u s; the run ends.",
                                     VorlaneSession::kUnattendedSilenceMs / 1000));
    });
}

void ReportSession::StopWatchdog() {
    if (m_nWatchdog != 0) {
        m_session.Context().m_loop.KillCallbackTimer(m_nWatchdog);
    }
    m_nWatchdog = 0;
}

void ReportSession::EndSweepDialog() {
    if (!m_bSweepDialogOpen) {
        return;
    }
    m_bEndedEarly = true;
    m_controls.EndSweepDialog();
}

void ReportSession::OnKvaxRunsweep() {
    CVorlaneDoc& doc = *m_pDocument;
    if (doc.m_nCount > 0) {
        // A sweep never runs into a document that holds one: a new window takes it.
        m_session.Controls().PostNewDocument();
        return;
    }
    ProgramContext& context = m_session.Context();
    const bool unattended = m_session.Unattended();
    CreateCommObjects(context, GetSafeHwnd());

    for (SessionObserver* observer : m_session.Observers()) {
        observer->SweepStarting(doc);
    }
    SweepDialogEnd end;
    {
        // An unattended run must end whatever the instrument does: when no point arrives for
        // this long (longer than the link's own time-outs and retries), the run stops.
        int watchView = 0;
        if (unattended) {
            watchView = doc.AddView([this] {
                if (m_nWatchdog != 0) {
                    StartWatchdog();
                }
            });
            StartWatchdog();
        }
        // The journal: every point on the disk as it is measured, so that a killed program or
        // a power cut does not take the sweep with it.
        doc.DiscardJournal();
        int journalView = doc.AddView([this] { JournalPoints(); });
        m_nJournaled = 0;
        m_bEndedEarly = false;
        m_bSweepDialogOpen = true;
        m_session.SetRunningSweep(this);
        end = m_controls.RunSweepDialog();
        m_session.SetRunningSweep(nullptr);
        m_bSweepDialogOpen = false;
        StopWatchdog();
        if (watchView != 0) {
            doc.RemoveView(watchView);
        }
        JournalPoints();
        doc.RemoveView(journalView);
    }
    for (SessionObserver* observer : m_session.Observers()) {
        observer->SweepEnded(doc, end, m_bEndedEarly);
    }

    // A sweep that ended early (a link failure, Cancel, a signal) still keeps the points it
    // measured: they are saved as after any sweep, but read INCOMPLETE.
    if (unattended && doc.m_nCount == 0) {
        m_session.Diagnostic("the sweep measured no points; nothing was saved.");
    }
    if (doc.m_nCount == 0) {
        doc.DiscardJournal();
        // A signal that came before the first point ends the program all the same.
        if (unattended || m_session.EndingOnSignal()) {
            m_session.EndRun();
        }
        return;
    }
    // Set before the analysis, which never passes an incomplete sweep; a resumed sweep that
    // reached its last step is whole again, and so is one that ended at its verdict (the
    // steps it left out could not change the analysis). The results file tells the two apart
    // by a note.
    doc.m_bEndedAtVerdict = end.m_bAccepted && doc.m_bEndedAtVerdict;
    doc.m_bIncomplete = !(end.m_bAccepted && (end.m_bEveryStep || doc.m_bEndedAtVerdict));
    if (doc.m_bEndedAtVerdict) {
        doc.AddEndedAtVerdictNote();
    }
    // Points that are not in a file the user chose are unsaved work, whatever happens below.
    doc.SetModifiedFlag(true);

    doc.m_strDateSaved = LocalDateText(std::time(nullptr));
    if (doc.m_strFilePath.empty()) {
        doc.m_strFilePath = "untitled";
    }
    // The definition's name is a file name; inside the results file it is file text.
    doc.m_strTestName = FileNameAsFileText(context.m_values.m_strListName);
    m_controls.RebuildGraph();
    doc.Analyse();
    doc.UpdateAllViews();
    m_controls.Redraw();

    UnattendedOutcome& outcome = m_session.Outcome();
    if (unattended) {
        outcome.m_bSweepComplete = !doc.m_bIncomplete && doc.m_nCount > 0;
        outcome.m_nStepsMeasured = doc.m_nCount;
        outcome.m_nStepsPlanned = doc.m_nPlannedSteps;
        outcome.m_verdict = JudgeTest(doc);
    }
    OnFileSaveAs();
    if (unattended) {
        if (context.m_values.m_bPrint && outcome.Complete()) {
            context.m_loop.PostMessage(GetSafeHwnd(), kPrintDirectMessage, 0, 0);
        } else {
            m_session.EndRun();
        }
    }
}

// --- The journal of the sweep -------------------------------------------------------------------

void ReportSession::JournalPoints() {
    CVorlaneDoc& doc = *m_pDocument;
    const int count = doc.m_nCount;
    if (count <= m_nJournaled) {
        return;
    }
    ProgramValues& program = m_session.Context().m_values;
    if (!doc.m_pJournal && m_nJournaled == 0) {
        // Begun at the first point, when the sweep's header texts are in the document.
        JournalStart start;
        start.strName = program.m_bUnattended ? program.m_strUnattendedFile
                                              : SerialFileName(doc, program.JournalDir());
        start.strDefinition = program.m_strListName;
        start.nRange = program.m_nUnattendedRange;
        start.nNotch = program.m_nUnattendedNotch;
        // The steps the sweep runs, as the sweep counts them.
        CNprSetup setup(m_session.Context().m_settings, m_session.Context().OptionsSettings());
        bool recognised = false;
        if (LoadSetupFile(program.m_strPlansDir + program.m_strListName + ".swp", setup,
                          &recognised) &&
            recognised && setup.IsSweepable()) {
            for (int i = 0; i < setup.m_nSegments; ++i) {
                start.nTotalSteps += SweepStepCount(setup, i);
            }
        }
        start.start.strFreqRange = doc.m_strFreqRange;
        start.start.strNotchFreq = doc.m_strNotchFreq;
        start.start.nUnits = doc.m_nUnits;
        start.start.fGraphXMin = doc.m_fGraphXMin;
        start.start.fGraphXMax = doc.m_fGraphXMax;
        start.start.fGraphYMin = doc.m_fGraphYMin;
        start.start.fGraphYMax = doc.m_fGraphYMax;
        start.start.fSpecLimit = doc.m_fSpecLimit;
        start.start.fRangeLimit = doc.m_fRangeLimit;
        start.start.strTestName = program.m_strListName;
        start.start.strTechnician = doc.m_strTechnician;
        start.start.strModel = doc.m_strModel;
        start.start.strSerial = doc.m_strSerial;
        start.start.strNotes = doc.m_strNotes;
        doc.m_pJournal = SweepJournal::Begin(program.JournalDir(), start);
        if (!doc.m_pJournal) {
            m_session.Diagnostic("no journal of this sweep in " + program.JournalDir() + ": " +
                                 std::strerror(errno));
        }
    }
    if (doc.m_pJournal) {
        // The noise floor comes with the sweep's start; a recovered sweep keeps it.
        if (m_nJournaled == 0 || doc.m_fFloor != m_fJournaledFloor) {
            doc.m_pJournal->SetFloor(doc.m_fFloor);
            m_fJournaledFloor = doc.m_fFloor;
        }
        for (int i = m_nJournaled; i < count; ++i) {
            // The temperatures of a point come after it: those of the one before are final
            // now, and go with it before the next point.
            if (i > 0 && doc.HasTemperatures()) {
                doc.m_pJournal->SetTemperatures(doc.m_pTemps[static_cast<std::size_t>(i - 1)]);
            }
            doc.m_pJournal->AddPoint(doc.m_pPoints[static_cast<std::size_t>(i)]);
        }
    }
    m_nJournaled = count;
}

// --- Save ------------------------------------------------------------------------------------

bool ReportSession::SaveTo(const std::string& path) {
    if (SaveDocument(m_session.Context().m_values, path, *m_pDocument)) {
        return true;
    }
    m_session.ShowMessage("Could not save the results file " + path + ": " +
                              WriteFailureReason(path) + ".",
                          "Error", MessageKind::Error);
    return false;
}

void ReportSession::AfterSave(const std::string& path) {
    m_session.Controls().DocumentRenamed(*m_pDocument);
    m_controls.Redraw();
    for (SessionObserver* observer : m_session.Observers()) {
        observer->ResultsSaved(*m_pDocument, path);
    }
    // Only now, with the test queued for the results database (the recorder above), does the
    // journal go: a program killed between the file and the queue leaves the journal, which
    // the next start finds already saved and records.
    m_pDocument->DiscardJournal();
}

bool ReportSession::OnFileSave() {
    CVorlaneDoc& doc = *m_pDocument;
    if (doc.m_nCount <= 0) {
        m_session.ShowMessage("There is no data to save in this document.", "Note",
                              MessageKind::Note);
        return false;
    }
    if (HasFileName(doc)) {
        const std::string path = doc.m_strFilePath;
        if (!SaveTo(path)) {
            return false;
        }
        AfterSave(path);
        return true;
    }
    return OnFileSaveAs();
}

bool ReportSession::OnFileSaveAs() {
    CVorlaneDoc& doc = *m_pDocument;
    ProgramValues& program = m_session.Context().m_values;
    if (doc.m_nCount <= 0) {
        if (!program.m_bUnattended) {
            m_session.ShowMessage("No data collected, there is nothing to save.", "Note",
                                  MessageKind::Note);
        }
        return false;
    }
    const std::string name = program.m_bUnattended ? program.m_strUnattendedFile
                                                   : SerialFileName(doc, program.m_strDataDir);
    const std::string proposed = program.m_strDataDir + name + ".txt";

    if (program.m_bUnattended) {
        // The name is claimed as the file is put in place: a run saving the same name at the
        // same moment gets the next number, and no file is ever replaced.
        const std::string path = SaveResultsFileAsNew(proposed, doc);
        if (path.empty()) {
            m_session.ShowMessage(errno == EEXIST ? "Could not save the results: " + proposed +
                                                        " and all its numbered names are taken."
                                                  : "Could not save the results file " + proposed +
                                                        ": " + WriteFailureReason(proposed) + ".",
                                  "Error", MessageKind::Error);
            return false;
        }
        m_session.Outcome().m_strResultsFile = path;
        m_session.AddToRecentFileList(path);
        AfterSave(path);
        return true;
    }

    // The safety copy first: whatever happens in the dialog, the points are on disk. It does
    // not become the document's file: until the user's own save the document stays modified.
    const std::string safety = program.m_strDataDir + "temporary.txt";
    if (!WriteSafetyCopy(safety, doc)) {
        m_session.ShowMessage("Could not save the results file " + safety + ": " +
                                  WriteFailureReason(safety) + ".",
                              "Error", MessageKind::Error);
    }

    if (m_session.EndingOnSignal()) {
        m_session.EndRun(); // the program ends now: nobody is asked for a name
        return false;
    }
    const std::optional<std::string> chosen = m_controls.AskSaveFileName(proposed);
    if (!chosen || chosen->empty()) {
        return false;
    }
    // The data directory follows the file only once it is saved (SaveDocument): a name that
    // cannot be saved leaves the safety copy and the journals where they were.
    if (!SaveTo(*chosen)) {
        return false;
    }
    m_session.AddToRecentFileList(*chosen);
    AfterSave(*chosen);
    return true;
}

// --- Print -----------------------------------------------------------------------------------

std::string ReportSession::ReportPdfPath() const {
    const CVorlaneDoc& doc = *m_pDocument;
    std::string base;
    if (HasFileName(doc)) {
        const SplitPathParts parts = SplitPath(doc.m_strFilePath);
        base = parts.directory + parts.baseName;
    } else {
        const std::string& dir = m_session.Context().m_values.m_strDataDir;
        base = dir + (doc.m_strSerial.empty() ? std::string("report") : SerialFileName(doc, dir));
    }
    return base + ".pdf";
}

void ReportSession::OnFilePrintDirect() {
    CVorlaneDoc& doc = *m_pDocument;
    std::string report;
    if (!m_session.PrintToPdf()) {
        if (std::optional<std::string> printer = m_controls.PrintOnDefaultPrinter()) {
            report = "printer " + *printer;
        }
    }
    if (report.empty()) {
        // No printer on this system: the page goes into a PDF file beside the results file.
        const std::string pdf = ReportPdfPath();
        const bool written = m_controls.WritePdf(pdf, doc.GetDisplayName());
        // A full disk leaves a file cut short (or empty) that the writer may not report: a
        // report is written only when the whole file is there.
        const bool whole = written && IsWholePdf(pdf);
        if (whole) {
            report = pdf;
            m_session.Controls().SetStatusText("No printer: report written to " + pdf);
        } else {
            const std::string why = written ? "the file could not be written whole (is the disk "
                                              "full?)"
                                            : WriteFailureReason(pdf);
            std::remove(pdf.c_str());
            m_session.ShowMessage("Could not write the report " + pdf + ": " + why + ".", "Error",
                                  MessageKind::Error);
            if (m_session.Unattended()) {
                m_session.Outcome().m_strReportProblem = why;
            }
        }
    }
    m_controls.Redraw();
    if (m_session.Unattended()) {
        m_session.Outcome().m_strReportFile = report;
        m_session.EndRun();
    }
}

// --- Closing ---------------------------------------------------------------------------------

bool ReportSession::QueryClose(bool lastWindowOfDocument, const std::string& title) {
    // Ending on a signal asks nothing: the points are in the safety copy and the journal.
    if (!lastWindowOfDocument || m_session.Unattended() || !m_pDocument->IsModified() ||
        m_session.EndingOnSignal()) {
        return true;
    }
    switch (m_session.Controls().AskSaveChanges(title)) {
    case SaveAnswer::Cancel:
        return false;
    case SaveAnswer::Yes:
        // Not saved (cancelled or failed): the window stays with its data. The safety copy
        // that Save As writes first does not count: the next sweep overwrites it.
        return OnFileSave();
    case SaveAnswer::No:
        m_pDocument->DiscardJournal(); // thrown away on purpose
        break;
    }
    return true;
}
