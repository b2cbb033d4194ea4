#include "vorlane/VorlaneApp.h"

#include "core/DocumentCommands.h"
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
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr const char* kRecentSection = "Recent File List";

std::string ReadFailureReason(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return "the file does not exist";
    if (std::filesystem::is_directory(path, ec))
        return "it is a directory";
    if (::access(path.c_str(), R_OK) != 0)
        return std::strerror(errno);
    return "the file could not be read";
}

std::string SamePathKey(const std::string& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

CVorlaneApp::CVorlaneApp(ProgramContext& context) : m_context(context) {}

CVorlaneApp::~CVorlaneApp() {
    // The windows first: their views and documents use the program's values.
    m_pMainWindow.reset();
    m_pHeaderPicture.reset();
    // The link closes the serial port and stops its thread; then the instrument goes.
    DestroyCommObjects(m_context);
}

bool CVorlaneApp::InitInstance(const std::string& programPath) {
    const Profile& settings = m_context.m_settings;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        std::string file = settings.GetProfileString(kRecentSection, Format("File%d", i));
        if (!file.empty())
            m_recentFiles.push_back(file);
    }

    if (settings.GetProfileInt("Debug", "Path", 0) != 0) {
        // The help file's path as the platform derived it from the program file, and the
        // install directory taken from it.
        const SplitPathParts parts = SplitPath(programPath);
        const std::string helpPath = UpperCase(parts.directory + parts.baseName + ".HLP");
        QMessageBox(QMessageBox::NoIcon, QStringLiteral("Debug - help file"), ToQt(helpPath),
                    QMessageBox::Ok)
            .exec();
        QMessageBox(QMessageBox::NoIcon, QStringLiteral("Debug - install directory"),
                    ToQt(UpperCase(m_context.m_values.m_strInstallDir)), QMessageBox::Ok)
            .exec();
    }

    // The header picture; without it the page is drawn without one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pHeaderPicture = LoadPictureFile(m_context.m_values.HeaderPictureFile());
    QApplication::restoreOverrideCursor();

    m_pMainWindow = std::make_unique<MainWindow>(*this);
    // The first document: it starts Run Sweep, so the sweep dialog opens right after start-up.
    OnFileNew();
    // Maximized; without a window manager (a bare X server) the size says so too.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_pMainWindow->setGeometry(screen->availableGeometry());
    }
    m_pMainWindow->showMaximized();
    return true;
}

QPrinter& CVorlaneApp::Printer() {
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

std::string CVorlaneApp::NextUntitledTitle() {
    return Format("Vorlan%d", ++m_nUntitled);
}

// --- Commands --------------------------------------------------------------------------------

bool CVorlaneApp::OnCmdMsg(int id, bool execute) {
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
    const int recent = id - ID_FILE_MRU_FILE1;
    if (recent >= 0 && recent < static_cast<int>(m_recentFiles.size())) {
        if (execute)
            OpenDocumentFile(m_recentFiles[static_cast<std::size_t>(recent)]);
        return true;
    }
    return false;
}

void CVorlaneApp::OnFileNew() {
    if (!m_pMainWindow)
        return;
    auto document = std::make_shared<CVorlaneDoc>(m_context.m_settings);
    ResultsWindow* window = m_pMainWindow->AddResultsWindow(document, NextUntitledTitle());
    // A new document starts Run Sweep on its view, once the command that made it has returned.
    ReportWidget* report = window->Report();
    QTimer::singleShot(0, report, [report] { report->OnKvaxRunsweep(); });
}

void CVorlaneApp::OnFileOpen() {
    QFileDialog dialog(nullptr, QStringLiteral("Open"), PathToQt(m_context.m_values.m_strDataDir),
                       QStringLiteral("Vorlane data files (*.txt)"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenDocumentFile(PathFromQt(dialog.selectedFiles().first()));
}

bool CVorlaneApp::OpenDocumentFile(const std::string& path) {
    if (path.empty() || !m_pMainWindow)
        return false;
    const std::string key = SamePathKey(path);
    for (ResultsWindow* window : m_pMainWindow->ResultsWindows()) {
        const std::string& open = window->Document()->m_strFilePath;
        if (!open.empty() && open != "untitled" && SamePathKey(open) == key) {
            // Already open: its window comes to the front instead of a second reading.
            m_pMainWindow->MdiArea()->setActiveSubWindow(window);
            return true;
        }
    }
    auto document = std::make_shared<CVorlaneDoc>(m_context.m_settings);
    if (!OpenDocument(m_context.m_values, path, *document)) {
        ShowAppMessage(m_pMainWindow.get(), Unattended(),
                       "Could not open the results file " + path + ": " + ReadFailureReason(path) +
                           ".",
                       "Error", MessageKind::Error);
        return false;
    }
    if (document->m_strFilePath.empty())
        document->m_strFilePath = path;
    const SplitPathParts parts = SplitPath(path);
    m_pMainWindow->AddResultsWindow(document, parts.baseName + parts.extension);
    AddToRecentFileList(path);
    return true;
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
    if (m_pMainWindow && m_pMainWindow->close())
        QCoreApplication::quit();
}

void CVorlaneApp::AddToRecentFileList(const std::string& path) {
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path),
                        m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > static_cast<std::size_t>(kRecentFileCount))
        m_recentFiles.resize(kRecentFileCount);
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        m_context.m_settings.WriteProfileString(kRecentSection, Format("File%d", i + 1),
                                                index < m_recentFiles.size() ? m_recentFiles[index]
                                                                             : "");
    }
}
