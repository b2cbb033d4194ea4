#include "GraphTestSupport.h"
#include "graph/ReportLayout.h"
#include "graph/VorlaneView.h"
#include "platform/Text.h"
#include "testdoubles/RecordingSurface.h"
#include "toolkit/VerdictCases.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using Kind = RecordedPrimitive::Kind;

// At 96 dpi the page measures c = 6, h = 15 (10-point "Arial") and H = 23 (16-point "Arial"):
// L = 60, R = 720. The title block ends at 3h + 2H = 91; the verdict's line (12-point "Arial
// Bold", 17 high) with half a line above and below it ends at kTop = 122; a 900-pixel window
// gives a graph of 30 lines (450 pixels), so the blocks below start at A = 572.
constexpr int c = 6, h = 15, H = 23, L = 60, R = 720;
constexpr int kTitleBottom = 3 * h + 2 * H;
constexpr int kVerdictLine = 17;
constexpr int kTop = kTitleBottom + h / 2 + kVerdictLine + h / 2;

struct Page {
    FakeHost host;
    std::unique_ptr<CVorlaneDoc> doc;
    std::unique_ptr<CVorlaneView> view;
    RecordingSurface surface;

    explicit Page(std::unique_ptr<CVorlaneDoc> d, int dpi = 96, int vertRes = 1000)
        : doc(std::move(d)), surface(dpi, vertRes) {
        view = std::make_unique<CVorlaneView>(*doc, host);
    }
    Page& Draw(bool printing = false) {
        surface.Clear();
        view->OnPrepareDC(surface, printing);
        view->OnDraw(surface);
        return *this;
    }
};

// The results block as lines "label|value|unit", keyed by line number below `top`.
std::map<int, std::string> ResultsLines(const RecordingSurface& s, int top) {
    std::map<int, std::string> cells[3];
    const int columns[3] = {R - 31 * c, R - 25 * c, R - 23 * c};
    std::map<int, std::string> lines;
    for (const auto& p : s.OfKind(Kind::Text)) {
        if (p.from.y < top)
            continue;
        for (int k = 0; k < 3; ++k)
            if (p.from.x == columns[k])
                cells[k][(p.from.y - top) / h] = p.text;
    }
    for (int k = 0; k < 3; ++k)
        for (auto& [line, text] : cells[k])
            lines[line];
    for (auto& [line, text] : lines)
        text = cells[0][line] + "|" + cells[1][line] + "|" + cells[2][line];
    return lines;
}

TEST(ReportView, ResultsBlockForTheAnalysisCases) {
    struct Case {
        const char* name;
        float spec, range;
        std::map<int, std::string> lines;
    };
    const Case cases[] = {
        {"pass",
         40,
         8,
         {{0, "   Analysis Peak :|-25.0|dBm Input"},
          {1, "| 50.0|dB NPR"},
          {2, "      Spec Limit :| 40.0|dB"},
          {3, "     Min Passing :|-31.7|dBm"},
          {4, "     Max Passing :|-21.7|dBm"},
          {5, "   Dynamic Range :| 10.0|dB"},
          {6, "  Required Range :|  8.0|PASS"}}},
        {"range not met",
         40,
         12,
         {{0, "   Analysis Peak :|-25.0|dBm Input"},
          {1, "| 50.0|dB NPR"},
          {2, "      Spec Limit :| 40.0|dB"},
          {3, "     Min Passing :|-31.7|dBm"},
          {4, "     Max Passing :|-21.7|dBm"},
          {5, "   Dynamic Range :| 10.0|dB"},
          {6, "  Required Range :| 12.0|FAIL"}}},
        // Every point passes: the lower end is extrapolated, which a note above the graph says
        // (the blocks one line lower).
        {"acceptable NPR 0.1",
         0.1f,
         8,
         {{1, "   Analysis Peak :|-25.0|dBm Input"}, {2, "| 50.0|dB NPR"}}},
        // A required range of 0.1 or less still has its line and the verdict.
        {"required range 0.1",
         40,
         0.1f,
         {{0, "   Analysis Peak :|-25.0|dBm Input"},
          {1, "| 50.0|dB NPR"},
          {2, "      Spec Limit :| 40.0|dB"},
          {3, "     Min Passing :|-31.7|dBm"},
          {4, "     Max Passing :|-21.7|dBm"},
          {5, "   Dynamic Range :| 10.0|dB"},
          {6, "  Required Range :|  0.1|PASS"}}},
        {"no passing range",
         60,
         8,
         {{0, "   Analysis Peak :|-25.0|dBm Input"},
          {1, "| 50.0|dB NPR"},
          {2, "      Spec Limit :| 60.0|dB"},
          {3, "     Min Passing :||dBm"},
          {4, "     Max Passing :||dBm"},
          {5, "   Dynamic Range :|  0.0|dB"},
          {6, "  Required Range :|  8.0|FAIL"}}},
    };
    for (const Case& k : cases) {
        Page page(MakeFivePointDoc(k.spec, k.range));
        page.Draw();
        EXPECT_EQ(ResultsLines(page.surface, kTop + 450), k.lines) << k.name;
        // The verdict, where the case shows one, is in the title font.
        const bool hasVerdict = std::any_of(k.lines.begin(), k.lines.end(), [](const auto& line) {
            return line.second.ends_with("|PASS") || line.second.ends_with("|FAIL");
        });
        const RecordedPrimitive* verdict =
            page.surface.FindText(page.doc->m_bPass ? "PASS" : "FAIL");
        ASSERT_EQ(verdict != nullptr, hasVerdict) << k.name;
        if (hasVerdict) {
            EXPECT_EQ(verdict->font.height, -21) << k.name; // the title font
        }
    }
}

