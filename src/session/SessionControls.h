#pragma once
// What Vorlane's run and document life cycle (VorlaneSession, ReportSession) needs of its
// windows: message boxes, the save question, the file dialogs, the sweep dialog, printing and
// the program's end. The Qt windows implement these and forward; the tests implement them with
// a script on the deterministic event loop.
//
// Every call is made on the GUI thread. The calls that show a modal window (message boxes, file
// dialogs, the sweep dialog) return once it is closed; the program's event loop runs meanwhile,
// so the link, the serial driver and the session's timers go on.

#include "platform/DialogVocabulary.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CVorlaneDoc;

// "Yes", "No" or "Cancel" to the question whether to save a modified document.
enum class SaveAnswer { Yes, No, Cancel };

// How the sweep dialog ended.
struct SweepDialogEnd {
    bool m_bAccepted = false;  // OK: the sweep ran to its end
    bool m_bEveryStep = false; // every step of every segment of the definition was measured
};

// The program's windows: one implementation for the whole program.
// MessageBox (ControlsBase): the session tells with OK only.
class VorlaneControls : public ControlsBase {
public: // One line for the log of an unattended run (standard error).
    virtual void Diagnostic(const std::string& line) = 0;
    // "Save changes to <title>?" with Yes, No and Cancel.
    virtual SaveAnswer AskSaveChanges(const std::string& title) = 0;
    // A question with Yes and No; true for Yes. Without a window to ask in: No.
    virtual bool AskYesNo(const std::string& /*text*/, const std::string& /*title*/) {
        return false;
    }
    // The Open dialog, starting in `directory`; nothing when cancelled.
    virtual std::optional<std::string> AskOpenFileName(const std::string& directory) = 0;

    // The open documents, each once, and bringing the window of one to the front.
    virtual std::vector<std::shared_ptr<CVorlaneDoc>> OpenDocuments() const = 0;
    virtual void ActivateDocument(const std::shared_ptr<CVorlaneDoc>& document) = 0;
    // A new window for `document`; `runSweep` starts Run Sweep on it once the command that made
    // it has returned.
    virtual void AddDocumentWindow(std::shared_ptr<CVorlaneDoc> document, const std::string& title,
                                   bool runSweep) = 0;
    // The document was saved under a new name: its windows take the new caption.
    virtual void DocumentRenamed(const CVorlaneDoc& document) = 0;
    // The status bar's message pane.
    virtual void SetStatusText(const std::string& text) = 0;
    // The status bar's pane with this station's tests of the day ("Today on bay-1: 12 tests,
    // 11 PASS (91.7 %)"); empty hides it.
    virtual void SetStationDay(const std::string& text) = 0;

    // New and Exit, each once the command that asks for it has returned.
    virtual void PostNewDocument() = 0;
    virtual void PostExit() = 0;
};

// One report view of a document: one implementation per window.
class ReportControls {
public:
    virtual ~ReportControls() = default;

    // The Power Sweep dialog on the view's document, modal. EndSweepDialog closes it as Cancel
    // does, from a timer while it is open.
    virtual SweepDialogEnd RunSweepDialog() = 0;
    virtual void EndSweepDialog() = 0;
    // The Save As dialog with `proposed` selected; nothing when cancelled.
    virtual std::optional<std::string> AskSaveFileName(const std::string& proposed) = 0;
    // Prints the page on the system's default printer: its name, or nothing when there is no
    // default printer or it could not be started.
    virtual std::optional<std::string> PrintOnDefaultPrinter() = 0;
    // Writes the page as a one-page PDF file; false when it cannot be written.
    virtual bool WritePdf(const std::string& path, const std::string& title) = 0;
    // The graph is built anew from the document (after an analysis) and the page redrawn.
    virtual void RebuildGraph() = 0;
    virtual void Redraw() = 0;
};
