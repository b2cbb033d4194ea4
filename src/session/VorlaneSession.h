#pragma once
// Vorlane's run and document life cycle, without a window: the documents (New, Open, the recent
// files), the close question, the unattended run's outcome and its end. The windows reach the
// user through VorlaneControls; the commands of one report view are ReportSession's.
//
// The unattended run (Vorlane NAME DEFINITION RANGE NOTCH [/p]) is a chain of commands on the
// program's event loop: the first document starts Run Sweep; its end saves the results under
// Data/NAME.txt (numbered when taken), then prints or exits; the exit status is the outcome's.
// Every way it can end is decided here, so the tests run it on the deterministic loop.
//
// Places for what a production line adds around a run (SessionObserver): a journal of the
// sweep's points, recording each saved results file into a database once it is on disk, and an
// early end from outside (a signal) through EndRunEarly.

#include "context/ProgramContext.h"
#include "platform/RecentFiles.h"
#include "session/SessionControls.h"
#include "session/UnattendedOutcome.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Told of the steps of every sweep and save, in the order they happen. Each call has a default
// that does nothing.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    // The sweep dialog is about to open on `document` (which holds no points).
    virtual void SweepStarting(CVorlaneDoc& /*document*/) {}
    // The sweep dialog has closed; the document holds what was measured, not yet analysed.
    // `early` when the run was ended from outside (EndRunEarly: the watchdog, a signal).
    virtual void SweepEnded(CVorlaneDoc& /*document*/, const SweepDialogEnd& /*end*/,
                            bool /*early*/) {}
    // A results file is on disk under `path` (not the safety copy).
    virtual void ResultsSaved(const CVorlaneDoc& /*document*/, const std::string& /*path*/) {}
    // An interrupted sweep's points are saved into `path` at the start; its definition had
    // `totalSteps` steps (0: not known). The test did not end: it is INCOMPLETE.
    virtual void SweepRecovered(const std::string& /*path*/, int /*totalSteps*/) {}
};

// The report view whose sweep dialog is open, as the session sees it to end a run early
// (ReportSession is one).
class RunningSweep {
public:
    // The sweep dialog is open (a modal run is under way).
    virtual bool SweepDialogOpen() const = 0;
    // Closes the open sweep dialog as Cancel does.
    virtual void EndSweepDialog() = 0;

protected:
    ~RunningSweep() = default;
};

class VorlaneSession {
public:
    // The longest an unattended run waits for the next point: a level command with all its
    // link retries takes at most 4 x 10 s.
    static constexpr unsigned kUnattendedSilenceMs = 90000;

    // Reads the recent files from the context's settings. The context and the controls must
    // outlive the session.
    VorlaneSession(ProgramContext& context, VorlaneControls& controls);
    ~VorlaneSession();
    VorlaneSession(const VorlaneSession&) = delete;
    VorlaneSession& operator=(const VorlaneSession&) = delete;

    ProgramContext& Context() { return m_context; }
    VorlaneControls& Controls() { return m_controls; }
    bool Unattended() const { return m_context.m_values.m_bUnattended; }
    UnattendedOutcome& Outcome() { return m_outcome; }

    // The direct print of an unattended run writes the PDF file even where there is a printer
    // (scripted runs that keep their reports as files): VORLANE_PRINT_TO_PDF=1 of the program.
    void SetPrintToPdf(bool toPdf) { m_bPrintToPdf = toPdf; }
    bool PrintToPdf() const { return m_bPrintToPdf; }

    // The observers are told in the order they were added; they must outlive the session.
    void AddObserver(SessionObserver& observer) { m_observers.push_back(&observer); }
    const std::vector<SessionObserver*>& Observers() const { return m_observers; }

    // --- Commands --------------------------------------------------------------------------
    // A new results document in a new window; it starts Run Sweep.
    void OnFileNew();
    // The Open dialog in the data directory, then OpenDocumentFile.
    void OnFileOpen();
    // Opens a results file in a new window, or brings its window to the front when it is open
    // already. False when it cannot be read or is no results file: the message names the file
    // and the reason, and nothing else changes. The path is taken by value: the caller's may
    // be an entry of the recent files, which opening changes.
    bool OpenDocumentFile(std::string path);

    // "Vorlan1", "Vorlan2", ...: the title of the next new document.
    std::string NextUntitledTitle();

    // --- At start ----------------------------------------------------------------------------
    // What an interrupted program left in the data directory: the temporary files of a save
    // are removed; the journals of interrupted sweeps are recovered into NAME_recovered.txt
    // (unattended: those of this run's NAME, said on the log; interactive: each after asking,
    // and then opened).
    void RecoverInterruptedWork();

    // --- Recent files ("Recent File List" of the settings) ---------------------------------
    const std::vector<std::string>& GetRecentFiles() const { return m_recent.Files(); }
    void AddToRecentFileList(const std::string& path) { m_recent.Add(path); }

    // --- Messages --------------------------------------------------------------------------
    // A message box; in an unattended run nobody is there to press OK, so the text goes to the
    // log as one line "Vorlane: <text>" instead, and the run goes on.
    void ShowMessage(const std::string& text, const std::string& title, MessageKind kind);
    // One line "Vorlane: <text>" for the log.
    void Diagnostic(const std::string& text);

    // --- The unattended run ------------------------------------------------------------------
    // The sweep of the run ends now as if cancelled, keeping its points (which are saved, but
    // never read as PASS). `why` goes to the log. Nothing happens when no sweep dialog is open.
    void EndRunEarly(const std::string& why);
    // The end of the run: the program exits (after the command under way).
    void EndRun();
    // SIGTERM, SIGINT or SIGHUP: an early end. The sweep under way stops as Cancel stops it
    // (end-of-test commands, points kept); its points are saved (unattended: the results file;
    // interactive: the safety copy, without asking for a name) and the program ends without
    // questions; an unattended run's status is then 2.
    void EndOnSignal(int signal);
    bool EndingOnSignal() const { return m_nSignal != 0; }

    // The report session whose sweep dialog is open (ReportSession registers itself).
    void SetRunningSweep(RunningSweep* report) { m_pRunningSweep = report; }

private:
    ProgramContext& m_context;
    VorlaneControls& m_controls;
    UnattendedOutcome m_outcome;
    RecentFiles m_recent;
    std::vector<SessionObserver*> m_observers;
    RunningSweep* m_pRunningSweep = nullptr;
    int m_nUntitled = 0;
    int m_nSignal = 0;
    bool m_bPrintToPdf = false;
};