TEST(ReportView, NoAcceptableNprMeansNoReferenceLines) {
    Page page(MakeFivePointDoc(0.1f, 8));
    page.Draw();
    EXPECT_EQ(page.view->GetGraph()->GetLineCount(), 0);
    Page limited(MakeFivePointDoc(40, 8));
    limited.Draw();
    EXPECT_EQ(limited.view->GetGraph()->GetLineCount(), 3); // the limit and both passing ends
}

TEST(ReportView, TitleBlockHeaderPictureAndGraphArea) {
    Page page(MakeFivePointDoc());
    Picture picture(300, 245, {});
    page.host.picture = &picture;
    page.Draw();
    const RecordingSurface& s = page.surface;

    auto pictures = s.OfKind(Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].box, (SurfaceRect{L, h + 1, L + 16 * c, h + 1 + 2 * h + 2 * H - 1}));
    EXPECT_EQ(pictures[0].source, (SurfaceRect{0, 0, 300, 245}));
    EXPECT_EQ(s.FindText("Noise Power Ratio")->from, (SurfacePoint{390, 2 * h}));
    EXPECT_EQ(s.FindText("Power Sweep Graph")->from, (SurfacePoint{390, 2 * h + H}));
    auto lines = s.OfKind(Kind::Line);
    EXPECT_EQ(lines[0].from, (SurfacePoint{L, h}));
    EXPECT_EQ(lines[0].to, (SurfacePoint{R, h}));
    EXPECT_EQ(lines[1].from, (SurfacePoint{L, kTitleBottom}));

    // The verdict's line below the title block, then the graph in its own 660 x 450 area whose
    // (0, 0) is at (L, 122) on the device.
    const RecordedPrimitive* verdictLine =
        s.FindText("PASS: dynamic range 10.0 dB \u2265 8.0 dB required (margin +2.0 dB)");
    ASSERT_NE(verdictLine, nullptr);
    EXPECT_EQ(verdictLine->from, (SurfacePoint{L, kTitleBottom + h / 2}));
    EXPECT_EQ(page.view->m_nGraphLines, 30);
    const SurfaceRect plot = page.view->GetGraph()->GetPlotRect();
    auto markers = s.OfKind(Kind::Ellipse);
    std::erase_if(markers, [](const RecordedPrimitive& p) { return !p.clipped; }); // the legend's
    ASSERT_EQ(markers.size(), 5u);
    EXPECT_EQ(markers[0].clip,
              (SurfaceRect{plot.left + L, plot.top + kTop, plot.right + L, plot.bottom + kTop}));
    EXPECT_EQ(s.FindText("Input Power (dBm)")->deviceFrom.y -
                  s.FindText("Input Power (dBm)")->from.y,
              kTop);

    // The header block below the graph, labels right of L + 30c, values left of L + 31c.
    const RecordedPrimitive* serial = s.FindText("DUT Serial# :");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->from, (SurfacePoint{L + 30 * c, kTop + 450 + 4 * h}));
    EXPECT_EQ(serial->align, TextAlign::Right);
    EXPECT_EQ(s.FindText("A10342")->from, (SurfacePoint{L + 31 * c, kTop + 450 + 4 * h}));
    EXPECT_NE(s.FindText("21.4 MHz"), nullptr);

    // Without a picture the rectangle stays empty.
    page.host.picture = nullptr;
    page.Draw();
    EXPECT_TRUE(page.surface.OfKind(Kind::Picture).empty());
}

