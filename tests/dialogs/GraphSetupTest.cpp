// Graph Setup's logic on a results document: placement, the texts shown, the unit change that
// keeps the X limits' meaning, Apply, OK, Escape, and texts that are not numbers.

#include "dialogs/GraphSetup.h"

#include "ScriptedDialogControls.h"
#include "graph/GraphTestSupport.h"
#include "graph/VorlaneView.h"
#include "testdoubles/RecordingSurface.h"

#include <gtest/gtest.h>

namespace {

// Joins the recording controls to the interface that the Graph Setup logic expects, and counts the
// redraws it asks for.
class ScriptedGraphSetup : public ScriptedDialogControls, public GraphSetupControls {
public:
    // The one set of controls serves both interfaces.
    void SetText(int id, const std::string& text) override {
        // The qualified name calls the recording version directly. An unqualified call would come
        // back to this override and never end.
        ScriptedDialogControls::SetText(id, text);
    }
    std::string GetText(int id) const override { return ScriptedDialogControls::GetText(id); }
    void SetRadio(int firstId, int index) override {
        ScriptedDialogControls::SetRadio(firstId, index);
    }
    int GetRadio(int firstId) const override { return ScriptedDialogControls::GetRadio(firstId); }
    int MessageBox(const std::string& t, const std::string& c, MessageButtons b,
                   MessageKind k) override {
        return ScriptedDialogControls::MessageBox(t, c, b, k);
    }
    void EndDialog(int result) override { ScriptedDialogControls::EndDialog(result); }
    ScreenRect GetWindowRect() const override { return ScriptedDialogControls::GetWindowRect(); }
    ScreenRect GetOwnerRect() const override { return ScriptedDialogControls::GetOwnerRect(); }
    void MoveWindow(int l, int t) override { ScriptedDialogControls::MoveWindow(l, t); }
    void RedrawOwner() override { ++redraws; }
    int redraws = 0;
};

class GraphSetupTest : public ::testing::Test {
protected:
    // The limits and both rectangles are set before OnInitDialog, which reads them to fill the
    // texts and place the window.
    GraphSetupTest() {
        m_pDoc->m_fGraphXMin = -50.0f;
        m_pDoc->m_fGraphXMax = 10.0f;
        m_ui.m_window = {0, 0, 300, 310};
        m_ui.m_owner = {100, 50, 1100, 850};
        m_setup.OnInitDialog();
    }
    std::string Text(int id) const { return m_ui.GetText(id); }
    // Setting the scripted radio button notifies nobody, so the handler is called by hand, as a
    // real click would do. Index 0 is dBm and 1 is dBmV.
    void ClickUnits(int index) {
        m_ui.SetRadio(CGraphSetup::IDC_DBM, index);
        m_setup.OnUnitsChanged();
    }

