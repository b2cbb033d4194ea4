// Add Line: nine overlays in the palette's order, the messages, the data directory, and an
// overlay added before the graph exists.

#include "dialogs/AddLine.h"

#include "core/ProgramValues.h"
#include "dialogs/DialogControls.h"
#include "graph/Graph.h"
#include "graph/GraphTestSupport.h"
#include "graph/VorlaneView.h"
#include "testdoubles/RecordingSurface.h"
#include "toolkit/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Takes the place of the user: message boxes and file-dialog requests are recorded in order, and
// the dialog's answer is whatever the test stored beforehand in chosen and result.
class ScriptedAddLine : public AddLineUi {
public:
    struct Box {
        std::string text;
        std::string title;
        bool operator==(const Box&) const = default;
    };
    int MessageBox(const std::string& text, const std::string& title, MessageButtons,
                   MessageKind) override {
        boxes.push_back({text, title});
        return IDOK;
    }
    FileDialogResult GetOpenFileName(const std::string& extension, const std::string& initial,
                                     const std::string& filter, std::string& path) override {
        // The three parts are joined with "|", which also occurs inside the filter, so the
        // expected strings end in a run of such signs.
        asked.push_back(extension + "|" + initial + "|" + filter);
        // The path is handed over even when the result is a cancel or a failure. A caller that
        // used it without looking at the result would change the data directory and be caught.
        path = chosen;
        return result;
    }
    std::vector<Box> boxes;
    std::vector<std::string> asked;
    std::string chosen;
    FileDialogResult result = FileChosen;
};

// Binary mode keeps the fixture's line ends as they are on disk. A file that cannot be opened
// gives an empty string here, so the trouble shows up later, when the overlay is refused as empty.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(RESULTS_FIXTURES) + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AddLineTest : public ::testing::Test {
protected:
    // The overlay lies in a subdirectory of the data directory, so a test can see whether the data
    // directory followed the chosen file.
    AddLineTest() {
        m_program.m_strDataDir = m_dir.Dir();
        std::filesystem::create_directories(m_dir.Path("older"));
        m_strOverlay = m_dir.Write("older/Six.txt", Fixture("v6-lf.txt"));
    }
    bool AddLine(const std::string& path) {
        m_ui.chosen = path;
        return OnAddLine(m_view, m_program, m_ui);
    }

    TempDir m_dir;
    ProgramValues m_program;
    std::unique_ptr<CVorlaneDoc> m_pDoc = MakeFivePointDoc();
    FakeHost m_host;
    // The view is built from the document and the host, so both must be declared before it;
    // members are also destroyed in reverse order, so the view goes first.
    CVorlaneView m_view{*m_pDoc, m_host};
    ScriptedAddLine m_ui;
    std::string m_strOverlay;
};

TEST_F(AddLineTest, NineOverlaysInPaletteOrderAndTheTenthIsRefused) {
    // Set before any overlay is added; the loop below expects the overlays to carry the same
    // value.
    m_pDoc->m_nUnits = 1;
    m_view.OnInitialUpdate();
    RecordingSurface surface;
    m_view.OnDraw(surface);
    ASSERT_NE(m_view.GetGraph(), nullptr);

    for (int k = 1; k <= 9; ++k) {
        ASSERT_TRUE(AddLine(m_strOverlay)) << k;
        EXPECT_EQ(m_view.GetOverlayCount(), k);
        EXPECT_EQ(m_view.GetOverlay(k - 1)->m_nUnits, 1);
    }
    // The first request starts in the original data directory and the last one in "older/",
    // because a successful choice moves the data directory for the next dialog.
    EXPECT_EQ(m_ui.asked.front(),
              "txt|" + m_dir.Dir() + "*.txt|Vorlane data files (*.txt)|*.txt||");
    EXPECT_EQ(m_ui.asked.back(),
              "txt|" + m_dir.Path("older/") + "*.txt|Vorlane data files (*.txt)|*.txt||");
    EXPECT_EQ(m_program.m_strDataDir, m_dir.Path("older/"));
    EXPECT_TRUE(m_ui.boxes.empty());

    // The legend shows each overlay in the next colour of the palette.
    RecordingSurface page;
    m_view.OnDraw(page);
    std::vector<Rgb> legend;
    for (const RecordedPrimitive& line : page.OfKind(RecordedPrimitive::Kind::Line)) {
        // An overlay's legend line is drawn in dashes: one colour for all of them.
        if (line.pen.width == 2 && (legend.empty() || legend.back() != line.pen.color))
            legend.push_back(line.pen.color);
    }
    // Other lines of width 2 may come before the legend, so only the last ten colours count: with
    // 12 collected, entries 2 to 11 are compared with palette colours 0 to 9, colour 0 being the
    // document's own line. Stopping here when there are fewer keeps the unsigned subtraction below
    // from wrapping round.
    ASSERT_GE(legend.size(), 10u);
    for (int k = 0; k <= 9; ++k)
        EXPECT_EQ(legend[legend.size() - 10 + static_cast<std::size_t>(k)], CGraph::GetColor(k))
            << k;

    // The count is taken before the tenth attempt, to show that the limit is tested first and the
    // user is not asked for a file that could not be added.
    const std::size_t asked = m_ui.asked.size();
    EXPECT_FALSE(AddLine(m_strOverlay));
    EXPECT_EQ(m_ui.boxes, (std::vector<ScriptedAddLine::Box>{
                              {"Maximum number of additional lines exceeded.", "Warning"}}));
    EXPECT_EQ(m_ui.asked.size(), asked); // no file dialog
    EXPECT_EQ(m_view.GetOverlayCount(), 9);
}