TEST(ReportView, UnitsNameTheAxisTheMaximumAndTheTable) {
    auto doc = MakeFivePointDoc();
    doc->m_nUnits = 2; // dBuV
    Page page(std::move(doc));
    page.Draw();
    EXPECT_NE(page.surface.FindText("Input Power (dBuV)"), nullptr);
    EXPECT_NE(page.surface.FindText("dBuV Input"), nullptr);
    EXPECT_NE(page.surface.FindText(" 83.8"), nullptr); // -25 dBm + 108.75 dB

    page.doc->m_viewMode = ViewMode::Table;
    page.Draw();
    int unitCells = 0;
    for (const auto& t : page.surface.OfKind(Kind::Text))
        unitCells += t.text == "dBuV";
    EXPECT_EQ(unitCells, 3 + 2); // the table's unit row and the two passing ends
}

TEST(ReportView, TableModeHasNoGraphNoLegendAndOneRowPerPoint) {
    Page page(MakeFivePointDoc());
    page.doc->m_viewMode = ViewMode::Table;
    page.view->OnUpdate();
    EXPECT_EQ(page.host.scrollHeight, (5 + 17 + kVerdictAreaLines) * 18);
    EXPECT_EQ(page.host.scrollWidth, 750);
    page.Draw();
    const RecordingSurface& s = page.surface;
    EXPECT_TRUE(s.OfKind(Kind::Ellipse).empty());
    EXPECT_EQ(s.FindText("Run1.txt"), nullptr);

    const int A = kTop + 3 * h;
    EXPECT_EQ(s.FindText(" Date saved :")->from.y, A);
    const int T = A + 7 * h + H + h;
    const int columns[4] = {L + 40 * c, L + 50 * c, L + 60 * c, L + 70 * c};
    const char* headers[4] = {"Input", "Carrier", "Noise", "NPR"};
    for (int k = 0; k < 4; ++k) {
        const RecordedPrimitive* head = s.FindText(headers[k]);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->from, (SurfacePoint{columns[k], T}));
        EXPECT_EQ(head->font, (FontSpec{"Arial bold", -13, kFontWeightNormal, 0}));
    }
    auto rule = s.OfKind(Kind::Line).back();
    EXPECT_EQ(rule.from, (SurfacePoint{L + 30 * c, T + 2 * h + h / 2}));
    EXPECT_EQ(rule.to, (SurfacePoint{L + 72 * c, T + 2 * h + h / 2}));

    // Row i: input, carrier, noise, NPR of point i.
    const char* row4[4] = {"-20.0", " -5.0", "-40.0", " 35.0"};
    for (int k = 0; k < 4; ++k) {
        bool found = false;
        for (const auto& t : s.OfKind(Kind::Text))
            found |= t.text == row4[k] && t.from == SurfacePoint{columns[k], T + 3 * h + 4 * h};
        EXPECT_TRUE(found) << row4[k];
    }
}

