#include "vorlane/ReportWidget.h"

#include "platform/qt/QtSurface.h"
#include "results/PathHelpers.h"
#include "results/VorlaneDoc.h"
#include "session/VorlaneSession.h"
#include "sweepdialog/PowerSweepDialog.h"
#include "vorlane/AppMessages.h"
#include "vorlane/DialogHooks.h"
#include "vorlane/PagePrinter.h"
#include "vorlane/VorlaneHost.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

// Line scroll amounts: one text line of the page down, a few characters across.
constexpr int kLineStep = 18;
constexpr int kColumnStep = 20;
// The page logic's scroll sizes count lines of 18 units (ReportScrollSize).
constexpr int kScrollLineHeight = 18;
// Fitting the page to a very narrow or very wide window stops at these many times the
// screen's resolution.
constexpr int kMinZoomDivisor = 4;
constexpr int kMaxZoomFactor = 4;

} // namespace

ReportWidget::ReportWidget(VorlaneHost& host, std::shared_ptr<CVorlaneDoc> document,
                           QWidget* parent)
    : QAbstractScrollArea(parent), m_host(host), m_pDocument(std::move(document)),
      m_session(host.Session(), *this, m_pDocument) {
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
    return m_host.GetHeaderPicture();
}

void ReportWidget::SetScrollSizes(int totalWidth, int totalHeight) {
    m_nTotalWidth = totalWidth;
    m_nTotalHeight = totalHeight;
    UpdateScrollBars();
}

SurfacePoint ReportWidget::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QSize ReportWidget::PageSize() const {
    // The page logic's sizes are those of its font at the resolution it was made for; with a
    // larger font (a zoom, a screen of 144 dpi) the page is wider and its lines are higher,
    // and the scroll bars must reach its right and bottom edges.
    const int lineHeight = m_pView->m_nLineHeight;
    int height = m_nTotalHeight;
    if (lineHeight > kScrollLineHeight) {
        height = m_nTotalHeight / kScrollLineHeight * lineHeight;
    }
    return {m_nPageWidth > 0 ? m_nPageWidth : m_nTotalWidth, height};
}

void ReportWidget::UpdateScrollBars() {
    const QSize client = viewport()->size();
    const QSize page = PageSize();
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() - client.height()));
}

int ReportWidget::PageWidthAt(int dpi) const {
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    QtSurface surface(painter, dpi, 1);
    return m_pView->PageWidth(surface);
}

bool ReportWidget::UpdateZoom() {
    // The zoom is the resolution the page is drawn at, as a printer draws it at its own: texts
    // in their fonts' sizes and lines on whole pixels, so that a point added during a sweep
    // gives the same pixels as a whole draw. Fitted to the width, it is the highest resolution
    // at which the page is no wider than the window.
    const int screen = std::max(1, viewport()->logicalDpiY());
    int dpi = screen;
    if (m_zoom == Zoom::FitWidth && viewport()->width() > 0) {
        const int width = viewport()->width();
        int low = std::max(1, screen / kMinZoomDivisor), high = screen * kMaxZoomFactor;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (PageWidthAt(middle) <= width) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        dpi = low;
    }
    const int pageWidth = PageWidthAt(dpi);
    const bool changed = dpi != m_nDpi || pageWidth != m_nPageWidth;
    m_nDpi = dpi;
    m_nPageWidth = pageWidth;
    return changed;
}

void ReportWidget::SetZoom(Zoom zoom) {
    m_zoom = zoom;
    UpdateZoom();
    // The page is laid out again at its new resolution.
    m_pView->OnUpdate();
    UpdateScrollBars();
}

double ReportWidget::ZoomFactor() const {
    return static_cast<double>(m_nDpi) / std::max(1, viewport()->logicalDpiY());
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
            QtSurface surface(painter, m_nDpi, viewport()->height());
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
    if (m_nDpi == 0) {
        UpdateZoom();
    }
    QPainter painter(&m_image);
    QtSurface surface(painter, m_nDpi, viewport()->height());
    m_pView->OnPrepareDC(surface, false);
    m_pView->OnDraw(surface);
    m_bDirty = false;
    // The page's lines are known now: the scroll bars reach its bottom.
    UpdateScrollBars();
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
    if (UpdateZoom()) {
        m_pView->OnUpdate();
    }
    UpdateScrollBars();
    m_bDirty = true;
}

