// The path from a sweep to the screen: the sequencer adds each accepted point to the results
// document, the document tells its view, and the view draws the point.

#include "SweepFixture.h"
#include "graph/ReportViewHost.h"
#include "graph/VorlaneView.h"
#include "testdoubles/RecordingSurface.h"

namespace {

using Kind = RecordedPrimitive::Kind;

// The results window as the program has it: it holds the view and its registration with the
// document, and repaints as soon as the view asks, as the screen does at its next paint. It
// remembers how many point markers each paint drew.
class PaintingHost : public ReportViewHost {
public:
    explicit PaintingHost(CVorlaneDoc& doc) : m_pView(std::make_unique<CVorlaneView>(doc, *this)) {
        m_subscription = doc.Subscribe([this] { m_pView->OnUpdate(); });
    }

    SurfaceRect GetClientRect() const override { return {0, 0, 1000, 900}; }
    void Invalidate(bool) override {
        if (!m_pView)
            return;
        m_surface.Clear();
        m_pView->OnPrepareDC(m_surface, false);
        m_pView->OnDraw(m_surface);
        // The graph's markers, inside the plot's clip (the legend has one of its own).
        std::size_t markers = 0;
        for (const auto& p : m_surface.OfKind(Kind::Ellipse))
            markers += p.clipped ? 1 : 0;
        m_markers.push_back(markers);
    }
    const Picture* GetHeaderPicture() const override { return nullptr; }
    void SetScrollSizes(int, int) override {}
    SurfacePoint GetScrollPosition() const override { return {}; }

    std::unique_ptr<CVorlaneView> m_pView;
    RecordingSurface m_surface;
    std::vector<std::size_t> m_markers; // per paint
    ViewSubscription m_subscription;
};

class ViewWiring : public SweepFixture {
protected:
    void WriteWideDefinition() {
        // Graph axes wide enough that every reading of the model lies on the plot.
        std::string text = DefinitionText({{-30.0f, -26.0f, 1.0f}, {-25.0f, -20.0f, 2.5f}});
        const std::string from = "GraphMax=45.00";
        text.replace(text.find(from), from.size(), "GraphMax=120.00");
        WriteDefinition("Test", text);
    }
};

TEST_F(ViewWiring, EachPointOfASweepIsDrawnWhenItArrives) {
    WriteWideDefinition();
    PaintingHost host(*m_pDoc);

    OpenReady();
    m_pDialog->OnRangeButton(IDC_RANGE1);
    m_pDialog->OnNotchButton(IDC_NOTCH1);
    StartAndRun();
    ASSERT_EQ(m_pDoc->m_nCount, 8);

    // Every point count from 1 to 8 was on the screen, in order, and the last paint shows all.
    std::vector<std::size_t> shown;
    for (std::size_t n : host.m_markers)
        if (n > 0 && (shown.empty() || n != shown.back()))
            shown.push_back(n);
    EXPECT_EQ(shown, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(host.m_markers.back(), 8u);
}

TEST_F(ViewWiring, AViewThatWentAwayIsNeverCalledBack) {
    WriteWideDefinition();
    auto host = std::make_unique<PaintingHost>(*m_pDoc);

    OpenReady();
    m_pDialog->OnStart();
    RunUntil([this] { return m_pDoc->m_nCount == 3; });
    EXPECT_FALSE(host->m_markers.empty());
    host.reset(); // the window closes during the sweep
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(m_pDoc->m_nCount, 8); // the sweep went on, and nothing called the window
}

} // namespace