TEST(ReportView, OverlayLegendLinesAndTheNinthOverlayLimit) {
    Page page(MakeFivePointDoc());
    for (int k = 1; k <= 3; ++k) {
        auto overlay = MakeFivePointDoc(40, 8, Format("Overlay%d.txt", k));
        overlay->m_nUnits = 1;
        EXPECT_TRUE(page.view->AddOverlay(std::move(overlay)));
        EXPECT_EQ(page.view->GetOverlay(k - 1)->m_nUnits, 0); // takes the main document's units
    }
    EXPECT_EQ(page.host.invalidations, 3);
    page.Draw();
    const RecordingSurface& s = page.surface;
    EXPECT_EQ(page.view->GetGraph()->GetSeriesCount(), 4);

    // 900 / 15 - 3 - 16 = 41 lines, at most 30; B = A + 7h + H.
    const int B = kTop + 450 + 7 * h + H;
    const int x = L + 48 * c;
    // Each file's line in its colour, the overlays' in dashes of their own pattern.
    for (int k = 0; k < 4; ++k) {
        const int y = B + k * h + h / 2;
        std::vector<RecordedPrimitive> dashes;
        for (const auto& p : s.OfKind(Kind::Line))
            if (p.pen.width == 2 && p.pen.color == CGraph::GetColor(k) && p.from.y == y &&
                p.to.y == y)
                dashes.push_back(p);
        ASSERT_FALSE(dashes.empty()) << k;
        EXPECT_EQ(dashes.front().from.x, x - 10 * c) << k;
        EXPECT_LE(dashes.back().to.x, x) << k; // a gap of the pattern may end it
        EXPECT_GE(dashes.back().to.x, x - 2 * c) << k;
        if (k == 0)
            EXPECT_EQ(dashes.size(), 1u);
        else
            EXPECT_GT(dashes.size(), 2u) << k;
    }
    EXPECT_EQ(s.FindText("Run1.txt")->from, (SurfacePoint{x - 11 * c, B}));
    EXPECT_EQ(s.FindText("Overlay3.txt")->from, (SurfacePoint{x - 11 * c, B + 3 * h}));
    // The verdict and dynamic range of each file, in bold, before its notes.
    const RecordedPrimitive* summary = nullptr;
    const std::vector<RecordedPrimitive> texts = s.OfKind(Kind::Text); // outlives the pointer
    for (const auto& p : texts)
        if (p.text == "PASS 10.0 dB" && p.from.y == B + 3 * h)
            summary = &p;
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->from.x, x + c);
    EXPECT_EQ(summary->font.face, "Arial Bold");
    const RecordedPrimitive* notes = s.FindText("notes of Overlay3.txt");
    EXPECT_EQ(notes->from.y, B + 3 * h);
    EXPECT_GT(notes->from.x, x + c + 12 * c / 2);

    for (int k = 4; k <= 9; ++k)
        EXPECT_TRUE(page.view->AddOverlay(MakeFivePointDoc()));
    auto tenth = MakeFivePointDoc();
    EXPECT_FALSE(page.view->AddOverlay(std::move(tenth)));
    EXPECT_NE(tenth, nullptr);
    EXPECT_EQ(page.view->GetOverlayCount(), 9);
}

TEST(ReportView, AnOverlayAddedBeforeTheGraphExistsGetsItsSeriesAtTheNextBuild) {
    Page page(MakeFivePointDoc());
    EXPECT_TRUE(page.view->AddOverlay(MakeFivePointDoc()));
    EXPECT_EQ(page.view->GetGraph(), nullptr);
    page.Draw();
    EXPECT_EQ(page.view->GetGraph()->GetSeriesCount(), 2);
    EXPECT_EQ(page.view->GetGraph()->GetSeries(1)->GetCount(), 5);
}

TEST(ReportView, NewPointsAreAppendedWithoutRebuildingTheGraph) {
    Page page(MakeFivePointDoc());
    page.Draw();
    CGraph* graph = page.view->GetGraph();
    CGraphSeries* series = graph->GetSeries(0);
    page.doc->AddMeasurement(-22, -7, -45, 38);
    page.doc->m_fGraphXMax = 0; // not seen until the graph is rebuilt
    page.Draw();
    EXPECT_EQ(page.view->GetGraph(), graph);
    EXPECT_EQ(graph->GetSeries(0), series);
    EXPECT_EQ(series->GetCount(), 6);
    EXPECT_EQ(page.surface.OfKind(Kind::Ellipse).size(), 6u + 1u); // and the legend's marker
    EXPECT_EQ(graph->GetXAxis()->m_dMax, -20);

    page.doc->m_bGraphChanged = true;
    page.Draw();
    EXPECT_FALSE(page.doc->m_bGraphChanged);
    EXPECT_EQ(page.view->GetGraph()->GetXAxis()->m_dMax, 0);
    EXPECT_EQ(page.view->GetGraph()->GetSeries(0)->GetCount(), 6);
}

