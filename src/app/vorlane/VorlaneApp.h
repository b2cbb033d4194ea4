#pragma once
// CVorlaneApp: the test application object. It starts the program in the order the instrument
// software always has (settings, directories, header picture, main window, command line, the
// first results document, main window shown maximized), routes the application's commands
// (New, Open, Print Setup, the recent files, About, Exit) and, at the end, releases the header
// picture and the communication objects (which closes the serial port and stops its thread).
//
// The documents, the recent files and the unattended run's outcome are the session's
// (session/VorlaneSession.h); this object is its windows (VorlaneControls) and forwards.
// Everything of the program reaches its state through the ProgramContext it is made on. The
// windows reach this object as their VorlaneHost.

#include "context/ProgramContext.h"
#include "platform/DrawSurface.h"
#include "session/VorlaneSession.h"
#include "vorlane/CommandIds.h"
#include "vorlane/DialogHooks.h"
#include "vorlane/VorlaneHost.h"

#include <memory>
#include <string>
#include <vector>

class CVorlaneDoc;
class MainWindow;
class QPrinter;

class CVorlaneApp : public VorlaneHost, public VorlaneControls {
public:
    explicit CVorlaneApp(ProgramContext& context);
    ~CVorlaneApp() override;
    CVorlaneApp(const CVorlaneApp&) = delete;
    CVorlaneApp& operator=(const CVorlaneApp&) = delete;

    // The start-up after the program values were set (InitProgramValues): the debug boxes, the
    // header picture, the main window, the first document (which starts Run Sweep), the main
    // window shown maximized. `programPath` is shown by the "Debug"/"Path" boxes.
    bool InitInstance(const std::string& programPath);

    // The benchmark's switch: end the program as soon as the sweep dialog is up.
    void SetQuitAfterStart(bool quit) { m_bQuitAfterStart = quit; }

    bool Unattended() const { return m_context.m_values.m_bUnattended; }
    MainWindow* GetMainWindow() const { return m_pMainWindow.get(); }
    UnattendedOutcome& Outcome() { return m_session.Outcome(); }

    // --- VorlaneHost ---------------------------------------------------------------------
    ProgramContext& Context() override { return m_context; }
    VorlaneSession& Session() override { return m_session; }
    DialogHooks& Hooks() override { return m_hooks; }
    const Picture* GetHeaderPicture() const override { return m_pHeaderPicture.get(); }
    QPrinter& Printer() override;
    bool QuitAfterStart() const override { return m_bQuitAfterStart; }

    // --- Commands ------------------------------------------------------------------------
    bool OnCmdMsg(int id, bool execute) override;
    // A new results document with its window; it starts Run Sweep.
    void OnFileNew();
    void OnFileOpen();
    // Opens a results file in a new window (or brings its window to the front). False when it
    // cannot be read: the message names the file and the reason; nothing else changes.
    bool OpenDocumentFile(const std::string& path) { return m_session.OpenDocumentFile(path); }
    void OnFilePrintSetup();
    void OnAppAbout();
    void OnAppExit();

    // --- Recent files ("Recent File List", "File1" to "File4" of the settings) -------------
    const std::vector<std::string>& GetRecentFiles() const { return m_session.GetRecentFiles(); }
    void AddToRecentFileList(const std::string& path) { m_session.AddToRecentFileList(path); }

    // "Vorlan1", "Vorlan2", ...: the title of the next new document.
    std::string NextUntitledTitle() { return m_session.NextUntitledTitle(); }

    // --- VorlaneControls ---------------------------------------------------------------------
    int MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                   MessageKind kind) override;
    void Diagnostic(const std::string& line) override;
    SaveAnswer AskSaveChanges(const std::string& title) override;
    bool AskYesNo(const std::string& text, const std::string& title) override;
    std::optional<std::string> AskOpenFileName(const std::string& directory) override;
    std::vector<std::shared_ptr<CVorlaneDoc>> OpenDocuments() const override;
    void ActivateDocument(const std::shared_ptr<CVorlaneDoc>& document) override;
    void AddDocumentWindow(std::shared_ptr<CVorlaneDoc> document, const std::string& title,
                           bool runSweep) override;
    void DocumentRenamed(const CVorlaneDoc& document) override;
    void SetStatusText(const std::string& text) override;
    void SetStationDay(const std::string& text) override;
    void PostNewDocument() override;
    void PostExit() override;

private:
    ProgramContext& m_context;
    VorlaneSession m_session;
    DialogHooks m_hooks;
    std::unique_ptr<Picture> m_pHeaderPicture;
    std::unique_ptr<MainWindow> m_pMainWindow;
    std::unique_ptr<QPrinter> m_pPrinter;
    bool m_bQuitAfterStart = false;
};