    std::unique_ptr<CVorlaneDoc> m_pDoc = MakeFivePointDoc();
    ScriptedGraphSetup m_ui;
    // Declared last because it is built on the controls and the document above it.
    CGraphSetup m_setup{m_ui, *m_pDoc};
};

TEST_F(GraphSetupTest, OpensBesideTheOwnersRightEdgeWithTheDocumentsValues) {
    // The owner spans 100 to 1100 across and 50 to 850 down. The 300 by 310 dialog therefore gets
    // its right edge at 1090, its left at 790 and its top at 50 + 245 = 295, centred vertically.
    EXPECT_EQ(m_ui.m_window.right, 1100 - 10);
    EXPECT_EQ(m_ui.m_window.top, 50 + (800 - 310) / 2);
    EXPECT_EQ(m_ui.m_window.Width(), 300);
    EXPECT_EQ(Text(CGraphSetup::IDC_XMIN), "-50.00");
    EXPECT_EQ(Text(CGraphSetup::IDC_XMAX), "10.00");
    EXPECT_EQ(Text(CGraphSetup::IDC_YMIN), "0.00");
    EXPECT_EQ(Text(CGraphSetup::IDC_YMAX), "60.00");
    EXPECT_EQ(Text(CGraphSetup::IDC_SPEC_LIMIT), "40.00");
    EXPECT_EQ(Text(CGraphSetup::IDC_RANGE_LIMIT), "8.00");
    EXPECT_EQ(Text(CGraphSetup::IDC_UNIT_LABEL), "dBm");
    // The scripted controls answer -1 for a group that was never set, so 0 proves that the logic
    // chose the first button.
    EXPECT_EQ(m_ui.GetRadio(CGraphSetup::IDC_DBM), 0);
    EXPECT_EQ(m_ui.GetRadio(CGraphSetup::IDC_GRAPH), 0);
}

TEST_F(GraphSetupTest, AUnitChangeConvertsTheXLimitsShownAndBack) {
    ClickUnits(1);
    // Unit 1 adds 48.75 to the dBm value, and going back to unit 0 takes it off again, so the
    // texts return to exactly what they were.
    EXPECT_EQ(Text(CGraphSetup::IDC_XMIN), "-1.25");
    EXPECT_EQ(Text(CGraphSetup::IDC_XMAX), "58.75");
    EXPECT_EQ(Text(CGraphSetup::IDC_UNIT_LABEL), "dBmV");
    EXPECT_EQ(m_pDoc->m_nUnits, 1);
    ClickUnits(0);
    EXPECT_EQ(Text(CGraphSetup::IDC_XMIN), "-50.00");
    EXPECT_EQ(Text(CGraphSetup::IDC_XMAX), "10.00");

    // An X text that is not a number stays as it is; the other one is converted.
    m_ui.SetText(CGraphSetup::IDC_XMIN, "low");
    ClickUnits(2);
    EXPECT_EQ(Text(CGraphSetup::IDC_XMIN), "low");
    // Unit 2 lies 108.75 above dBm, so 10.00 becomes 118.75. Each limit is converted on its own,
    // and the unreadable minimum does not hold back the maximum.
    EXPECT_EQ(Text(CGraphSetup::IDC_XMAX), "118.75");

    // Escape keeps the unit change but stores nothing else.
    m_ui.SetText(CGraphSetup::IDC_YMAX, "99");
    m_setup.OnCancel();
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDCANCEL});
    // The unit goes into the document at the moment of the click, whereas the limits wait for
    // Apply or OK. That is why Cancel leaves unit 2 in place but a Y maximum of 60.
    EXPECT_EQ(m_pDoc->m_nUnits, 2);
    EXPECT_EQ(m_pDoc->m_fGraphYMax, 60.0f);
}

TEST_F(GraphSetupTest, ApplyStoresAndRedrawsWhileTheDialogStaysOpen) {
    ClickUnits(1);
    m_ui.SetText(CGraphSetup::IDC_XMIN, "-11.25"); // -60 dBm
    m_ui.SetText(CGraphSetup::IDC_YMAX, "70");
    m_ui.SetText(CGraphSetup::IDC_SPEC_LIMIT, "42.5");
    m_ui.SetText(CGraphSetup::IDC_RANGE_LIMIT, "n/a"); // not a number: the value stays
    m_setup.OnApply();
    // An empty result list means that EndDialog was not called, so the dialog is still open.
    EXPECT_TRUE(m_ui.m_results.empty());
    EXPECT_EQ(m_ui.redraws, 1);
    EXPECT_TRUE(m_pDoc->m_bGraphChanged);
    // The document keeps its X limits in dBm whatever unit is shown: -11.25 - 48.75 = -60, and the
    // untouched 58.75 goes back to 10. The conversion may round, hence the tolerant comparison
    // here and the exact one for the values stored as typed.
    EXPECT_FLOAT_EQ(m_pDoc->m_fGraphXMin, -60.0f);
    EXPECT_FLOAT_EQ(m_pDoc->m_fGraphXMax, 10.0f);
    EXPECT_EQ(m_pDoc->m_fGraphYMax, 70.0f);
    EXPECT_EQ(m_pDoc->m_fSpecLimit, 42.5f);
    EXPECT_EQ(m_pDoc->m_fRangeLimit, 8.0f);
    EXPECT_EQ(Text(CGraphSetup::IDC_RANGE_LIMIT), "n/a");
    // The analysis ran with the new acceptable NPR: the passing range is narrower than at 40.
    EXPECT_GT(m_pDoc->m_fMinPassing, -31.67f);
}