TEST(ReportView, CarrierModePlotsCarrierPowers) {
    auto doc = MakeFivePointDoc();
    doc->m_viewMode = ViewMode::CarrierPower;
    Page page(std::move(doc));
    page.Draw();
    EXPECT_NE(page.surface.FindText("Carrier Power (dBm)"), nullptr);
    double x = 0, y = 0;
    page.view->GetGraph()->GetSeries(0)->GetPoint(0, x, y);
    EXPECT_EQ(x, -25); // carrier of point 0
    EXPECT_EQ(y, 20);
}

TEST(ReportView, VerdictBoldIncompleteSweepTabsAndAWholeSerial) {
    auto doc = MakeFivePointDoc();
    doc->m_strNotes = "first\tsecond";
    doc->m_strSerial = "SN-" + std::string(50, '0') + "42";
    doc->m_nPlannedSteps = 51; // the sweep ended after 5 of its 51 steps
    Page page(std::move(doc));
    page.Draw();
    const RecordingSurface& s = page.surface;
    // Part of a sweep is INCOMPLETE, never PASS or FAIL, whatever its numbers: on its line at
    // the top, beside the required range and in the legend.
    const RecordedPrimitive* line = s.FindText("INCOMPLETE: 5 of 51 steps measured, not judged");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->font.face, "Arial Bold");
    EXPECT_EQ(line->from, (SurfacePoint{L, kTitleBottom + h / 2}));
    const RecordedPrimitive* verdict = s.FindText("INCOMPLETE");
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->font.height, -21); // the title font
    EXPECT_EQ(verdict->from.x, R - 23 * c);
    EXPECT_NE(s.FindText("first second"), nullptr); // a tab prints as a space
    for (const auto& p : s.OfKind(Kind::Text)) {
        EXPECT_EQ(p.text.find("PASS"), std::string::npos) << p.text;
        EXPECT_EQ(p.text.find("FAIL"), std::string::npos) << p.text;
    }
    // The serial over as many lines as it needs, every character of it on the page.
    const RecordedPrimitive* label = s.FindText("DUT Serial# :");
    ASSERT_NE(label, nullptr);
    std::string serial;
    for (const auto& p : s.OfKind(Kind::Text))
        if (p.from.x == L + 31 * c && p.from.y >= label->from.y &&
            p.from.y < label->from.y + 5 * h &&
            p.text.find_first_not_of("SN-0123456789") == std::string::npos)
            serial += p.text;
    EXPECT_EQ(serial, page.doc->m_strSerial);
    EXPECT_EQ(s.FindText(" Freq range :")->from.y, label->from.y + 2 * h); // moved down a line

    // A complete sweep says nothing of it; its verdict is bold beside the required range.
    page.doc->m_nPlannedSteps = 5;
    page.Draw();
    for (const auto& p : page.surface.OfKind(Kind::Text))
        EXPECT_EQ(p.text.find("INCOMPLETE"), std::string::npos) << p.text;
    ASSERT_NE(page.surface.FindText("PASS"), nullptr);
    EXPECT_EQ(page.surface.FindText("PASS")->font.face, "Arial Bold");
    EXPECT_NE(page.surface.FindText("PASS 10.0 dB"), nullptr); // the legend line

    // Nor does one that ended at its verdict: the verdict area says how it ended.
    page.doc->m_nPlannedSteps = 51;
    page.doc->m_bEndedAtVerdict = true;
    page.Draw();
    for (const auto& p : page.surface.OfKind(Kind::Text))
        EXPECT_EQ(p.text.find("INCOMPLETE"), std::string::npos) << p.text;
    EXPECT_NE(page.surface.FindText("Ended at the verdict: 5 of 51 planned steps"), nullptr);
}

