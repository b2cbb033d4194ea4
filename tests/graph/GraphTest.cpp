#include "graph/Graph.h"

#include "testdoubles/RecordingSurface.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Kind = RecordedPrimitive::Kind;

// The graph fills a 660 x 450 area at 96 dpi. Its measures (12-point bold): h = 17, c = 8, so
// usable 652 x 433, plot bottom 399, plot height 365, plot left 64, plot width 524 without a
// legend.
constexpr int kWidth = 660, kHeight = 450;

RecordingSurface& Prepare(RecordingSurface& s) {
    s.SetMapMode(MapMode::Anisotropic);
    s.SetWindowExt({kWidth, kHeight});
    s.SetViewportExt({kWidth, kHeight});
    return s;
}

std::unique_ptr<CGraph> MakeGraph(double xMin, double xMax, double xStep, double yMin, double yMax,
                                  double yStep, bool grid = true) {
    auto g = std::make_unique<CGraph>("", grid);
    g->SetXAxis(std::make_unique<CGraphAxis>(xMin, xMax, xStep, "X"));
    g->SetYAxis(std::make_unique<CGraphAxis>(yMin, yMax, yStep, "Y"));
    return g;
}

std::unique_ptr<CGraphSeries> Series(std::initializer_list<std::pair<double, double>> points,
                                     const std::string& name = "") {
    auto s = std::make_unique<CGraphSeries>(name);
    for (auto [x, y] : points)
        s->AddPoint(x, y);
    return s;
}

std::vector<RecordedPrimitive> LinesWithPen(const RecordingSurface& s, const PenSpec& pen) {
    std::vector<RecordedPrimitive> out;
    for (const auto& p : s.OfKind(Kind::Line))
        if (p.pen == pen)
            out.push_back(p);
    return out;
}

TEST(GraphAxis, TicksOnRoundValuesEachLabelNamingItsTick) {
    struct Case {
        double min, max, step;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {-50,
         10,
         5,
         {"-50", "-45", "-40", "-35", "-30", "-25", "-20", "-15", "-10", "-5", "0", "5", "10"}},
        {0, 2, 0.5, {"0.0", "0.5", "1.0", "1.5", "2.0"}},
        // Ticks on the round values of the step inside the limits, whatever the limits.
        {-0.5, 2, 1, {"0", "1", "2"}},
        {-17.55, -16.95, 0.1, {"-17.5", "-17.4", "-17.3", "-17.2", "-17.1", "-17.0"}},
        {-76.9, -16.9001, 10, {"-70", "-60", "-50", "-40", "-30", "-20"}},
        {8.75, 58.75, 10, {"10", "20", "30", "40", "50"}},
        {0.25, 0.45, 0.05, {"0.25", "0.30", "0.35", "0.40", "0.45"}}, // decimals as needed
        {0, 11, 2, {"0", "2", "4", "6", "8", "10"}}, // the last tick lies below the maximum
        // 0.3 / 0.1 is a hair under 3 in double: the last tick still counts.
        {0, 0.3, 0.1, {"0.0", "0.1", "0.2", "0.3"}},
        // Limits converted in single precision, a hair beside a multiple of the step: the
        // ticks at those multiples are kept.
        {-70.0001f, -9.9999f, 10, {"-70", "-60", "-50", "-40", "-30", "-20", "-10"}},
        {10, -10, 5, {}}, // maximum below minimum: no ticks
        {0, 10, 0, {}},   // a zero step draws no ticks
    };
    for (const Case& c : cases) {
        CGraphAxis axis(c.min, c.max, c.step, "");
        EXPECT_EQ(AxisTickLabels(axis), c.labels) << c.min << " " << c.max << " " << c.step;
        EXPECT_EQ(AxisTickCount(axis), static_cast<int>(c.labels.size()) - 1);
    }
}