// An axis of no width or a reversed one is refused with a message; nothing is stored and the
// dialog stays open.
TEST_F(GraphSetupTest, AnAxisOfNoWidthOrReversedIsRefused) {
    // Copied before the loop, because the document itself must still hold these values after each
    // refusal.
    const float xMin = m_pDoc->m_fGraphXMin, yMax = m_pDoc->m_fGraphYMax;
    const struct {
        const char *xMin, *xMax, *yMin, *yMax, *message;
    } cases[] = {
        {"-20", "-20", "0", "60", "The X axis maximum (-20) must be above its minimum (-20)."},
        {"-40", "10", "60", "0", "The Y axis maximum (0) must be above its minimum (60)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each case, so that the count of two below means one box from OK and one from
        // Apply.
        m_ui.m_boxes.clear();
        m_ui.SetText(CGraphSetup::IDC_XMIN, c.xMin);
        m_ui.SetText(CGraphSetup::IDC_XMAX, c.xMax);
        m_ui.SetText(CGraphSetup::IDC_YMIN, c.yMin);
        m_ui.SetText(CGraphSetup::IDC_YMAX, c.yMax);
        m_setup.OnOK();
        m_setup.OnApply();
        EXPECT_TRUE(m_ui.m_results.empty());
        ASSERT_EQ(m_ui.m_boxes.size(), 2u);
        EXPECT_EQ(m_ui.m_boxes[0].text, c.message);
        // In the second case the X limits typed, -40 and 10, are valid and only the Y axis is
        // reversed. The old X minimum still stands, so both axes are checked before either is
        // stored.
        EXPECT_EQ(m_pDoc->m_fGraphXMin, xMin);
        EXPECT_EQ(m_pDoc->m_fGraphYMax, yMax);
        EXPECT_FALSE(m_pDoc->m_bGraphChanged);
    }
}

TEST_F(GraphSetupTest, TableViewOnOkShowsTheTableWithoutGraphOrLegend) {
    FakeHost host;
    CVorlaneView view(*m_pDoc, host);
    view.OnInitialUpdate();
    // The graph is drawn once beforehand to prove that both searched texts do appear in graph
    // mode; otherwise their absence later would show nothing.
    RecordingSurface before;
    view.OnDraw(before);
    ASSERT_NE(view.GetGraph(), nullptr);

    m_ui.SetRadio(CGraphSetup::IDC_GRAPH, 1);
    m_setup.OnOK();
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_EQ(m_pDoc->m_viewMode, ViewMode::Table);
    // OK only changes the document. This call makes the view drop its graph, and the draw that
    // follows must not build it again.
    RebuildAfterGraphSetup(view);
    EXPECT_EQ(view.GetGraph(), nullptr);
    EXPECT_FALSE(view.m_bGraphBuilt);

    RecordingSurface after;
    view.OnDraw(after);
    EXPECT_EQ(view.GetGraph(), nullptr);
    EXPECT_EQ(after.FindText("notes of Run1.txt"), nullptr); // the legend line
    EXPECT_EQ(after.FindText("NPR (dB)"), nullptr);          // the graph's axis title
    EXPECT_NE(before.FindText("notes of Run1.txt"), nullptr);
    EXPECT_NE(before.FindText("NPR (dB)"), nullptr);
}

} // namespace