// The steps follow the order in which adding can stop: at the dialog, at opening the file, at
// reading its contents. Only a stop at the dialog leaves the data directory alone.
TEST_F(AddLineTest, FailuresAndCancelLeaveTheOverlaysAsTheyWere) {
    // Cancel: nothing changes, not even the data directory.
    m_ui.result = AddLineUi::FileCancelled;
    EXPECT_FALSE(AddLine(m_strOverlay));
    EXPECT_EQ(m_program.m_strDataDir, m_dir.Dir());
    EXPECT_TRUE(m_ui.boxes.empty());

    m_ui.result = AddLineUi::FileDialogFailed;
    EXPECT_FALSE(AddLine(m_strOverlay));
    EXPECT_EQ(m_ui.boxes.back(),
              (ScriptedAddLine::Box{"Could not create file dialog box. Check system resources.",
                                    "Error"}));
    EXPECT_EQ(m_program.m_strDataDir, m_dir.Dir());

    // A file that cannot be read: the message; the data directory has followed the choice.
    m_ui.result = AddLineUi::FileChosen;
    EXPECT_FALSE(AddLine(m_dir.Path("gone/missing.txt")));
    EXPECT_EQ(m_ui.boxes.back(), (ScriptedAddLine::Box{"Error reading graph file.\n\n" +
                                                           m_dir.Path("gone/missing.txt") +
                                                           ": the file does not exist.",
                                                       "Error"}));
    EXPECT_EQ(m_view.GetOverlayCount(), 0);
    EXPECT_EQ(m_program.m_strDataDir, m_dir.Path("gone/"));

    // A file that is not a results file (a binary one, an empty one) adds no empty line.
    for (const std::string& bytes : {std::string("\x7f"
                                                 "ELF\x02\x01\x01\0\0",
                                                 9),
                                     std::string()}) {
        // The explicit length of 9 keeps the two zero bytes at the end of the binary sample, which
        // a plain literal would lose. The literal is split after \x7f because the E that follows
        // would otherwise be read as another hex digit.
        const std::string path = m_dir.Write("other.txt", bytes);
        EXPECT_FALSE(AddLine(path));
        EXPECT_EQ(m_ui.boxes.back().text,
                  "Error reading graph file.\n\n" + path +
                      (bytes.empty() ? ": the file is empty."
                                     : ": it is not a results file (its first line has no "
                                       "\"Version\")."));
        EXPECT_EQ(m_view.GetOverlayCount(), 0);
    }
}

// Adding must work on the view's own list while there is no graph, and must not create one. The
// two series at the end are the document's line and the waiting overlay.
TEST_F(AddLineTest, AnOverlayAddedBeforeTheGraphIsBuiltAppearsWhenItIs) {
    ASSERT_EQ(m_view.GetGraph(), nullptr);
    ASSERT_TRUE(AddLine(m_strOverlay));
    EXPECT_EQ(m_view.GetGraph(), nullptr);
    m_view.OnInitialUpdate();
    RecordingSurface page;
    m_view.OnDraw(page);
    ASSERT_NE(m_view.GetGraph(), nullptr);
    EXPECT_NE(page.FindText("Six.txt"), nullptr);
    EXPECT_EQ(m_view.GetGraph()->GetSeriesCount(), 2);
}

} // namespace
