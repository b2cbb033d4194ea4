// The report view's drawing: a point added during a sweep is drawn onto the page as it stands,
// and the result is the page a whole draw gives.

#include "vorlane/ReportWidget.h"

#include "AppFixture.h"
#include "results/VorlaneDoc.h"

#include <QScrollBar>
#include <QTest>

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

} // namespace
