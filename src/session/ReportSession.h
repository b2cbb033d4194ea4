#pragma once
// The commands of one report view on its results document, without a window: Run Sweep (with
// the unattended run's watchdog and its chain of save, print and exit), Save, Save As, the
// direct print with its PDF fallback, and the question whether to save before the document's
// last window closes. The view's window reaches the user through ReportControls.

#include "platform/Messages.h"
#include "session/SessionControls.h"
#include "session/VorlaneSession.h"

#include <memory>
#include <string>

class CVorlaneDoc;

class ReportSession final : public RunningSweep {
public:
    // The session, the controls and the document's owner must outlive this object.
    ReportSession(VorlaneSession& session, ReportControls& controls,
                  std::shared_ptr<CVorlaneDoc> document);
    ~ReportSession();
    ReportSession(const ReportSession&) = delete;
    ReportSession& operator=(const ReportSession&) = delete;

    CVorlaneDoc& Document() { return *m_pDocument; }
    // The window that owns the communication objects while no dialog has them.
    WindowHandle GetSafeHwnd() const { return m_window.Handle(); }

    // --- Commands --------------------------------------------------------------------------
    // The sweep dialog on the document; when it ends with points: date, test name, analysis,
    // Save As. A document that holds a sweep already gets none: a new document takes it.
    void OnKvaxRunsweep();
    // Both true when the document went into the file the user meant (not only the safety copy).
    bool OnFileSave();
    bool OnFileSaveAs();
    // The page on the default printer, or as a PDF file beside the results file when there is
    // none (or the session says PDF).
    void OnFilePrintDirect();
    // The report's PDF file: beside the results file, with its name; in the data directory
    // under the serial number (or "report") while the document has no file.
    std::string ReportPdfPath() const;

    // Whether the window may close. Only the last window of a modified document asks whether
    // to save it (never in an unattended run): Yes saves (the window stays when that fails or
    // is cancelled), No closes, Cancel keeps it.
    bool QueryClose(bool lastWindowOfDocument, const std::string& title);

    // The sweep dialog is open (a modal run is under way).
    bool SweepDialogOpen() const override { return m_bSweepDialogOpen; }
    // Closes the open sweep dialog as Cancel does (the session's early end).
    void EndSweepDialog() override;

private:
    // Writes the document; on failure the message names the file and the reason.
    bool SaveTo(const std::string& path);
    void AfterSave(const std::string& path);
    void OnMessage(unsigned message);
    // Appends the points measured since the last call to the sweep's journal.
    void JournalPoints();
    void StartWatchdog();
    void StopWatchdog();

    VorlaneSession& m_session;
    ReportControls& m_controls;
    std::shared_ptr<CVorlaneDoc> m_pDocument;
    unsigned m_nWatchdog = 0;
    bool m_bSweepDialogOpen = false;
    bool m_bEndedEarly = false;
    int m_nJournaled = 0;           // points of the sweep in its journal
    float m_fJournaledFloor = 0.0f; // the noise floor the journal holds
    // Last: messages posted to this object are dropped once it goes.
    MessageWindow m_window;
};