TEST(Graph, LayoutMappingTruncationAndClamping) {
    RecordingSurface s;
    auto g = MakeGraph(-40, 10, 5, 0, 60, 10);
    g->Draw(Prepare(s));
    EXPECT_EQ(g->GetPlotRect(), (SurfaceRect{64, 34, 588, 399}));
    EXPECT_EQ(g->ToDeviceX(-35), 116);                   // 5/50 * 524 + 64 = 116.4
    EXPECT_EQ(g->ToDeviceY(10), 338);                    // 399 - 10/60 * 365 = 338.17
    EXPECT_EQ(g->ToDeviceX(-40 - 64.5 * 50 / 524.0), 0); // -0.5 truncates toward zero
    EXPECT_EQ(g->ClampX(10), 64);
    EXPECT_EQ(g->ClampX(600), 588);
    EXPECT_EQ(g->ClampY(500), 399);
    EXPECT_EQ(g->ClampY(-3), 34);
    EXPECT_EQ(g->ClampY(200), 200);

    // Mirrored axis: maximum below minimum maps the other way round and draws no ticks.
    RecordingSurface m;
    auto mirrored = MakeGraph(10, -40, 5, 0, 60, 10);
    mirrored->Draw(Prepare(m));
    EXPECT_EQ(mirrored->ToDeviceX(10), 64);
    EXPECT_EQ(mirrored->ToDeviceX(-40), 588);
    for (const auto& t : m.OfKind(Kind::Text))
        EXPECT_NE(t.text, "-40");
}

TEST(Graph, TicksLabelsTitlesAndGridArePlacedFromTheMetrics) {
    RecordingSurface s;
    auto g = MakeGraph(-40, 10, 5, 0, 60, 10);
    g->Draw(Prepare(s));

    const RecordedPrimitive* y10 = s.FindText("10");
    ASSERT_NE(y10, nullptr);                       // the vertical axis is labelled first
    EXPECT_EQ(y10->from, (SurfacePoint{56, 330})); // (plot left - c, y - h/2)
    EXPECT_EQ(y10->align, TextAlign::Right);
    EXPECT_EQ(y10->font.height, -13);
    const RecordedPrimitive* xm35 = s.FindText("-35");
    ASSERT_NE(xm35, nullptr);
    EXPECT_EQ(xm35->from, (SurfacePoint{116, 407})); // (x, plot bottom + h/2)
    EXPECT_EQ(xm35->align, TextAlign::Center);

    const RecordedPrimitive* yTitle = s.FindText("Y");
    ASSERT_NE(yTitle, nullptr);
    EXPECT_EQ(yTitle->from, (SurfacePoint{8, 217})); // (c, plot bottom - plot height / 2)
    EXPECT_EQ(yTitle->font, (FontSpec{"Arial", 17, kFontWeightBold, 900}));
    const RecordedPrimitive* xTitle = s.FindText("X");
    ASSERT_NE(xTitle, nullptr);
    EXPECT_EQ(xTitle->from, (SurfacePoint{326, 424})); // (left + width/2, bottom + h + h/2)

    const PenSpec grid{PenStyle::Dot, 1, {170, 170, 170}};
    auto gridLines = LinesWithPen(s, grid);
    ASSERT_EQ(gridLines.size(), 7u + 11u);
    EXPECT_EQ(gridLines[1].from, (SurfacePoint{68, 338})); // after the tick mark (left + c/2)
    EXPECT_EQ(gridLines[1].to, (SurfacePoint{588, 338}));
    EXPECT_EQ(gridLines[8].to, (SurfacePoint{116, 34}));
    // The closed frame (4 lines) and the tick marks: the surface's own pen, at least 0.2 mm
    // wide, which at 96 dpi is one unit, as wide as the frame.
    EXPECT_EQ(LinesWithPen(s, PenSpec{PenStyle::Solid, 1, {0, 0, 0}}).size(), 4u + 18u);
    EXPECT_TRUE(LinesWithPen(s, PenSpec{}).empty()) << "no hairlines";
}

TEST(Graph, WithoutGridOnlyTheLeftAndBottomAxisLines) {
    RecordingSurface s;
    auto g = MakeGraph(-40, 10, 5, 0, 60, 10, false);
    g->Draw(Prepare(s));
    EXPECT_TRUE(LinesWithPen(s, PenSpec{PenStyle::Dot, 1, {170, 170, 170}}).empty());
    auto lines = LinesWithPen(s, PenSpec{PenStyle::Solid, 1, {0, 0, 0}});
    ASSERT_EQ(lines.size(), 18u + 2u); // the tick marks, then the frame
    EXPECT_EQ(lines[18].from, (SurfacePoint{64, 34}));
    EXPECT_EQ(lines[19].to, (SurfacePoint{588, 399}));
}