void ReportWidget::scrollContentsBy(int /*dx*/, int /*dy*/) {
    m_bDirty = true;
    viewport()->update();
}

void ReportWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_host.Hooks().m_fnGraphSetup) {
        m_host.Hooks().m_fnGraphSetup(*this);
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
    DialogHooks& hooks = m_host.Hooks();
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
    case ID_VIEW_ZOOM_FIT:
        if (execute) {
            SetZoom(Zoom::FitWidth);
        }
        return true;
    case ID_VIEW_ZOOM_ACTUAL:
        if (execute) {
            SetZoom(Zoom::ActualSize);
        }
        return true;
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

// --- ReportControls ----------------------------------------------------------------------------

SweepDialogEnd ReportWidget::RunSweepDialog() {
    PowerSweepDialog dialog(*m_pDocument, m_host.Context(), window());
    if (m_host.QuitAfterStart()) {
        // The benchmark's launch ends here, once the dialog is up.
        QTimer::singleShot(0, &dialog, [] { QCoreApplication::exit(0); });
    }
    m_pSweepDialog = &dialog;
    // The menus and the status bar show the sweep as it starts and as it ends.
    emit StateChanged();
    SweepDialogEnd end;
    end.m_bAccepted = dialog.exec() == QDialog::Accepted;
    m_pSweepDialog = nullptr;
    emit StateChanged();
    const CPwrSweep& sweep = dialog.Sweep();
    end.m_bEveryStep = sweep.m_pSetup && sweep.m_nSegment >= sweep.m_pSetup->SegmentsInTable();
    return end;
}

void ReportWidget::EndSweepDialog() {
    // As Cancel: the instrument is told the test ends before the dialog closes.
    if (m_pSweepDialog)
        m_pSweepDialog->Sweep().EndEarly();
}

std::optional<std::string> ReportWidget::AskSaveFileName(const std::string& proposed) {
    QFileDialog dialog(this, QStringLiteral("Save As"), PathToQt(SplitPath(proposed).directory),
                       QStringLiteral("Vorlane data file (*.txt)"));
    dialog.setObjectName(QStringLiteral("SaveAsDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(PathToQt(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return PathFromQt(dialog.selectedFiles().first());
}

std::optional<std::string> ReportWidget::PrintOnDefaultPrinter() {
    if (!HasDefaultPrinter())
        return std::nullopt;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    QPrinter printer(info, QPrinter::HighResolution);
    if (!PrintPage(*m_pView, printer))
        return std::nullopt;
    return PathFromQt(info.printerName());
}

bool ReportWidget::WritePdf(const std::string& path, const std::string& title) {
    return WritePagePdf(*m_pView, path, title);
}

void ReportWidget::RebuildGraph() {
    m_pView->DeleteGraph();
}

void ReportWidget::Redraw() {
    Invalidate(true);
}

void ReportWidget::OnFilePrint() {
    QPrinter& printer = m_host.Printer();
    // Printing to a file proposes the PDF beside the results file. With a printer on the
    // system the printer stays the destination, and the file gets the results file's name.
    const QString pdf = PathToQt(m_session.ReportPdfPath());
    if (!HasDefaultPrinter())
        printer.setOutputFileName(pdf);
    printer.setDocName(QFileInfo(pdf).completeBaseName());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        if (!PrintPage(*m_pView, printer)) {
            m_host.Session().ShowMessage(
                "Could not print the report: the printer could not be started.", "Error",
                MessageKind::Error);
        }
    }
    // The print drew the graph at the paper's height; the screen page is drawn again.
    Invalidate(true);
    if (m_host.Session().Unattended())
        m_host.Session().EndRun();
}

void ReportWidget::OnFilePrintPreview() {
    QPrinter& printer = m_host.Printer();
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintPage(*m_pView, *target); });
    preview.exec();
    Invalidate(true);
}

void ReportWidget::OnEditSweepEditor() {
    const ProgramContext& context = m_host.Context();
    const ProgramValues& program = context.m_values;
    const std::string editor = program.m_strInstallDir + "Brondel";
    const std::string definition = program.m_strPlansDir + program.m_strListName + ".swp";
    const QWidget* frame = window();
    const WindowPosition position{frame->x() + frame->width(), frame->y() + 20};
    if (!context.m_launcher.Start(editor, {editor, definition}, position)) {
        m_host.Session().ShowMessage("Error creating subprocess.", "Error", MessageKind::Error);
    }
}
