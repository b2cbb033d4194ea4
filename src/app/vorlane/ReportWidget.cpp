#include "vorlane/ReportWidget.h"

#include "core/DocumentCommands.h"
#include "platform/qt/QtSurface.h"
#include "results/PathHelpers.h"
#include "results/VorlaneDoc.h"
#include "sweepdialog/PowerSweepDialog.h"
#include "vorlane/AppMessages.h"
#include "vorlane/MainWindow.h"
#include "vorlane/PagePrinter.h"
#include "vorlane/ResultsWindow.h"
#include "vorlane/VorlaneApp.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

// Line scroll amounts: one text line of the page down, a few characters across.
constexpr int kLineStep = 18;
constexpr int kColumnStep = 20;
// The longest an unattended run waits for the next point: a level command with all its link
// retries takes at most 4 x 10 s.
constexpr int kUnattendedSilenceMs = 90000;

// "%x" in the user's locale (LC_TIME stays the user's), at most 127 characters; empty when
// formatting fails.
std::string LocalDateText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    char buffer[128];
    // The date as the user's locale writes it, two-digit year or not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%x", &local);
#pragma GCC diagnostic pop
    return std::string(buffer, n);
}

// Anything at all under the name counts as taken: an existing results file is never
// overwritten by an unattended save.
bool PathTaken(const std::string& path) {
    std::error_code ec;
    return FileExists(path) || std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Why a file could not be written, as far as the system tells.
// GCC 12 at -O3 sees an overlapping copy in the assignment of "." that cannot happen.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string WriteFailureReason(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "it is a directory";
    std::string dir = SplitPath(path).directory;
    if (dir.empty())
        dir = ".";
    if (!std::filesystem::is_directory(dir, ec))
        return "the directory " + dir + " does not exist";
    if (::access(dir.c_str(), W_OK) != 0)
        return std::strerror(errno);
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return "the file could not be written";
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

ReportWidget::ReportWidget(CVorlaneApp& app, std::shared_ptr<CVorlaneDoc> document, QWidget* parent)
    : QAbstractScrollArea(parent), m_app(app), m_pDocument(std::move(document)),
      m_window(app.Context().m_loop, [](unsigned, WPARAM, LPARAM) {
          // The view owns the communication objects only between dialogs; what reaches it
          // then has nobody waiting for it.
      }) {
    m_pView = std::make_unique<CVorlaneView>(*m_pDocument, *this);
    m_subscription = m_pDocument->Subscribe([this] { OnDocumentUpdate(); });
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(kColumnStep);
    verticalScrollBar()->setSingleStep(kLineStep);
    m_pView->OnInitialUpdate();
}

ReportWidget::~ReportWidget() = default;

// --- Host of the page logic ----------------------------------------------------------------

SurfaceRect ReportWidget::GetClientRect() const {
    return {0, 0, viewport()->width(), viewport()->height()};
}

void ReportWidget::Invalidate(bool /*erase*/) {
    m_bDirty = true;
    viewport()->update();
}

const Picture* ReportWidget::GetHeaderPicture() const {
    return m_app.GetHeaderPicture();
}

void ReportWidget::SetScrollSizes(int totalWidth, int totalHeight) {
    m_nTotalWidth = totalWidth;
    m_nTotalHeight = totalHeight;
    UpdateScrollBars();
}

SurfacePoint ReportWidget::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ReportWidget::UpdateScrollBars() {
    const QSize client = viewport()->size();
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setRange(0, std::max(0, m_nTotalWidth - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_nTotalHeight - client.height()));
}

void ReportWidget::OnDocumentUpdate() {
    CGraph* graph = m_pView->GetGraph();
    CGraphSeries* series = graph ? graph->GetSeries(0) : nullptr;
    const int shown = series ? series->GetCount() : 0;
    if (series && m_pDocument->m_nCount < shown) {
        // The points were cleared: the series starts again with the graph.
        m_pView->DeleteGraph();
    } else if (!m_bDirty && series && m_pDocument->m_nCount > shown &&
               m_image.size() == viewport()->size()) {
        // New points of a sweep: only their segments go onto the page as it stands.
        bool drawn = false;
        {
            QPainter painter(&m_image);
            QtSurface surface(painter, viewport()->logicalDpiY(), viewport()->height());
            m_pView->OnPrepareDC(surface, false);
            drawn = m_pView->DrawNewPoints(surface);
        }
        if (drawn) {
            ++m_nPointDraws;
            viewport()->update();
            return;
        }
    }
    m_pView->OnUpdate();
}

void ReportWidget::DrawWhole() {
    m_image = QImage(viewport()->size(), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    QPainter painter(&m_image);
    QtSurface surface(painter, viewport()->logicalDpiY(), viewport()->height());
    m_pView->OnPrepareDC(surface, false);
    m_pView->OnDraw(surface);
    m_bDirty = false;
    ++m_nFullDraws;
}

void ReportWidget::paintEvent(QPaintEvent* /*event*/) {
    if (m_bDirty || m_image.size() != viewport()->size())
        DrawWhole();
    QPainter painter(viewport());
    painter.drawImage(0, 0, m_image);
}

void ReportWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    m_bDirty = true;
}

void ReportWidget::scrollContentsBy(int /*dx*/, int /*dy*/) {
    m_bDirty = true;
    viewport()->update();
}

void ReportWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_app.Hooks().m_fnGraphSetup) {
        m_app.Hooks().m_fnGraphSetup(*this);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

// --- Commands ----------------------------------------------------------------------------------

bool ReportWidget::OnCmdMsg(int id, bool execute) {
    const auto hook = [&](const std::function<void(ReportWidget&)>& fn) {
        if (!fn)
            return false;
        if (execute)
            fn(*this);
        return true;
    };
    const auto run = [&](void (ReportWidget::*handler)()) {
        if (execute)
            (this->*handler)();
        return true;
    };
    DialogHooks& hooks = m_app.Hooks();
    switch (id) {
    case ID_KVAX_RUNSWEEP:
        return run(&ReportWidget::OnKvaxRunsweep);
    case ID_FILE_SAVE:
        return run(&ReportWidget::OnFileSave);
    case ID_FILE_SAVE_AS:
        return run(&ReportWidget::OnFileSaveAs);
    case ID_FILE_PRINT:
        return run(&ReportWidget::OnFilePrint);
    case ID_FILE_PRINT_DIRECT:
        return run(&ReportWidget::OnFilePrintDirect);
    case ID_FILE_PRINT_PREVIEW:
        return run(&ReportWidget::OnFilePrintPreview);
    case ID_EDIT_SWEEPEDITOR:
        return run(&ReportWidget::OnEditSweepEditor);
    case ID_KVAX_CONNECT:
        return hook(hooks.m_fnViewConnect);
    case ID_KVAX_SETUPCOMPORT:
        return hook(hooks.m_fnViewSetupComPort);
    case ID_FILE_ADDLINE:
        return hook(hooks.m_fnAddLine);
    case ID_EDIT_COPYPAGE:
        return hook(hooks.m_fnCopyPage);
    case ID_EDIT_HEADERINFO:
        return hook(hooks.m_fnHeaderInfo);
    case ID_EDIT_GRAPHSETUP:
        return hook(hooks.m_fnGraphSetup);
    default:
        return false;
    }
}

void ReportWidget::ShowMessage(const std::string& text, const std::string& title, int kind) {
    ShowAppMessage(this, m_app.Unattended(), text, title, static_cast<MessageKind>(kind));
}

void ReportWidget::OnKvaxRunsweep() {
    CVorlaneDoc& doc = *m_pDocument;
    MainWindow* main = m_app.GetMainWindow();
    if (doc.m_nCount > 0) {
        // A sweep never runs into a document that holds one: a new window takes it.
        if (main)
            main->PostCommand(ID_FILE_NEW);
        return;
    }
    ProgramContext& context = m_app.Context();
    const bool unattended = m_app.Unattended();
    CreateCommObjects(context, GetSafeHwnd());

    int result = QDialog::Rejected;
    bool everyStep = false;
    {
        PowerSweepDialog dialog(doc, context, window());
        // An unattended run must end whatever the instrument does: when no point arrives for
        // this long (longer than the link's own time-outs and retries), the run stops.
        QTimer watchdog;
        int watchView = 0;
        if (unattended) {
            watchdog.setSingleShot(true);
            watchdog.setInterval(kUnattendedSilenceMs);
            connect(&watchdog, &QTimer::timeout, &dialog, [&dialog] {
                std::fprintf(stderr, "Vorlane: no measurement for %d s; the run ends.\n",
                             kUnattendedSilenceMs / 1000);
                std::fflush(stderr);
                dialog.done(QDialog::Rejected);
            });
            watchView = doc.AddView([&watchdog] { watchdog.start(); });
            watchdog.start();
        }
        if (m_app.QuitAfterStart()) {
            // The benchmark's launch ends here, once the dialog is up.
            QTimer::singleShot(0, &dialog, [] { QCoreApplication::exit(0); });
        }
        result = dialog.exec();
        if (watchView != 0)
            doc.RemoveView(watchView);
        const CPwrSweep& sweep = dialog.Sweep();
        everyStep = sweep.m_pSetup && sweep.m_nSegment >= sweep.m_pSetup->SegmentsInTable();
    }
    const bool ok = result == QDialog::Accepted;
    // An unattended run that ended early still keeps the points it measured.
    if (unattended && doc.m_nCount == 0) {
        std::fprintf(stderr, "Vorlane: the sweep measured no points; nothing was saved.\n");
        std::fflush(stderr);
    }
    if (!ok && !(unattended && doc.m_nCount > 0)) {
        if (unattended && main)
            main->PostCommand(ID_APP_EXIT);
        return;
    }

    doc.m_strDateSaved = LocalDateText();
    if (doc.m_strFilePath.empty())
        doc.m_strFilePath = "untitled";
    doc.m_strTestName = context.m_values.m_strListName;
    m_pView->DeleteGraph();
    doc.Analyse();
    doc.UpdateAllViews();
    Invalidate(true);

    UnattendedOutcome& outcome = m_app.Outcome();
    if (unattended) {
        outcome.m_bSweepComplete = ok && everyStep && doc.m_nCount > 0;
        outcome.m_bAnalysed = true;
        outcome.m_bPass = doc.m_bPass;
    }
    OnFileSaveAs();
    if (unattended && main) {
        const bool print = context.m_values.m_bPrint && outcome.Complete();
        main->PostCommand(print ? ID_FILE_PRINT_DIRECT : ID_APP_EXIT);
    }
}

bool ReportWidget::SaveTo(const std::string& path) {
    if (SaveDocument(m_app.Context().m_values, path, *m_pDocument))
        return true;
    ShowMessage("Could not save the results file " + path + ": " + WriteFailureReason(path) + ".",
                "Error", static_cast<int>(MessageKind::Error));
    return false;
}

void ReportWidget::AfterSave() {
    if (MainWindow* main = m_app.GetMainWindow()) {
        for (ResultsWindow* window : main->ResultsWindows()) {
            if (window->Document() == m_pDocument)
                window->SetTitle(m_pDocument->GetDisplayName());
        }
    }
    Invalidate(true);
}

void ReportWidget::OnFileSave() {
    CVorlaneDoc& doc = *m_pDocument;
    if (doc.m_nCount <= 0) {
        ShowMessage("There is no data to save in this document.", "Note",
                    static_cast<int>(MessageKind::Note));
        return;
    }
    if (!doc.m_strFilePath.empty() && doc.m_strFilePath != "untitled") {
        if (SaveTo(doc.m_strFilePath))
            AfterSave();
        return;
    }
    OnFileSaveAs();
}

void ReportWidget::OnFileSaveAs() {
    CVorlaneDoc& doc = *m_pDocument;
    ProgramValues& program = m_app.Context().m_values;
    if (doc.m_nCount <= 0) {
        if (!program.m_bUnattended) {
            ShowMessage("No data collected, there is nothing to save.", "Note",
                        static_cast<int>(MessageKind::Note));
        }
        return;
    }
    const std::string name = program.m_bUnattended ? program.m_strUnattendedFile : doc.m_strSerial;
    const std::string proposed = program.m_strDataDir + name + ".txt";

    if (program.m_bUnattended) {
        std::string path = proposed;
        if (PathTaken(proposed)) {
            std::optional<std::string> unique = MakeUniqueName(proposed);
            if (!unique) {
                ShowMessage("Could not save the results: " + proposed +
                                " and all its numbered names are taken.",
                            "Error", static_cast<int>(MessageKind::Error));
                return;
            }
            path = *unique;
        }
        if (!SaveTo(path))
            return;
        AfterSave();
        m_app.AddToRecentFileList(path);
        m_app.Outcome().m_strResultsFile = path;
        return;
    }

    // The safety copy first: whatever happens in the dialog, the points are on disk.
    SaveTo(program.m_strDataDir + "temporary.txt");

    QFileDialog dialog(this, QStringLiteral("Save As"), PathToQt(SplitPath(proposed).directory),
                       QStringLiteral("Vorlane data file (*.txt)"));
    dialog.setObjectName(QStringLiteral("SaveAsDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(PathToQt(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = PathFromQt(dialog.selectedFiles().first());
    program.m_strDataDir = SplitPath(path).directory;
    if (!SaveTo(path))
        return;
    AfterSave();
    m_app.AddToRecentFileList(path);
}

void ReportWidget::OnFilePrint() {
    QPrinter& printer = m_app.Printer();
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        if (!PrintPage(*m_pView, printer)) {
            ShowMessage("Could not print the report: the printer could not be started.", "Error",
                        static_cast<int>(MessageKind::Error));
        }
    }
    // The print drew the graph at the paper's height; the screen page is drawn again.
    Invalidate(true);
    if (m_app.Unattended()) {
        if (MainWindow* main = m_app.GetMainWindow())
            main->PostCommand(ID_APP_EXIT);
    }
}

void ReportWidget::OnFilePrintDirect() {
    CVorlaneDoc& doc = *m_pDocument;
    std::string report;
    // VORLANE_PRINT_TO_PDF=1 sends the report to the PDF file even where there is a printer
    // (scripted runs that keep their reports as files).
    const char* toPdf = std::getenv("VORLANE_PRINT_TO_PDF");
    if (!(toPdf && std::string(toPdf) == "1") && HasDefaultPrinter()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        QPrinter printer(info, QPrinter::HighResolution);
        if (PrintPage(*m_pView, printer))
            report = "printer " + FromQt(info.printerName());
    }
    if (report.empty()) {
        // No printer on this system: the page goes into a PDF file beside the results file.
        std::string base;
        if (!doc.m_strFilePath.empty() && doc.m_strFilePath != "untitled") {
            const SplitPathParts parts = SplitPath(doc.m_strFilePath);
            base = parts.directory + parts.baseName;
        } else {
            base = m_app.Context().m_values.m_strDataDir +
                   (doc.m_strSerial.empty() ? "report" : doc.m_strSerial);
        }
        const std::string pdf = base + ".pdf";
        if (WritePagePdf(*m_pView, pdf, doc.GetDisplayName())) {
            report = pdf;
            if (MainWindow* main = m_app.GetMainWindow()) {
                main->SetStatusText(
                    QStringLiteral("No printer: report written to %1").arg(PathToQt(pdf)));
            }
        } else {
            ShowMessage("Could not write the report " + pdf + ": " + WriteFailureReason(pdf) + ".",
                        "Error", static_cast<int>(MessageKind::Error));
        }
    }
    Invalidate(true);
    if (m_app.Unattended()) {
        m_app.Outcome().m_strReportFile = report;
        if (MainWindow* main = m_app.GetMainWindow())
            main->PostCommand(ID_APP_EXIT);
    }
}

void ReportWidget::OnFilePrintPreview() {
    QPrinter& printer = m_app.Printer();
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintPage(*m_pView, *target); });
    preview.exec();
    Invalidate(true);
}

void ReportWidget::OnEditSweepEditor() {
    const ProgramContext& context = m_app.Context();
    const ProgramValues& program = context.m_values;
    const std::string editor = program.m_strInstallDir + "Brondel";
    const std::string definition = program.m_strPlansDir + program.m_strListName + ".swp";
    const QWidget* frame = window();
    const WindowPosition position{frame->x() + frame->width(), frame->y() + 20};
    if (!context.m_launcher.Start(editor, {editor, definition}, position)) {
        ShowMessage("Error creating subprocess.", "Error", static_cast<int>(MessageKind::Error));
    }
}
