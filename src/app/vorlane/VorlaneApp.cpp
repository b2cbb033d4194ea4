/*
 * Starts the program, routes its commands and gives the session its dialogs and windows. The
 * application object owns the main window, the header picture and the printer, and hands itself to
 * the session, which calls back through the methods further down. File New, for example, goes from
 * OnCmdMsg to the session. Many of the methods check for the main window first, since it exists
 * only from the middle of InitInstance until the destructor resets it.
 */
#include "vorlane/VorlaneApp.h"

#include "platform/Text.h"
#include "platform/qt/PictureFile.h"
#include "results/PathHelpers.h"
#include "results/VorlaneDoc.h"
#include "vorlane/AboutDialog.h"
#include "vorlane/AppMessages.h"
#include "vorlane/MainWindow.h"
#include "vorlane/ReportWidget.h"
#include "vorlane/ResultsWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

std::string UpperCase(std::string text) {
    // The character is taken as unsigned char because toupper is undefined for negative values,
    // which bytes above 127 can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

CVorlaneApp::CVorlaneApp(ProgramContext& context) : m_context(context), m_session(context, *this) {}

CVorlaneApp::~CVorlaneApp() {
    // The windows first: their views and documents use the program's values.
    m_pMainWindow.reset();
    m_pHeaderPicture.reset();
    // The link closes the serial port and stops its thread; then the instrument goes.
    DestroyCommObjects(m_context);
}

bool CVorlaneApp::InitInstance(const std::string& programPath) {
    const Profile& settings = m_context.m_settings;
    // Each box is modal, so start-up waits here until both have been closed.
    if (settings.GetProfileInt("Debug", "Path", 0) != 0) {
        // The help file's path as the platform derived it from the program file, and the
        // install directory taken from it.
        const SplitPathParts parts = SplitPath(programPath);
        const std::string helpPath = UpperCase(parts.directory + parts.baseName + ".HLP");
        QMessageBox(QMessageBox::NoIcon, QStringLiteral("Debug - help file"), PathToQt(helpPath),
                    QMessageBox::Ok)
            .exec();
        QMessageBox(QMessageBox::NoIcon, QStringLiteral("Debug - install directory"),
                    PathToQt(UpperCase(m_context.m_values.m_strInstallDir)), QMessageBox::Ok)
            .exec();
    }

    // The header picture; without it the page is drawn without one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pHeaderPicture = LoadPictureFile(m_context.m_values.HeaderPictureFile());
    QApplication::restoreOverrideCursor();

    // Must exist before the recovery and the first document: without it OnFileNew and
    // AddDocumentWindow return without doing anything.
    m_pMainWindow = std::make_unique<MainWindow>(*this);
    // A sweep a killed program or a power cut interrupted, before a new one starts. Recovered
    // results open in front: a new sweep's window and dialog would hide them, so the first
    // document waits for File New then.
    const bool recovered = m_session.RecoverInterruptedWork() > 0;
    // The first document: it starts Run Sweep, so the sweep dialog opens right after start-up.
    if (!recovered) {
        OnFileNew();
    }
    // Maximized; without a window manager (a bare X server) the size says so too.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_pMainWindow->setGeometry(screen->availableGeometry());
    }
    m_pMainWindow->showMaximized();
    return true;
}

// Created on first use and then kept, so what is chosen in Print Setup still holds for later
// callers.
QPrinter& CVorlaneApp::Printer() {
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

// --- Commands --------------------------------------------------------------------------------

bool CVorlaneApp::OnCmdMsg(int id, bool execute) {
    // With `execute` false nothing runs; the true result only tells the caller that the command is
    // handled here.
    const auto run = [&](void (CVorlaneApp::*handler)()) {
        if (execute)
            (this->*handler)();
        return true;
    };
    switch (id) {
    case ID_FILE_NEW:
        return run(&CVorlaneApp::OnFileNew);
    case ID_FILE_OPEN:
        return run(&CVorlaneApp::OnFileOpen);
    case ID_FILE_PRINT_SETUP:
        return run(&CVorlaneApp::OnFilePrintSetup);
    case ID_APP_ABOUT:
        return run(&CVorlaneApp::OnAppAbout);
    case ID_APP_EXIT:
        return run(&CVorlaneApp::OnAppExit);
    default:
        break;
    }
    // Recent files have consecutive ids: ID_FILE_MRU_FILE1 + 2 gives index 2, the third file. With
    // only two files in the list that id falls through and is reported as not handled.
    const int recent = id - ID_FILE_MRU_FILE1;
    const std::vector<std::string>& files = GetRecentFiles();
    if (recent >= 0 && recent < static_cast<int>(files.size())) {
        if (execute) {
            // A copy, because `files` refers to the list itself, and the path must stay valid
            // should opening the file change that list.
            const std::string path = files[static_cast<std::size_t>(recent)];
            OpenDocumentFile(path);
        }
        return true;
    }
    return false;
}

void CVorlaneApp::OnFileNew() {
    if (m_pMainWindow)
        m_session.OnFileNew();
}

void CVorlaneApp::OnFileOpen() {
    m_session.OnFileOpen();
}

void CVorlaneApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(&Printer(), m_pMainWindow.get());
    dialog.exec();
}

