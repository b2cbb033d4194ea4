#pragma once
// The report view of a results document as a scrolling widget: the host of CVorlaneView (the
// page logic) and of ReportSession (Run Sweep, Save, Save As, the direct print, the close
// question: session/ReportSession.h), to which it forwards those commands. Print, Print
// Preview, Sweep Editor and the dialog commands (through their hooks) are its own.
//
// The page is shown fitted to the window's width (the default: a maximized window on a wide
// screen shows the whole page across, and a small screen with large fonts shows it without
// scrolling sideways) or at its actual size, 100 %: View > Fit to Width, View > Actual Size.
// The zoom is the resolution the page is drawn at.
//
// The widget keeps a backing image of the visible page. A resize, a scroll or a rebuild draws
// it whole; a point added during a sweep draws only its segment onto the image, so the cost
// of a new point does not grow with the points already drawn.

#include "graph/ReportViewHost.h"
#include "graph/VorlaneView.h"
#include "platform/Messages.h"
#include "session/ReportSession.h"
#include "session/SessionControls.h"
#include "vorlane/CommandIds.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QSize>
#include <memory>
#include <string>

class CVorlaneDoc;
class PowerSweepDialog;
class VorlaneHost;

class ReportWidget : public QAbstractScrollArea,
                     public ReportViewHost,
                     public CommandTarget,
                     public ReportControls {
    Q_OBJECT

public:
    ReportWidget(VorlaneHost& host, std::shared_ptr<CVorlaneDoc> document, QWidget* parent);
    ~ReportWidget() override;

    CVorlaneView& View() { return *m_pView; }
    CVorlaneDoc& Document() { return *m_pDocument; }
    const std::shared_ptr<CVorlaneDoc>& SharedDocument() const { return m_pDocument; }
    // The window that owns the communication objects while no dialog has them.
    WindowHandle GetSafeHwnd() const { return m_session.GetSafeHwnd(); }
    ReportSession& Session() { return m_session; }

    // --- ReportViewHost ------------------------------------------------------------------
    SurfaceRect GetClientRect() const override;
    void Invalidate(bool erase) override;
    const Picture* GetHeaderPicture() const override;
    void SetScrollSizes(int totalWidth, int totalHeight) override;
    SurfacePoint GetScrollPosition() const override;

    // --- ReportControls --------------------------------------------------------------------
    SweepDialogEnd RunSweepDialog() override;
    void EndSweepDialog() override;
    std::optional<std::string> AskSaveFileName(const std::string& proposed) override;
    std::optional<std::string> PrintOnDefaultPrinter() override;
    bool WritePdf(const std::string& path, const std::string& title) override;
    void RebuildGraph() override;
    void Redraw() override;

    // --- Zoom ----------------------------------------------------------------------------
    enum class Zoom { FitWidth, ActualSize };
    void SetZoom(Zoom zoom);
    Zoom GetZoom() const { return m_zoom; }
    // The page's resolution over the screen's: 1 at 100 %.
    double ZoomFactor() const;

    // --- Commands ------------------------------------------------------------------------
    bool OnCmdMsg(int id, bool execute) override;
    void OnKvaxRunsweep() { m_session.OnKvaxRunsweep(); }
    void OnFileSave() { m_session.OnFileSave(); }
    void OnFileSaveAs() { m_session.OnFileSaveAs(); }
    void OnFilePrint();
    void OnFilePrintDirect() { m_session.OnFilePrintDirect(); }
    void OnFilePrintPreview();
    void OnEditSweepEditor();

    // Full draws and incremental point draws since construction (for tests and benchmarks).
    int FullDrawCount() const { return m_nFullDraws; }
    int PointDrawCount() const { return m_nPointDraws; }
    // The backing image as last drawn.
    const QImage& BackingImage() const { return m_image; }

signals:
    // The menus and the status bar may have to follow: a sweep started or ended.
    void StateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnDocumentUpdate();
    void DrawWhole();
    void UpdateScrollBars();
    // The resolution for the zoom and the window's width as they are now; true when the page
    // changed with it.
    bool UpdateZoom();
    int PageWidthAt(int dpi) const;
    // The page's size on the screen: the scroll sizes the page logic asks for, made as wide as
    // the page and as high as its lines where the font is larger than they assume.
    QSize PageSize() const;

    VorlaneHost& m_host;
    std::shared_ptr<CVorlaneDoc> m_pDocument;
    std::unique_ptr<CVorlaneView> m_pView;
    PowerSweepDialog* m_pSweepDialog = nullptr; // while Run Sweep's dialog is open
    QImage m_image;
    bool m_bDirty = true;
    int m_nTotalWidth = 0;
    int m_nTotalHeight = 0;
    int m_nPageWidth = 0; // at m_nDpi
    Zoom m_zoom = Zoom::FitWidth;
    int m_nDpi = 0; // the page's resolution, 0 until the window has a size
    int m_nFullDraws = 0;
    int m_nPointDraws = 0;
    ReportSession m_session;
    // The document tells the window of every change through this registration; last, so that
    // it ends before anything else of the window goes and a closed window is never called.
    ViewSubscription m_subscription;
};
