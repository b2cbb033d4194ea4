#pragma once
// The report view of a results document as a scrolling widget: the host of CVorlaneView (the
// page logic) and the home of the view's commands (Run Sweep, Save, Save As, Print, direct
// print, Print Preview, Sweep Editor, and the dialog commands through their hooks).
//
// The widget keeps a backing image of the visible page. A resize, a scroll or a rebuild draws
// it whole; a point added during a sweep draws only its segment onto the image, so the cost
// of a new point does not grow with the points already drawn.

#include "graph/ReportViewHost.h"
#include "graph/VorlaneView.h"
#include "platform/Messages.h"
#include "vorlane/CommandIds.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <memory>
#include <string>

class CVorlaneApp;
class CVorlaneDoc;

class ReportWidget : public QAbstractScrollArea, public ReportViewHost, public CommandTarget {
    Q_OBJECT

public:
    ReportWidget(CVorlaneApp& app, std::shared_ptr<CVorlaneDoc> document, QWidget* parent);
    ~ReportWidget() override;

    CVorlaneView& View() { return *m_pView; }
    CVorlaneDoc& Document() { return *m_pDocument; }
    const std::shared_ptr<CVorlaneDoc>& SharedDocument() const { return m_pDocument; }
    // The window that owns the communication objects while no dialog has them.
    WindowHandle GetSafeHwnd() const { return m_window.Handle(); }

    // --- ReportViewHost ------------------------------------------------------------------
    SurfaceRect GetClientRect() const override;
    void Invalidate(bool erase) override;
    const Picture* GetHeaderPicture() const override;
    void SetScrollSizes(int totalWidth, int totalHeight) override;
    SurfacePoint GetScrollPosition() const override;

    // --- Commands ------------------------------------------------------------------------
    bool OnCmdMsg(int id, bool execute) override;
    void OnKvaxRunsweep();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void OnEditSweepEditor();

    // Full draws and incremental point draws since construction (for tests and benchmarks).
    int FullDrawCount() const { return m_nFullDraws; }
    int PointDrawCount() const { return m_nPointDraws; }
    // The backing image as last drawn.
    const QImage& BackingImage() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnDocumentUpdate();
    void DrawWhole();
    void UpdateScrollBars();
    // Writes the document; on failure the message names the file and the reason.
    bool SaveTo(const std::string& path);
    void AfterSave();
    void ShowMessage(const std::string& text, const std::string& title, int kind);

    CVorlaneApp& m_app;
    std::shared_ptr<CVorlaneDoc> m_pDocument;
    std::unique_ptr<CVorlaneView> m_pView;
    MessageWindow m_window;
    QImage m_image;
    bool m_bDirty = true;
    int m_nTotalWidth = 0;
    int m_nTotalHeight = 0;
    int m_nFullDraws = 0;
    int m_nPointDraws = 0;
    // The document tells the window of every change through this registration; last, so that
    // it ends before anything else of the window goes and a closed window is never called.
    ViewSubscription m_subscription;
};