// While a sweep measures, the page counts its steps; it has no verdict before the analysis.
TEST(ReportView, ASweepUnderWayShowsItsProgressNotAVerdict) {
    auto doc = MakeFivePointDoc();
    doc->m_bAnalysed = false;
    doc->m_nPlannedSteps = 51;
    Page page(std::move(doc));
    page.Draw();
    EXPECT_NE(page.surface.FindText("Measuring: 5 of 51 steps"), nullptr);
    for (const auto& p : page.surface.OfKind(Kind::Text)) {
        for (const char* word : {"PASS", "FAIL", "INCOMPLETE"})
            EXPECT_EQ(p.text.find(word), std::string::npos) << p.text;
    }
}

TEST(ReportView, EveryXLabelStandsAtTheTickOfItsValue) {
    struct Case {
        const char* name;
        int units;
        float xMin, xMax;
    };
    const Case cases[] = {
        {"dBmV", 1, -40, 10}, // limits 8.75 .. 58.75 dBmV
        {"dBuV", 2, -40, 10}, // 68.75 .. 118.75
        {"two decimals", 0, -17.55f, -16.95f},
        {"-200..100", 0, -200, 100},
        {"-130..100", 0, -130, 100},
        {"+-100000", 0, -100000, 100000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto doc = MakeFivePointDoc();
        doc->m_nUnits = k.units;
        doc->SetGraphXMin(k.xMin + (k.units == 1 ? 48.75f : k.units == 2 ? 108.75f : 0.0f));
        doc->SetGraphXMax(k.xMax + (k.units == 1 ? 48.75f : k.units == 2 ? 108.75f : 0.0f));
        Page page(std::move(doc));
        page.Draw();
        const CGraph& g = *page.view->GetGraph();
        const int bottom = g.GetPlotRect().bottom;
        std::vector<int> ticks;
        for (const auto& p : page.surface.OfKind(Kind::Line))
            if (p.from.x == p.to.x && p.from.y > bottom && p.to.y < bottom)
                ticks.push_back(p.from.x);
        std::vector<const RecordedPrimitive*> labels;
        const std::vector<RecordedPrimitive> texts = page.surface.OfKind(Kind::Text);
        for (const auto& p : texts)
            if (p.align == TextAlign::Center && p.from.y > bottom && p.from.y < bottom + h &&
                !p.text.empty() && p.text.find_first_not_of("-.0123456789") == std::string::npos)
                labels.push_back(&p);
        ASSERT_GE(labels.size(), 3u);
        ASSERT_EQ(labels.size(), ticks.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const double value = std::strtod(labels[i]->text.c_str(), nullptr);
            EXPECT_EQ(labels[i]->from.x, ticks[i]) << labels[i]->text;
            EXPECT_NEAR(labels[i]->from.x, g.ToDeviceX(value), 1) << labels[i]->text;
            if (i > 0) {
                // Apart by more than half of each label and a character (6 units each).
                const int halves =
                    static_cast<int>(labels[i]->text.size() + labels[i - 1]->text.size()) * 6 / 2;
                EXPECT_GT(labels[i]->from.x - labels[i - 1]->from.x, halves + 6) << labels[i]->text;
            }
        }
    }
}

TEST(ReportView, ADocumentWithoutPointsDrawsNothing) {
    Page page(std::make_unique<CVorlaneDoc>(Profile()));
    page.Draw();
    EXPECT_TRUE(page.surface.Primitives().empty());
}

TEST(ReportLayout, GraphLinesScrollSizesCopyBitmapAndSteps) {
    EXPECT_EQ(GraphLinesForPage(900, 15, 0), 30); // 60 - 16 = 44, at most 30
    EXPECT_EQ(GraphLinesForPage(46 * 15 + 14, 15, 0), 30);
    EXPECT_EQ(GraphLinesForPage(600, 15, 2), 22);             // 40 - 2 - 16
    EXPECT_EQ(GraphLinesForPage(300, 15, 0), kMinGraphLines); // 20 - 16 = 4: a short window
    EXPECT_EQ(GraphLinesForPage(100, 15, 9), kMinGraphLines);
    EXPECT_EQ(GraphLinesForCopy(600, 15, 2), 28); // 40 - 2 - 10
    EXPECT_EQ(GraphLinesForCopy(900, 15, 0), 30);
    EXPECT_EQ(CopyBitmapSize(6, 15, 30, 2), (SurfaceSize{720, 44 * 15}));
    EXPECT_EQ(ReportScrollSize(5, true, 30), (SurfaceSize{750, (22 + kVerdictAreaLines) * 18}));
    EXPECT_EQ(ReportScrollSize(5, false, 24), (SurfaceSize{750, (38 + kVerdictAreaLines) * 18}));

    const std::pair<float, double> steps[] = {{1.0f, 0.1}, {1.1f, 0.5}, {5.4f, 0.5}, {5.5f, 1},
                                              {10.9f, 1},  {11, 2},     {21.9f, 2},  {22, 5},
                                              {54.9f, 5},  {55, 10},    {-3, 0.1}};
    for (auto [span, step] : steps)
        EXPECT_EQ(AxisStepForSpan(span), step) << span;
}

TEST(ReportView, GraphHeightFollowsTheWindowOrThePrintableHeight) {
    Page page(MakeFivePointDoc());
    page.host.client = {0, 0, 800, 600};
    page.Draw();
    EXPECT_EQ(page.view->m_nGraphLines, 21); // (600 - 31) / 15 - 16: the verdict's line takes 31

    page.view->OnBeginPrinting();
    page.Draw(true);
    EXPECT_EQ(page.view->m_nGraphLines, 30); // 1000 / 15 - 16 = 50, at most 30
    page.view->OnEndPrinting();
    EXPECT_FALSE(page.view->m_bPrinting);
}

TEST(ReportView, ScrollPositionMovesThePageAndPrintingDoesNot) {
    Page page(MakeFivePointDoc());
    page.view->OnPrepareDC(page.surface, false);
    EXPECT_EQ(page.host.scrollWidth, 1000); // no scroll sizes yet
    page.host.scroll = {0, 100};
    page.Draw();
    EXPECT_EQ(page.surface.FindText("Noise Power Ratio")->deviceFrom.y, 2 * h - 100);
    page.Draw(true);
    EXPECT_EQ(page.surface.FindText("Noise Power Ratio")->deviceFrom.y, 2 * h);
}

TEST(ReportView, CopyDrawsWithoutTitleBlockIntoTheBitmapSize) {
    Page page(MakeFivePointDoc());
    page.host.client = {0, 0, 900, 600};
    page.Draw(); // graph lines 21
    EXPECT_EQ(page.view->GetCopyBitmapSize(page.surface), (SurfaceSize{120 * c, (21 + 12) * h}));
    page.surface.Clear();
    page.view->DrawCopy(page.surface);
    EXPECT_FALSE(page.view->m_bCopyRender);
    EXPECT_EQ(page.view->m_nGraphLines, 30); // 600 / 15 - 10
    EXPECT_EQ(page.surface.FindText("Noise Power Ratio"), nullptr);
    EXPECT_EQ(page.surface.FindText(" Date saved :")->from.y, 30 * h);
}

TEST(ReportView, PrintedPageHasTheScreenPageProportions) {
    // The same page at 96 and at 1200 dpi: every position scales with the fonts.
    Page screen(MakeFivePointDoc());
    screen.view->OnBeginPrinting();
    screen.Draw(true);
    Page printer(MakeFivePointDoc(), 1200, 13428);
    printer.view->OnBeginPrinting();
    printer.Draw(true);
    const double scale =
        static_cast<double>(printer.view->m_nPageRight) / screen.view->m_nPageRight;
    EXPECT_NEAR(scale, 12.33, 0.01); // 74 / 6 across, 186 / 15 = 12.4 down
    for (const char* text :
         {"Noise Power Ratio", "DUT Serial# :", "  Required Range :", "PASS", "Run1.txt", "-30"}) {
        const RecordedPrimitive* a = screen.surface.FindText(text);
        const RecordedPrimitive* b = printer.surface.FindText(text);
        ASSERT_TRUE(a && b) << text;
        EXPECT_NEAR(b->deviceFrom.x / scale, a->deviceFrom.x, 0.02 * a->deviceFrom.x + 2) << text;
        EXPECT_NEAR(b->deviceFrom.y / scale, a->deviceFrom.y, 0.02 * a->deviceFrom.y + 2) << text;
    }
}

} // namespace