TEST(Graph, PointsOutsideThePlotGetNoMarkerAndNoLineEndingAtThem) {
    RecordingSurface s;
    auto g = MakeGraph(0, 10, 1, 0, 10, 1);
    // outside, outside, inside (first marker, no line into it), outside, inside (joined to the
    // outside point before it), inside.
    g->AddSeries(Series({{-5, 5}, {-2, 5}, {2, 5}, {20, 5}, {4, 5}, {6, 5}}));
    g->Draw(Prepare(s));

    auto markers = s.OfKind(Kind::Ellipse);
    ASSERT_EQ(markers.size(), 3u);
    const int y = g->ToDeviceY(5), r = 8 / 3;
    EXPECT_EQ(markers[0].box,
              (SurfaceRect{g->ToDeviceX(2) - r, y - r, g->ToDeviceX(2) + r, y + r}));
    EXPECT_EQ(markers[0].brush.color, CGraph::GetColor(0));
    EXPECT_TRUE(markers[0].clipped);
    EXPECT_EQ(markers[0].clip, g->GetPlotRect());

    auto lines = LinesWithPen(s, PenSpec{PenStyle::Solid, 1, CGraph::GetColor(0)});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].from, (SurfacePoint{g->ToDeviceX(20), y})); // cut by the clip at the edge
    EXPECT_EQ(lines[0].to, (SurfacePoint{g->ToDeviceX(4), y}));
    EXPECT_EQ(lines[1].to, (SurfacePoint{g->ToDeviceX(6), y}));
    EXPECT_TRUE(lines[0].clipped);
}

TEST(Graph, ReferenceLinesAreClampedAndThoseOffTheAxesShownByAnArrow) {
    RecordingSurface s;
    auto g = MakeGraph(-40, 10, 5, 0, 60, 10);
    g->AddLine(-40, 70, 10, 70);       // a level above the range
    g->AddLine(-32000, 0, -32000, 60); // an input far left
    g->AddLine(-20, -100, -20, 100);
    g->Draw(Prepare(s));
    auto lines = LinesWithPen(s, PenSpec{PenStyle::Solid, 1, {0, 0, 255}});
    // The line inside the range has its ends clamped; the segment itself is not clipped.
    auto inside = std::find_if(lines.begin(), lines.end(), [&](const RecordedPrimitive& p) {
        return p.from == SurfacePoint{g->ToDeviceX(-20), 399};
    });
    ASSERT_NE(inside, lines.end());
    EXPECT_EQ(inside->to, (SurfacePoint{g->ToDeviceX(-20), 34}));
    EXPECT_FALSE(inside->clipped);
    // The two outside lie nowhere along the frame, where they would read as 60 and -40: short
    // arrows with their heads on the frame, labelled with their values.
    for (const auto& p : lines) {
        if (&p == &*inside)
            continue;
        const bool alongTop = p.from.y == 34 && p.to.y == 34;
        const bool alongLeft = p.from.x == 64 && p.to.x == 64;
        EXPECT_FALSE(alongTop || alongLeft) << p.from.x << "," << p.from.y;
        EXPECT_LE(std::abs(p.to.x - p.from.x) + std::abs(p.to.y - p.from.y), 2 * 8 + 1);
    }
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const RecordedPrimitive& p) {
        return p.to == SurfacePoint{80, 34}; // up to the top frame, 2c in from the left
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const RecordedPrimitive& p) {
        return p.to.x == 64 && p.from.x > 64; // left, onto the left frame
    }));
    EXPECT_NE(s.FindText("70.0"), nullptr);
    EXPECT_NE(s.FindText("-32000.0"), nullptr);
}