void CVorlaneApp::OnAppAbout() {
    AboutDialog dialog(m_pMainWindow.get());
    dialog.exec();
}

void CVorlaneApp::OnAppExit() {
    // The program quits only if the main window accepts the close; a refused close leaves it
    // running.
    if (m_pMainWindow && m_pMainWindow->close())
        QCoreApplication::quit();
}

// --- VorlaneControls ---------------------------------------------------------------------------

int CVorlaneApp::MessageBox(const std::string& text, const std::string& title,
                            MessageButtons buttons, MessageKind kind) {
    // The box belongs to the active report if there is one, otherwise to the main window, or to no
    // window before that exists.
    QWidget* parent = m_pMainWindow.get();
    if (m_pMainWindow) {
        if (ResultsWindow* window = m_pMainWindow->ActiveResultsWindow())
            parent = window->Report();
    }
    return ShowMessageBox(parent, text, title, buttons, kind);
}

void CVorlaneApp::Diagnostic(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    // Flushed at once, so the line is out even if the program ends abruptly afterwards.
    std::fflush(stderr);
}

SaveAnswer CVorlaneApp::AskSaveChanges(const std::string& title) {
    QWidget* parent = m_pMainWindow.get();
    if (m_pMainWindow) {
        if (ResultsWindow* window = m_pMainWindow->ActiveResultsWindow())
            parent = window;
    }
    return ::AskSaveChanges(parent, title);
}

bool CVorlaneApp::AskYesNo(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Question, ToQt(title), ToQt(text),
                    QMessageBox::Yes | QMessageBox::No, m_pMainWindow.get());
    box.setTextFormat(Qt::PlainText);
    // Enter answers Yes; any result of the box other than Yes is returned as false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> CVorlaneApp::AskOpenFileName(const std::string& directory) {
    QFileDialog dialog(nullptr, QStringLiteral("Open"), PathToQt(directory),
                       QStringLiteral("Vorlane data files (*.txt)"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A name typed without a suffix gets this one: "test1" is looked up as "test1.txt". Cancelling
    // the dialog returns no value.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return PathFromQt(dialog.selectedFiles().first());
}

std::vector<std::shared_ptr<CVorlaneDoc>> CVorlaneApp::OpenDocuments() const {
    std::vector<std::shared_ptr<CVorlaneDoc>> documents;
    if (!m_pMainWindow)
        return documents;
    for (ResultsWindow* window : m_pMainWindow->ResultsWindows()) {
        // A document shown in several windows is listed once, at the place of its first window:
        // windows on A, B, A give A, B.
        if (std::find(documents.begin(), documents.end(), window->Document()) == documents.end())
            documents.push_back(window->Document());
    }
    return documents;
}

void CVorlaneApp::ActivateDocument(const std::shared_ptr<CVorlaneDoc>& document) {
    if (!m_pMainWindow)
        return;
    for (ResultsWindow* window : m_pMainWindow->ResultsWindows()) {
        // The first window found on the document is enough; if none shows it, the active window
        // stays as it is.
        if (window->Document() == document) {
            m_pMainWindow->MdiArea()->setActiveSubWindow(window);
            return;
        }
    }
}

void CVorlaneApp::AddDocumentWindow(std::shared_ptr<CVorlaneDoc> document, const std::string& title,
                                    bool runSweep) {
    if (!m_pMainWindow)
        return;
    ResultsWindow* window = m_pMainWindow->AddResultsWindow(std::move(document), title);
    if (runSweep) {
        // Run Sweep on the new view, once the command that made it has returned.
        ReportWidget* report = window->Report();
        // The report is the timer's context object: if it is deleted before the event loop gets
        // here, the call is dropped and never reaches a dead widget.
        QTimer::singleShot(0, report, [report] { report->OnKvaxRunsweep(); });
    }
}

void CVorlaneApp::DocumentRenamed(const CVorlaneDoc& document) {
    if (!m_pMainWindow)
        return;
    for (ResultsWindow* window : m_pMainWindow->ResultsWindows()) {
        // No early return here, unlike ActivateDocument: each window on the document needs the new
        // title. Documents are compared by address, not by name.
        if (window->Document().get() == &document)
            window->SetTitle(document.GetDisplayName());
    }
}

void CVorlaneApp::SetStatusText(const std::string& text) {
    if (m_pMainWindow)
        m_pMainWindow->SetStatusText(PathToQt(text));
}

void CVorlaneApp::SetStationDay(const std::string& text) {
    if (m_pMainWindow)
        m_pMainWindow->SetStationDay(ToQt(text));
}

void CVorlaneApp::PostNewDocument() {
    // Sends the command id to the main window instead of calling OnFileNew from here; OnCmdMsg
    // maps that id to the same handler.
    if (m_pMainWindow)
        m_pMainWindow->PostCommand(ID_FILE_NEW);
}

void CVorlaneApp::PostExit() {
    // This id leads to OnAppExit in OnCmdMsg, where the main window may still refuse to close.
    if (m_pMainWindow)
        m_pMainWindow->PostCommand(ID_APP_EXIT);
}