namespace {

// The page of every case of the verdict table: its verdict's line, and for part of a sweep
// neither PASS nor FAIL anywhere on it.
TEST(ReportView, ThePageSaysTheVerdictOfEveryCase) {
    for (const VerdictCase& k : VerdictCases()) {
        SCOPED_TRACE(k.name);
        auto doc = std::make_unique<CVorlaneDoc>(Profile());
        ASSERT_TRUE(LoadVerdictCase(k, *doc));
        Page page(std::move(doc));
        page.Draw();
        EXPECT_NE(page.surface.FindText(k.sentence), nullptr);
        const RecordedPrimitive* word = page.surface.FindText(k.verdict);
        ASSERT_NE(word, nullptr); // beside the required range, in the title font
        EXPECT_EQ(word->font.height, -21);
        if (std::string(k.verdict) == "INCOMPLETE") {
            for (const auto& p : page.surface.OfKind(Kind::Text)) {
                EXPECT_EQ(p.text.find("PASS"), std::string::npos) << p.text;
                EXPECT_EQ(p.text.find("FAIL"), std::string::npos) << p.text;
            }
        }
    }
}

// An end of the passing range beyond the measured inputs is marked beside its value, in the
// notes and at its line on the graph; a passing run that ends at a dip says where the NPR is
// above the limit again.
TEST(ReportView, ExtrapolatedEndsAndTheDipAreSaid) {
    auto doc = MakeFivePointDoc(40, 8);
    // Points 0 and 1 pass: the lower end lies below the first measured input.
    doc->ClearPoints();
    for (auto [in, npr] : {std::pair{-40.0f, 45.0f},
                           {-35.0f, 50.0f},
                           {-30.0f, 55.0f},
                           {-25.0f, 38.0f},
                           {-20.0f, 44.0f},
                           {-15.0f, 46.0f},
                           {-10.0f, 30.0f}})
        doc->AddMeasurement(in, in + 15, in + 15 - npr, npr);
    doc->m_fGraphXMin = -50;
    doc->m_fGraphXMax = 0;
    doc->Analyse();
    Page page(std::move(doc));
    page.Draw();
    const RecordingSurface& s = page.surface;
    EXPECT_NE(s.FindText("dBm (extrapolated)"), nullptr);
    EXPECT_NE(s.FindText("Min Passing \u221245.0 dBm is extrapolated beyond the measured inputs."),
              nullptr);
    EXPECT_NE(s.FindText("extrapolated"), nullptr); // at the line on the graph
    // The explanation, over the lines it needs at the page's left.
    std::string notes;
    for (const auto& p : s.OfKind(Kind::Text))
        if (p.from.x == L && p.font.charset == TextCharset::Utf8)
            notes += p.text + " ";
    EXPECT_NE(notes.find("The passing range ends at the first point below 40.0 dB, \u221225.0 "
                         "dBm; NPR is above the limit again from \u221220.0 to \u221215.0 dBm."),
              std::string::npos)
        << notes;
}

// Axis limits of no width or reversed, read from a file: the graph spans the data and says
// why.
TEST(ReportView, AnAxisOfNoWidthFromAFileIsDrawnOverTheData) {
    auto doc = MakeFivePointDoc();
    doc->m_fGraphXMin = doc->m_fGraphXMax = -30;
    doc->m_fGraphYMin = 60;
    doc->m_fGraphYMax = 0;
    Page page(std::move(doc));
    page.Draw();
    const CGraph& graph = *page.view->GetGraph();
    EXPECT_LE(graph.GetXAxis()->m_dMin, -40.0);
    EXPECT_GE(graph.GetXAxis()->m_dMax, -20.0);
    EXPECT_LT(graph.GetYAxis()->m_dMin, graph.GetYAxis()->m_dMax);
    EXPECT_EQ(graph.GetNotice(), "X axis of the file (-30.0 to -30.0) unusable; Y axis of the "
                                 "file (60.0 to 0.0) unusable: drawn over the data's span");
    EXPECT_NE(page.surface.FindText(graph.GetNotice()), nullptr);
}

} // namespace