TEST(Graph, LegendGeometryAndTheNarrowerPlot) {
    RecordingSurface s;
    auto g = MakeGraph(-40, 10, 5, 0, 60, 10);
    g->AddSeries(Series({{-30, 20}}, "Main"));
    g->AddSeries(Series({{-20, 30}}, "Overlay one")); // longest name: 11 characters
    g->Draw(Prepare(s));
    // Legend font 10-point bold: hl = 15, cl = 6; width (11 + 5) * 6 = 96.
    EXPECT_EQ(g->GetLegendWidth(), 96);
    EXPECT_EQ(g->GetPlotRect().Width(), 652 - 96 - 64);
    auto boxes = s.OfKind(Kind::Rectangle);
    // The second series' markers are squares, inside the plot's clip.
    std::erase_if(boxes, [](const RecordedPrimitive& p) { return p.clipped; });
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].box, (SurfaceRect{552, 186, 648, 246})); // top 433/2 - 60/2
    EXPECT_EQ(boxes[2].box, (SurfaceRect{627, 219, 645, 234}));
    EXPECT_EQ(boxes[2].brush.color, CGraph::GetColor(1));
    EXPECT_EQ(s.FindText("Legend")->from, (SurfacePoint{600, 189}));
    EXPECT_EQ(s.FindText("Overlay one")->from, (SurfacePoint{555, 219}));

    // Without names there is no legend and the plot is usable width - 16c wide.
    RecordingSurface plain;
    auto unnamed = MakeGraph(-40, 10, 5, 0, 60, 10);
    unnamed->AddSeries(Series({{-30, 20}}));
    unnamed->Draw(Prepare(plain));
    EXPECT_EQ(unnamed->GetLegendWidth(), 0);
    EXPECT_EQ(unnamed->GetPlotRect().Width(), 524);
    EXPECT_EQ(plain.FindText("Legend"), nullptr);
}

TEST(Graph, AnAxisWithoutSpanDrawsItsAxisAndNoSeries) {
    RecordingSurface s;
    auto g = MakeGraph(5, 5, 1, 0, 60, 10);
    g->AddSeries(Series({{5, 20}, {5, 30}}));
    g->AddLine(5, 0, 5, 60);
    g->Draw(Prepare(s));
    EXPECT_TRUE(s.OfKind(Kind::Ellipse).empty());
    EXPECT_TRUE(LinesWithPen(s, PenSpec{PenStyle::Solid, 1, {0, 0, 255}}).empty());
    ASSERT_NE(s.FindText("5"), nullptr);
    EXPECT_EQ(s.FindText("5")->from.x, 64);
}

TEST(Graph, WithoutBothAxesOnlyTheTitleIsDrawn) {
    RecordingSurface s;
    CGraph g("Title", true);
    g.SetXAxis(std::make_unique<CGraphAxis>(0, 10, 1, "X"));
    g.AddSeries(Series({{1, 1}}));
    g.Draw(Prepare(s));
    EXPECT_EQ(s.Texts(), std::vector<std::string>{"Title"});
    EXPECT_EQ(s.FindText("Title")->from, (SurfacePoint{326, 8}));
    EXPECT_EQ(s.FindText("Title")->font.height, -21);
    EXPECT_TRUE(s.OfKind(Kind::Line).empty());
}

TEST(Graph, SeriesAndLineTablesHoldTwentyEach) {
    CGraph g("", true);
    for (int i = 0; i < CGraph::kMaxSeries; ++i)
        EXPECT_TRUE(g.AddSeries(Series({})));
    auto extra = Series({{1, 2}});
    EXPECT_FALSE(g.AddSeries(std::move(extra)));
    ASSERT_NE(extra, nullptr); // not taken over
    EXPECT_EQ(g.GetSeriesCount(), 20);
    for (int i = 0; i < 25; ++i)
        g.AddLine(0, i, 1, i);
    EXPECT_EQ(g.GetLineCount(), 20);
}

// The first overlay is brown, not the reference lines' blue.
TEST(Graph, PaletteAndItsReuseBeyondTheTenthSeries) {
    const Rgb expected[] = {{45, 145, 45},   {153, 76, 0},   {255, 0, 0},   {138, 0, 28},
                            {255, 153, 51},  {255, 51, 153}, {0, 255, 255}, {105, 210, 105},
                            {120, 120, 255}, {223, 70, 254}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(CGraph::GetColor(i), expected[i]) << i;
        EXPECT_EQ(CGraph::GetColor(i + 10), expected[i]) << i + 10;
    }
}

TEST(GraphSeries, StorageDoublesFromSixteenPoints) {
    CGraphSeries s("a");
    EXPECT_EQ(s.GetCapacity(), 16);
    for (int i = 0; i < 16; ++i)
        s.AddPoint(i, -i);
    EXPECT_EQ(s.GetCapacity(), 16);
    s.AddPoint(16, -16);
    EXPECT_EQ(s.GetCapacity(), 32);
    EXPECT_EQ(s.GetCount(), 17);
    double x = 0, y = 0;
    s.GetPoint(3, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -3);
}

} // namespace
