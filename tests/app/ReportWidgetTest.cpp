// The report view's drawing: a point added during a sweep is drawn onto the page as it stands,
// and the result is the page a whole draw gives.

#include "vorlane/ReportWidget.h"

#include "AppFixture.h"
#include "results/VorlaneDoc.h"

#include <QFrame>
#include <QScrollBar>
#include <QTest>
#include <vector>

namespace {

using ReportWidgetTest = AppFixture;

void AddPoint(CVorlaneDoc& doc, int i) {
    const float input = -38.0f + 0.5f * static_cast<float>(i);
    const float npr = 20.0f + static_cast<float>(i % 7);
    doc.AddMeasurement(input, input + 10.0f, input - npr, npr);
}

QImage Drawn(ReportWidget& widget) {
    widget.viewport()->repaint();
    return widget.BackingImage().copy();
}

TEST_F(ReportWidgetTest, NewPointsAreDrawnAloneAndGiveTheWholePage) {
    auto doc = std::make_shared<CVorlaneDoc>(m_pContext->m_settings);
    doc->m_fSpecLimit = 22.0f; // reference lines over the series
    for (int i = 0; i < 10; ++i)
        AddPoint(*doc, i);
    ReportWidget widget(*m_pApp, doc, nullptr);
    widget.resize(900, 500);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    Drawn(widget);
    const int fullDraws = widget.FullDrawCount();

    for (int i = 10; i < 14; ++i) {
        AddPoint(*doc, i);
        doc->UpdateAllViews();
    }
    const QImage incremental = Drawn(widget);
    EXPECT_EQ(widget.PointDrawCount(), 4);
    EXPECT_EQ(widget.FullDrawCount(), fullDraws);

    ReportWidget whole(*m_pApp, doc, nullptr);
    whole.resize(900, 500);
    whole.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&whole));
    EXPECT_EQ(Drawn(whole), incremental);

    // A scroll draws the page again whole.
    widget.verticalScrollBar()->setValue(40);
    Drawn(widget);
    EXPECT_EQ(widget.FullDrawCount(), fullDraws + 1);
    // Cleared points (a sweep started again) rebuild the graph rather than append to it.
    doc->ClearPoints();
    doc->UpdateAllViews();
    AddPoint(*doc, 0);
    doc->UpdateAllViews();
    Drawn(widget);
    ASSERT_NE(widget.View().GetGraph(), nullptr);
    EXPECT_EQ(widget.View().GetGraph()->GetSeries(0)->GetCount(), 1);
}

// The rightmost dark pixel of the page's rules and texts.
int RightmostInk(const QImage& page) {
    int right = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() - 1; x > right; --x)
            if (qGray(page.pixel(x, y)) < 128)
                right = x;
    return right;
}

// Fitted to the width, the page spans the window however wide it is (drawn at the highest
// resolution at which it fits: its rules end at R of a page R + L wide, R = 120 characters and
// L = 10). At 100 % the page keeps its size and the window scrolls across it.
TEST_F(ReportWidgetTest, ThePageFitsTheWindowsWidthOrKeepsItsSize) {
    auto doc = std::make_shared<CVorlaneDoc>(m_pContext->m_settings);
    for (int i = 0; i < 10; ++i)
        AddPoint(*doc, i);
    ReportWidget widget(*m_pApp, doc, nullptr);
    widget.setFrameShape(QFrame::NoFrame);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.GetZoom(), ReportWidget::Zoom::FitWidth);
    std::vector<int> actualRight;
    for (const QSize size : {QSize(1600, 900), QSize(700, 900)}) {
        SCOPED_TRACE(size.width());
        widget.SetZoom(ReportWidget::Zoom::FitWidth);
        widget.resize(size);
        QCoreApplication::processEvents();
        const int width = widget.viewport()->width();
        const int right = RightmostInk(Drawn(widget));
        EXPECT_LE(right, width * 120 / 130);
        EXPECT_GE(right, width * 120 / 130 * 9 / 10);
        EXPECT_EQ(widget.horizontalScrollBar()->maximum(), 0);

        widget.SetZoom(ReportWidget::Zoom::ActualSize);
        EXPECT_EQ(widget.ZoomFactor(), 1.0);
        actualRight.push_back(RightmostInk(Drawn(widget)));
    }
    // 100 %: the same page in both windows; the narrow one cuts it and scrolls to its edge.
    const CVorlaneView& view = widget.View();
    EXPECT_NEAR(actualRight[0], view.m_nPageRight, 1);
    EXPECT_EQ(actualRight[1], widget.viewport()->width() - 1);
    EXPECT_EQ(widget.horizontalScrollBar()->maximum(),
              view.m_nPageRight + view.m_nPageLeft - widget.viewport()->width());
}

} // namespace
