/*
 * Turns the statistics of a lot into a printed report and draws it page by page on a DrawSurface.
 * LotReportBlocks makes a list of tables and figures from a LotStats; Layout measures them in the
 * surface's fonts and places them on pages, splitting tables between rows; DrawPage draws the
 * title block, the blocks placed on that page and the footer. Positions are multiples of the body
 * font's character width c and line height h, so the report scales with the device. Layout has to
 * come before drawing, and both must use the same heights and wrapping widths, or rows would
 * overlap.
 */
#include "LotReportPages.h"

#include "LotText.h"
#include "graph/ReportLayout.h"
#include "platform/Encoding.h"
#include "platform/Text.h"
#include "store/StoreText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{120, 120, 120};
constexpr Rgb kRuleGrey{200, 200, 200};
constexpr Rgb kGridGrey{221, 221, 221};
constexpr Rgb kBarBlue{74, 126, 187};
constexpr Rgb kBarRed{217, 83, 79};
constexpr Rgb kBarGreen{92, 184, 92};
constexpr Rgb kLimitRed{204, 0, 0};
constexpr Rgb kBandFill{210, 223, 238}; // the bar blue at a quarter on white
constexpr Rgb kBandEdge{143, 176, 217};
constexpr Rgb kMedianBlue{31, 78, 140};

// A picture is this many text lines high, its axes and their titles included.
constexpr int kFigureLines = 17;
// A file name in the failed tests' table wraps onto at most this many lines; of a longer one
// the end is shown, which names the file.
constexpr int kMaxFileLines = 5;

// The alignment decides whether x is the left edge, the centre or the right edge of the text. The
// previous one is put back, so no caller has to know what was set before.
void TextAt(DrawSurface& surface, TextAlign align, int x, int y, const std::string& text) {
    const TextAlign previous = surface.SetTextAlign(align);
    surface.TextOut(x, y, text);
    surface.SetTextAlign(previous);
}

// Callers pass width 0 for a thin line and leave the least usable width to AtLeastMinWidth.
void LineAt(DrawSurface& surface, const PenSpec& pen, int x1, int y1, int x2, int y2) {
    const PenSpec previous = surface.SelectPen(AtLeastMinWidth(surface, pen));
    surface.MoveTo(x1, y1);
    surface.LineTo(x2, y2);
    surface.SelectPen(previous);
}

void FilledBox(DrawSurface& surface, Rgb fill, int left, int top, int right, int bottom) {
    // A box without width or height is dropped. Callers lean on this: a day with a yield of 0 %
    // draws no bar at all.
    if (right <= left || bottom <= top)
        return;
    // The outline takes the fill colour too, otherwise the box would be edged in whatever pen was
    // selected.
    const PenSpec pen = surface.SelectPen(PenSpec{PenStyle::Solid, 0, fill});
    const BrushSpec brush = surface.SelectBrush(BrushSpec{fill});
    surface.Rectangle(left, top, right, bottom);
    surface.SelectBrush(brush);
    surface.SelectPen(pen);
}

// A picture's plot: data ranges mapped onto a rectangle of the page.
struct Plot {
    SurfaceRect box;
    // Neither range may be empty, because X and Y divide by its length. The functions that build a
    // plot widen their ranges where needed.
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    // With a box starting at 100 and 400 wide, and data from 0 to 10, the value 2.5 lands at 200.
    // Nothing is clipped: a value outside the range lands outside the box.
    int X(double v) const {
        return box.left + static_cast<int>(std::lround((v - x0) / (x1 - x0) * box.Width()));
    }
    // Page coordinates grow downwards, so the distance is taken off the bottom: with the bottom at
    // 500, a height of 300 and data from 0 to 100, the value 75 lands at 275.
    int Y(double v) const {
        return box.bottom - static_cast<int>(std::lround((v - y0) / (y1 - y0) * box.Height()));
    }
};

// The plot inside a picture's area: room on the left for the tick labels and the axis title
// read upwards, below for the tick labels and the axis title.
SurfaceRect PlotBox(const SurfaceRect& area, int c, int h) {
    // DrawFrame and DrawXTicks place their labels by these margins, so they must change together.
    // Of a picture 17 lines high, about 13.5 remain for the plot.
    return {area.left + 10 * c, area.top + h / 2, area.right - 2 * c, area.bottom - 3 * h};
}

// The frame, the grid at the y ticks with their labels, the axis titles. `yUnit` follows each
// y label ("%"). The x ticks are the caller's.
void DrawFrame(DrawSurface& surface, const Plot& plot, double yStep, const std::string& yUnit,
               const std::string& xTitle, const std::string& yTitle, const FontSpec& small, int c,
               int h) {
    const FontSpec font = surface.SelectFont(small);
    const int sh = surface.GetTextMetrics().height;
    // Adding the step again and again gathers rounding errors, and 0.1 added three times already
    // exceeds 0.3. The slack of a thousandth of a step keeps the last grid line from being lost.
    for (double v = plot.y0; v <= plot.y1 + yStep / 1000; v += yStep) {
        const int y = plot.Y(v);
        LineAt(surface, PenSpec{PenStyle::Solid, 0, kGridGrey}, plot.box.left, y, plot.box.right,
               y);
        // The same errors can leave a tiny remainder where 0 is meant: from -0.3 in steps of 0.1
        // the sum reaches about 2.8e-17, which "%g" would print in full.
        TextAt(surface, TextAlign::Right, plot.box.left - c / 2, y - sh / 2,
               Format("%g", std::abs(v) < yStep / 1000 ? 0.0 : v) + yUnit);
    }
    // The y title is written with the small font turned by 900 tenths of a degree, so that it
    // reads upwards; the upright font is selected again straight after for the x title.
    surface.SelectFont(FontSpec{small.face, small.height, kFontWeightNormal, 900});
    TextAt(surface, TextAlign::Center, plot.box.left - 9 * c, (plot.box.top + plot.box.bottom) / 2,
           yTitle);
    surface.SelectFont(small);
    TextAt(surface, TextAlign::Center, (plot.box.left + plot.box.right) / 2,
           plot.box.bottom + h + h / 3, xTitle);
    surface.SelectFont(font);
    // Four lines and not a Rectangle, which would fill the plot with the selected brush and cover
    // the grid. Drawn after the grid, the frame also covers the grid lines that fall on its edges.
    const PenSpec frame{PenStyle::Solid, 0, kGrey};
    LineAt(surface, frame, plot.box.left, plot.box.top, plot.box.right, plot.box.top);
    LineAt(surface, frame, plot.box.right, plot.box.top, plot.box.right, plot.box.bottom);
    LineAt(surface, frame, plot.box.right, plot.box.bottom, plot.box.left, plot.box.bottom);
    LineAt(surface, frame, plot.box.left, plot.box.bottom, plot.box.left, plot.box.top);
}

// Tick marks and labels on the x axis from x0 to x1 in steps of `step`.
void DrawXTicks(DrawSurface& surface, const Plot& plot, double step, const FontSpec& small, int h) {
    const FontSpec font = surface.SelectFont(small);
    // Same slack and same treatment of zero as for the grid lines in DrawFrame.
    for (double v = plot.x0; v <= plot.x1 + step / 1000; v += step) {
        const int x = plot.X(v);
        LineAt(surface, PenSpec{PenStyle::Solid, 0, kGrey}, x, plot.box.bottom, x,
               plot.box.bottom + h / 4);
        TextAt(surface, TextAlign::Center, x, plot.box.bottom + h / 3,
               Format("%g", std::abs(v) < step / 1000 ? 0.0 : v));
    }
    surface.SelectFont(font);
}

// A text of its own colour in the selected font, on the page's white.
void ColoredText(DrawSurface& surface, Rgb color, TextAlign align, int x, int y,
                 const std::string& text) {
    // The rest of the page counts on the black that DrawPage sets once, so the colour has to be
    // put back.
    const Rgb previous = surface.SetTextColor(color);
    TextAt(surface, align, x, y, text);
    surface.SetTextColor(previous);
}

// Stands in for a picture without data. The text is centred in the whole area, and the space
// reserved by Layout stays the same.
void NoData(DrawSurface& surface, const SurfaceRect& area, const FontSpec& body,
            const std::string& text) {
    const FontSpec font = surface.SelectFont(body);
    TextAt(surface, TextAlign::Center, (area.left + area.right) / 2,
           (area.top + area.bottom) / 2 - surface.GetTextMetrics().height / 2, text);
    surface.SelectFont(font);
}

// The value of a band's edge at input x, interpolated between the inputs around it.
double BandAt(const std::vector<CurveBand>& bands, double x, double CurveBand::*edge) {
    // The search needs the bands in rising order of input, and there must be at least one. It
    // finds the first band whose input is not below x.
    auto after = std::lower_bound(bands.begin(), bands.end(), x,
                                  [](const CurveBand& b, double v) { return b.input < v; });
    // Outside the measured inputs the edge is held at the first or last value, not extended.
    if (after == bands.begin())
        return bands.front().*edge;
    if (after == bands.end())
        return bands.back().*edge;
    const CurveBand& a = *(after - 1);
    const CurveBand& b = *after;
    // Example: with 40 at input -20 and 44 at input -18, x = -19.5 gives t = 0.25 and so 41.
    const double t = b.input > a.input ? (x - a.input) / (b.input - a.input) : 0;
    return a.*edge + t * (b.*edge - a.*edge);
}

// The member pointer picks which curve of the bands is drawn. The list must not be empty, since
// the first band gives the starting point; the loop then visits that point once more, which adds
// nothing visible.
void Polyline(DrawSurface& surface, const Plot& plot, const std::vector<CurveBand>& bands,
              double CurveBand::*edge, const PenSpec& pen) {
    const PenSpec previous = surface.SelectPen(AtLeastMinWidth(surface, pen));
    surface.MoveTo(plot.X(bands.front().input), plot.Y(bands.front().*edge));
    for (const CurveBand& b : bands)
        surface.LineTo(plot.X(b.input), plot.Y(b.*edge));
    surface.SelectPen(previous);
}

// The text of a wrapping column (a file's path) in lines of at most `width`, each broken after
// a "/" where the line has one in its second half: at most kMaxFileLines, the first of them
// beginning with "..." where the start of the path is left out.
std::vector<std::string> WrapKeepingEnd(const DrawSurface& surface, const std::string& text,
                                        int width) {
    // An empty text gives no lines at all, which MeasureTable counts as one.
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty()) {
        if (surface.GetTextWidth(rest) <= width) {
            lines.push_back(rest);
            break;
        }
        // The longest start that fits (at least one character), not inside a UTF-8 sequence.
        std::size_t lo = 1, hi = rest.size();
        // Binary search over the length in bytes. The middle is rounded up because with lo and hi
        // next to each other a middle rounded down would equal lo and the loop would not end.
        // Starting at 1 makes every pass take something off the text, even when the column is
        // narrower than one character.
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (surface.GetTextWidth(rest.substr(0, mid)) <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back until the next
        // line begins with the first byte of one.
        while (lo > 1 && (static_cast<unsigned char>(rest[lo]) & 0xC0) == 0x80)
            --lo;
        // With 20 bytes fitting, a slash at index 12 shortens the line to 13 bytes. A slash at
        // index 5 is ignored, as breaking there would leave most of the line empty and use up more
        // lines.
        const std::size_t slash = rest.rfind('/', lo - 1);
        if (slash != std::string::npos && slash + 1 > lo / 2 && slash + 1 < lo)
            lo = slash + 1;
        lines.push_back(rest.substr(0, lo));
        rest.erase(0, lo);
    }
    if (lines.size() > static_cast<std::size_t>(kMaxFileLines)) {
        // Of eight lines the first three go and the fourth, now the first, gets the dots.
        lines.erase(lines.begin(), lines.end() - kMaxFileLines);
        lines.front() = "..." + lines.front();
    }
    return lines;
}

} // namespace

// Works on the figures alone and needs no surface. The order in which blocks are added is their
// order in the report.
std::vector<LotReportPages::Block> LotReportBlocks(const LotStats& s) {
    using Block = LotReportPages::Block;
    std::vector<Block> blocks;

    // A block's values are its heading, whether it is a figure, which picture, its columns and its
    // rows; a column's are its title, right alignment and wrapping. This table sets two lists side
    // by side, tests and units on the left and failure causes on the right.
    Block summary{"Summary",
                  false,
                  {},
                  {{"Tests and units"}, {"", true}, {"Failure cause"}, {"tests", true}},
                  {}};
    const std::string units[7][2] = {
        {"Tests", std::to_string(s.tests)},
        {"PASS", std::to_string(s.pass)},
        {"FAIL", std::to_string(s.fail)},
        {"INCOMPLETE", std::to_string(s.incomplete)},
        {"Units", std::to_string(s.units)},
        {"First-pass yield",
         LotPercent(s.firstPassYield) + Format(" (%d units)", s.unitsFirstPass)},
        {"Final yield", LotPercent(s.finalYield) + Format(" (%d units)", s.unitsFinalPass)}};
    for (int i = 0; i < 7; ++i) {
        std::vector<std::string> row{units[i][0], units[i][1], "", ""};
        // The left list has seven rows and the right one five, so the last two rows keep empty
        // cells on the right. kLotCauseOrder must have at least five entries.
        if (i < 5) {
            row[2] = LotCauseText(kLotCauseOrder[i]);
            // A cause that no test had is absent from the map, where at() would throw, so it is
            // looked for first and shown as 0.
            row[3] = std::to_string(
                s.causes.count(kLotCauseOrder[i]) != 0 ? s.causes.at(kLotCauseOrder[i]) : 0);
        }
        summary.rows.push_back(row);
    }
    blocks.push_back(summary);

    Block dr{"Dynamic range of each unit's first test, dB",
             false,
             {},
             {{"n", true}, {"never reached", true}},
             {}};
    // The table's single row starts with the two counts. The loop below adds a column and its cell
    // together, which keeps titles and figures in step.
    dr.rows.push_back({std::to_string(s.drCount), std::to_string(s.neverReached)});
    const std::pair<const char*, std::optional<double>> figures[] = {
        {"mean", s.drMean}, {"sd", s.drSd},   {"min", s.drMin},
        {"p5", s.drP5},     {"p25", s.drP25}, {"median", s.drMedian},
        {"p75", s.drP75},   {"p95", s.drP95}, {"max", s.drMax}};
    for (const auto& [name, value] : figures) {
        dr.columns.push_back({name, true});
        dr.rows.back().push_back(LotNumber(value));
    }
    blocks.push_back(dr);
    // Without a heading the block follows the table above after half a line and reads as its
    // second row of figures.
    blocks.push_back(
        Block{"",
              false,
              {},
              {{"required range", true},
               {"margin (mean less required)", true},
               {"capability (margin / 3 sd)", true}},
              {{LotNumber(s.requiredRange), LotNumber(s.margin), LotNumber(s.capability)}}});

    // Without groups this table is left out, while the other tables are printed with "none" when
    // they are empty.
    if (!s.groups.empty()) {
        Block split{"Per model and required range",
                    false,
                    {},
                    {{"model"},
                     {"required", true},
                     {"tests", true},
                     {"units", true},
                     {"first pass", true},
                     {"n", true},
                     {"mean", true},
                     {"margin", true},
                     {"capability", true},
                     {"never reached", true}},
                    {}};
        for (const LotGroup& g : s.groups) {
            split.rows.push_back({Printable(ToFileText(g.model)), LotNumber(g.requiredRange),
                                  std::to_string(g.tests), std::to_string(g.units),
                                  LotPercent(g.firstPassYield), std::to_string(g.drCount),
                                  LotNumber(g.drMean), LotNumber(g.margin), LotNumber(g.capability),
                                  std::to_string(g.neverReached)});
        }
        blocks.push_back(split);
    }

    // A figure block carries no data, just which picture to draw; DrawFigure takes the numbers
    // from the statistics and the bands.
    blocks.push_back(Block{"Dynamic range", true, LotReportPages::Figure::Histogram, {}, {}});
    blocks.push_back(
        Block{"First-pass yield per day", true, LotReportPages::Figure::YieldPerDay, {}, {}});
    blocks.push_back(Block{"NPR of the lot", true, LotReportPages::Figure::NprBand, {}, {}});

    // The three group tables differ only in heading and first column. An empty group is added all
    // the same, so a reader sees that there was nothing to list.
    auto groups = [&blocks](const char* heading, const char* key,
                            const std::vector<GroupYield>& g) {
        Block b{heading, false, {}, {{key}, {"tests", true}, {"pass", true}, {"yield", true}}, {}};
        for (const GroupYield& y : g) {
            b.rows.push_back({Printable(ToFileText(y.key)), std::to_string(y.tests),
                              std::to_string(y.pass), LotPercent(y.Yield())});
        }
        blocks.push_back(b);
    };
    groups("Per day", "day (UTC)", s.perDay);
    groups("First-pass yield per day", "day of first test", s.perDayFirstPass);
    groups("Per station", "station", s.perStation);

    Block failed{"Failed tests",
                 false,
                 {},
                 {{"serial"}, {"saved (UTC)"}, {"verdict"}, {"cause"}, {"file", false, true}},
                 {}};
    for (const TestRow& r : s.failed) {
        // The page draws file text: the database's UTF-8 texts as such, and the file's name as
        // a file name.
        failed.rows.push_back({Printable(ToFileText(r.serial)), Printable(r.savedAt),
                               VerdictName(r.verdict), LotCauseText(r.failureCause),
                               Printable(FileNameAsFileText(r.filePath))});
    }
    blocks.push_back(failed);
    return blocks;
}

// The texts are converted once here, the database as a file name and the filters as UTF-8 text,
// and the blocks are built. Paging waits for a surface, because it depends on font sizes.
LotReportPages::LotReportPages(const LotStats& stats, std::vector<CurveBand> bands,
                               std::string database, std::string filters)
    : m_stats(stats), m_bands(std::move(bands)), m_strDatabase(FileNameAsFileText(database)),
      m_strFilters(ToFileText(filters)), m_blocks(LotReportBlocks(stats)) {}

// --- Measures and layout ------------------------------------------------------------------

void LotReportPages::Measure(DrawSurface& surface) {
    // With this mapping and both origins at zero, one unit is one device dot and y grows
    // downwards, which all positions here assume. DrawPage calls this even when it keeps the
    // layout, since the surface may have been changed in between.
    surface.SetMapMode(MapMode::Text);
    surface.SetWindowOrg({0, 0});
    surface.SetViewportOrg({0, 0});
    m_m.body = surface.PointFont(100, "Arial");
    m_m.bold = surface.PointFont(100, "Arial Bold");
    m_m.title = surface.PointFont(160, "Arial");
    m_m.heading = surface.PointFont(120, "Arial Bold");
    m_m.footer = surface.PointFont(80, "Arial");
    m_m.small = surface.PointFont(80, "Arial");
    const FontSpec previous = surface.SelectFont(m_m.title);
    m_m.H = surface.GetTextMetrics().height;
    surface.SelectFont(m_m.heading);
    m_m.headingHeight = surface.GetTextMetrics().height;
    surface.SelectFont(m_m.footer);
    m_m.footerLine = surface.GetTextMetrics().height;
    surface.SelectFont(m_m.body);
    const TextMetrics body = surface.GetTextMetrics();
    // At least 1, because the plots are 98 c wide and are divided by that width.
    m_m.c = std::max(body.aveCharWidth, 1);
    m_m.h = std::max(body.height, 1);
    surface.SelectFont(previous);
}

// Fills the column widths and the lines per row of one block. Layout must have sized both lists
// before, and RowHeight can give the height of a data row only after this has run.
void LotReportPages::MeasureTable(DrawSurface& surface, int index) {
    const Block& block = m_blocks[static_cast<std::size_t>(index)];
    const int c = m_m.c;
    const std::size_t n = block.columns.size();
    std::vector<int> widths(n, 0);
    int wrapColumn = -1;
    const FontSpec font = surface.SelectFont(m_m.bold);
    // Titles are measured in bold and cells in the body font, as DrawTable draws them; the wider
    // of the two sets the column.
    for (std::size_t i = 0; i < n; ++i)
        widths[i] = surface.GetTextWidth(block.columns[i].title);
    surface.SelectFont(m_m.body);
    for (const auto& row : block.rows) {
        for (std::size_t i = 0; i < n && i < row.size(); ++i) {
            // A wrapping column takes no width from its cells, as one long path would claim the
            // whole page; it gets what the others leave.
            if (!block.columns[i].wrap)
                widths[i] = std::max(widths[i], surface.GetTextWidth(row[i]));
        }
    }
    // A column is at most 40 characters wide; a longer text is cut with "...".
    for (std::size_t i = 0; i < n; ++i) {
        // One c of padding on each side comes on top. With c = 10, a text 250 wide makes a column
        // of 270, and a text 900 wide one of 420.
        widths[i] = std::min(widths[i], 40 * c) + 2 * c;
        if (block.columns[i].wrap)
            wrapColumn = static_cast<int>(i);
    }
    // The width between the margins at 10 c and 120 c. If the other columns take 70 c, the
    // wrapping one gets 40 c; if they take 95 c, it still gets its minimum of 20 c.
    const int room = 110 * c;
    if (wrapColumn >= 0) {
        int others = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<int>(i) != wrapColumn)
                others += widths[i];
        }
        widths[static_cast<std::size_t>(wrapColumn)] = std::max(room - others, 20 * c);
    }
    std::vector<int> lines;
    // The lines are counted with the body font still selected and with the same width less padding
    // that DrawTable wraps to. If the two differed, the text would run into the next row.
    for (const auto& row : block.rows) {
        int count = 1;
        if (wrapColumn >= 0 && static_cast<std::size_t>(wrapColumn) < row.size()) {
            const auto wrapped =
                WrapKeepingEnd(surface, row[static_cast<std::size_t>(wrapColumn)],
                               widths[static_cast<std::size_t>(wrapColumn)] - 2 * c);
            count = std::max<int>(1, static_cast<int>(wrapped.size()));
        }
        lines.push_back(count);
    }
    surface.SelectFont(font);
    m_columnWidths[static_cast<std::size_t>(index)] = widths;
    m_rowLines[static_cast<std::size_t>(index)] = lines;
}

int LotReportPages::HeadingHeight(const Block& block) const {
    // DrawPlaced draws the heading one line below the block's top and moves on by this same
    // height.
    return block.heading.empty() ? m_m.h / 2 : m_m.h + m_m.headingHeight + m_m.h / 3;
}

// A row of text lines with a sixth of a line above and below; -1 is the heading row.
int LotReportPages::RowHeight(int block, int row) const {
    const int lines =
        row < 0 ? 1 : m_rowLines[static_cast<std::size_t>(block)][static_cast<std::size_t>(row)];
    // With h = 60, a row of three lines is 200 high: 180 for the text and 10 above and below it.
    return lines * m_m.h + m_m.h / 3;
}

// The lower rule of the title block lies at 4.5 h + H, so the first block starts one line beneath
// it. Adding a line to the title block means raising this too.
int LotReportPages::ContentTop() const {
    // The title block: a rule, the title, the database and the filters, a rule.
    return 5 * m_m.h + m_m.H + m_m.h / 2;
}

// The footer's rule lies two and a half footer lines above the page's end; the content stops half
// a footer line and half a body line before it.
int LotReportPages::ContentBottom(const DrawSurface& surface) const {
    return surface.GetVertRes() - 3 * m_m.footerLine - m_m.h / 2;
}

// Fills the pages from top to bottom in one pass and discards any earlier layout. A figure is kept
// whole, while a table may run on over several pages.
void LotReportPages::Layout(DrawSurface& surface) {
    Measure(surface);
    m_columnWidths.assign(m_blocks.size(), {});
    m_rowLines.assign(m_blocks.size(), {});
    // Starting with one page keeps back() valid and gives at least one page whatever the blocks
    // are.
    m_pages.assign(1, {});
    const int top = ContentTop(), bottom = ContentBottom(surface);
    int y = top;
    auto newPage = [&] {
        m_pages.emplace_back();
        y = top;
    };
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        const Block& block = m_blocks[b];
        const int index = static_cast<int>(b);
        if (block.figure) {
            const int need = HeadingHeight(block) + kFigureLines * m_m.h;
            // The second condition stops a block that is too tall for a page from leaving an empty
            // page behind: at the top it is placed anyway.
            if (y + need > bottom && y > top)
                newPage();
            m_pages.back().push_back({index, y, 0, 0});
            y += need;
            continue;
        }
        MeasureTable(surface, index);
        const int rows = static_cast<int>(block.rows.size());
        int row = 0;
        // Each round places one part of the table on one page. The body runs at least once, so a
        // table without rows still gets its heading.
        do {
            // The heading, the column headings and at least one row (or "none") together.
            const int head = HeadingHeight(block) + RowHeight(index, -1);
            // For an empty table the "none" line takes the height of a heading row, which needs no
            // entry in the row lines.
            const int first = rows > 0 ? RowHeight(index, row) : RowHeight(index, -1);
            if (y + head + first > bottom && y > top)
                newPage();
            Placed placed{index, y, row, row};
            y += head;
            // The first row of a part is taken without a check, so the loop advances even if that
            // row is higher than the page. Example: with top 500, bottom 3000, a head of 150 and
            // rows of 80, rows start at 650 and 29 of them fit, ending at 2970.
            while (placed.endRow < rows &&
                   (placed.endRow == row || y + RowHeight(index, placed.endRow) <= bottom)) {
                y += RowHeight(index, placed.endRow);
                ++placed.endRow;
            }
            if (rows == 0)
                y += RowHeight(index, -1);
            m_pages.back().push_back(placed);
            row = placed.endRow;
            // A new page only while rows are left, so the next block can follow on the same page
            // as the table's last part.
            if (row < rows)
                newPage();
        } while (row < rows);
    }
    // DrawPage compares this with its surface to decide whether the layout still holds.
    m_nPageHeight = surface.GetVertRes();
}

// Lays the report out anew on each call, and the pages stay in place for the DrawPage calls that
// follow.
int LotReportPages::CountPages(DrawSurface& surface) {
    Layout(surface);
    return static_cast<int>(m_pages.size());
}

// --- Drawing ------------------------------------------------------------------------------

void LotReportPages::DrawPage(DrawSurface& surface, int page, const PageFooterInfo& footer) {
    // A layout is kept as long as the surface has the same height; otherwise, or when there is
    // none yet, the pages are worked out first.
    if (m_pages.empty() || m_nPageHeight != surface.GetVertRes())
        Layout(surface);
    else
        Measure(surface);
    // Pages count from 0, and one outside the report draws nothing. The test has to follow the
    // layout, which sets the number of pages.
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return;
    // Body font and black are what the drawing functions below start from; the surface gets its
    // own back at the end.
    const FontSpec font = surface.SelectFont(m_m.body);
    const Rgb color = surface.SetTextColor(kBlack);
    DrawTitleBlock(surface);
    for (const Placed& placed : m_pages[static_cast<std::size_t>(page)])
        DrawPlaced(surface, placed);
    DrawFooter(surface, page, footer);
    surface.SetTextColor(color);
    surface.SelectFont(font);
}

// The heights used here add up to what ContentTop reserves: the title at 2 h, the database under
// it, the filters a line lower and the closing rule at 4.5 h + H. Long texts are cut to the 110 c
// between the margins, not wrapped.
void LotReportPages::DrawTitleBlock(DrawSurface& surface) {
    const int c = m_m.c, h = m_m.h, H = m_m.H;
    const int L = 10 * c, R = 120 * c;
    const PenSpec rule{PenStyle::Solid, 0, kBlack};
    LineAt(surface, rule, L, h, R, h);
    surface.SelectFont(m_m.title);
    TextAt(surface, TextAlign::Center, (L + R) / 2, 2 * h, "Lot report");
    surface.SelectFont(m_m.body);
    TextAt(surface, TextAlign::Center, (L + R) / 2, 2 * h + H,
           FitText(surface, "Database: " + Printable(m_strDatabase), R - L));
    TextAt(surface, TextAlign::Center, (L + R) / 2, 3 * h + H,
           FitText(surface,
                   m_strFilters.empty() ? std::string("Every recorded test")
                                        : "Filters: " + Printable(m_strFilters),
                   R - L));
    LineAt(surface, rule, L, 4 * h + H + h / 2, R, 4 * h + H + h / 2);
}

// Placed from the bottom of the page upwards in footer lines, so it does not depend on how full
// the page is.
void LotReportPages::DrawFooter(DrawSurface& surface, int page, const PageFooterInfo& info) {
    const int L = 10 * m_m.c, R = 120 * m_m.c;
    const FontSpec font = surface.SelectFont(m_m.footer);
    const int fh = m_m.footerLine;
    const int bottom = surface.GetVertRes();
    LineAt(surface, PenSpec{PenStyle::Solid, 0, kBlack}, L, bottom - 2 * fh - fh / 2, R,
           bottom - 2 * fh - fh / 2);
    std::string first = "Lot report of " + Printable(m_strDatabase);
    if (!m_strFilters.empty())
        first += "    Filters: " + Printable(m_strFilters);
    const std::string pageText =
        Format("Page %d of %d", page + 1, static_cast<int>(m_pages.size()));
    TextAt(surface, TextAlign::Left, L, bottom - 2 * fh, FitText(surface, first, R - L));
    // The page number stands at the right of the same line, so its width and a gap of one c are
    // taken off the room for this text. Both are measured in the footer font selected above.
    TextAt(surface, TextAlign::Left, L, bottom - fh,
           FitText(surface, "Printed " + info.printedAt + " by " + info.software,
                   R - L - surface.GetTextWidth(pageText) - m_m.c));
    TextAt(surface, TextAlign::Right, R, bottom - fh, pageText);
    surface.SelectFont(font);
}

void LotReportPages::DrawPlaced(DrawSurface& surface, const Placed& placed) {
    const Block& block = m_blocks[static_cast<std::size_t>(placed.block)];
    const int h = m_m.h, L = 10 * m_m.c, R = 120 * m_m.c;
    int y = placed.top;
    if (!block.heading.empty()) {
        surface.SelectFont(m_m.heading);
        // A part that does not begin at row 0 is the rest of a table split by Layout.
        const bool continued = !block.figure && placed.firstRow > 0;
        TextAt(surface, TextAlign::Left, L, y + h,
               block.heading + (continued ? " (continued)" : ""));
        surface.SelectFont(m_m.body);
    }
    y += HeadingHeight(block);
    // The figure gets the full width between the margins and just the height that Layout reserved
    // for it.
    if (block.figure)
        DrawFigure(surface, block.picture, SurfaceRect{L, y, R, y + kFigureLines * h});
    else
        DrawTable(surface, placed, y);
}

// Draws the rows of one part under a fresh row of column headings, so each page of a split table
// can be read by itself. The widths come from MeasureTable and are not worked out again.
void LotReportPages::DrawTable(DrawSurface& surface, const Placed& placed, int top) {
    const Block& block = m_blocks[static_cast<std::size_t>(placed.block)];
    const std::vector<int>& widths = m_columnWidths[static_cast<std::size_t>(placed.block)];
    const int c = m_m.c, h = m_m.h, L = 10 * c;
    int right = L;
    for (int w : widths)
        right += w;
    // Draws one row of texts from the left margin, for the titles as well as for the data. A row
    // with fewer texts than columns leaves the rest blank.
    auto cells = [&](int y, const std::vector<std::string>& texts) {
        int x = L;
        for (std::size_t i = 0; i < block.columns.size(); ++i) {
            const Column& column = block.columns[i];
            const int w = widths[i];
            const std::string text = i < texts.size() ? texts[i] : std::string();
            if (column.wrap) {
                // Wrapped again with the width used for counting the lines, which gives the number
                // of lines the row was made high for.
                const auto wrapped = WrapKeepingEnd(surface, text, w - 2 * c);
                for (std::size_t k = 0; k < wrapped.size(); ++k)
                    TextAt(surface, TextAlign::Left, x + c, y + static_cast<int>(k) * h,
                           wrapped[k]);
            } else if (column.right) {
                TextAt(surface, TextAlign::Right, x + w - c, y, FitText(surface, text, w - 2 * c));
            } else {
                TextAt(surface, TextAlign::Left, x + c, y, FitText(surface, text, w - 2 * c));
            }
            x += w;
        }
    };
    const PenSpec rule{PenStyle::Solid, 0, kRuleGrey};
    // The column headings in bold between two rules (text is drawn on white, so no band of
    // colour behind it).
    int y = top;
    const int headHeight = RowHeight(placed.block, -1);
    LineAt(surface, PenSpec{PenStyle::Solid, 0, kGrey}, L, y, right, y);
    std::vector<std::string> titles;
    for (const Column& column : block.columns)
        titles.push_back(column.title);
    surface.SelectFont(m_m.bold);
    // A row is a third of a line higher than its text, so starting a sixth down centres it between
    // the rules.
    cells(y + h / 6, titles);
    surface.SelectFont(m_m.body);
    y += headHeight;
    LineAt(surface, PenSpec{PenStyle::Solid, 0, kGrey}, L, y, right, y);
    if (block.rows.empty()) {
        TextAt(surface, TextAlign::Left, L + c, y + h / 6, "none");
        return;
    }
    // Row heights vary with wrapped file names, so y moves on by each row's own height, the same
    // sum that Layout made.
    for (int r = placed.firstRow; r < placed.endRow; ++r) {
        cells(y + h / 6, block.rows[static_cast<std::size_t>(r)]);
        y += RowHeight(placed.block, r);
        LineAt(surface, rule, L, y, right, y);
    }
}

void LotReportPages::DrawFigure(DrawSurface& surface, Figure figure, const SurfaceRect& area) {
    // The pictures select small fonts and leave them selected; saving the state here and restoring
    // it after the switch spares them the clean-up.
    surface.SaveState();
    switch (figure) {
    case Figure::Histogram:
        DrawHistogram(surface, area);
        break;
    case Figure::YieldPerDay:
        DrawYieldPerDay(surface, area);
        break;
    case Figure::NprBand:
        DrawNprBand(surface, area);
        break;
    }
    surface.RestoreState();
}

void LotReportPages::DrawHistogram(DrawSurface& surface, const SurfaceRect& area) {
    const LotStats& s = m_stats;
    const int c = m_m.c, h = m_m.h;
    // The smallest and largest values are optional, so they are tested along with the list before
    // the histogram is worked out.
    if (s.dynamicRanges.empty() || !s.drMin || !s.drMax) {
        NoData(surface, area, m_m.body, "no complete tests");
        return;
    }
    const LotHistogram hist = ComputeLotHistogram(s);
    const double xStep = hist.xStep;
    Plot plot{PlotBox(area, c, h), hist.lo, hist.hi, 0, hist.yMax};
    DrawFrame(surface, plot, hist.yStep, "", "passing dynamic range, dB", "tests", m_m.small, c, h);
    // Each bin is a stack, red from the axis and blue on top of it: 3 red and 5 blue tests fill 0
    // to 3 and 3 to 8.
    for (int b = 0; b < hist.Bins(); ++b) {
        const double a = hist.Edge(b), e = hist.Edge(b + 1);
        const int red = hist.below[static_cast<std::size_t>(b)];
        const int blue = hist.above[static_cast<std::size_t>(b)];
        // Moving both edges in by one line width leaves a gap between neighbouring bars.
        const int x0 = plot.X(a) + MinLineWidth(surface), x1 = plot.X(e) - MinLineWidth(surface);
        if (red > 0)
            FilledBox(surface, kBarRed, x0, plot.Y(red), x1, plot.Y(0));
        if (blue > 0)
            FilledBox(surface, kBarBlue, x0, plot.Y(red + blue), x1, plot.Y(red));
    }
    DrawXTicks(surface, plot, xStep, m_m.small, h);
    // Drawn after the bars, so that the dotted line and its label stay visible across them.
    if (s.requiredRange) {
        const int x = plot.X(*s.requiredRange);
        LineAt(surface, PenSpec{PenStyle::Dot, 2 * MinLineWidth(surface), kLimitRed}, x,
               plot.box.top, x, plot.box.bottom);
        surface.SelectFont(m_m.small);
        ColoredText(surface, kLimitRed, TextAlign::Left, x + c / 2, plot.box.top + h / 4,
                    Format("required %.1f dB", *s.requiredRange));
    }
}

// First-pass yield by the day of each unit's first test; the number of units above each bar.
void LotReportPages::DrawYieldPerDay(DrawSurface& surface, const SurfaceRect& area) {
    const std::vector<GroupYield>& days = m_stats.perDayFirstPass;
    const int c = m_m.c, h = m_m.h;
    if (days.empty()) {
        NoData(surface, area, m_m.body, "no tests");
        return;
    }
    const int n = static_cast<int>(days.size());
    // One unit of x per day: the bar of day i lies between i and i + 1. The dates are written in
    // the loop below, as DrawXTicks would label plain numbers.
    Plot plot{PlotBox(area, c, h), 0, static_cast<double>(n), 0, 100};
    DrawFrame(surface, plot, 25, " %", "day of first test (UTC)", "first-pass yield", m_m.small, c,
              h);
    surface.SelectFont(m_m.small);
    const int labelWidth = surface.GetTextWidth("12-31") + c;
    // How many days share one label, rounded up so that labels do not touch. With 60 days, labels
    // 70 wide and a plot of 980, 4200 / 980 is about 4.3, so every fifth day is labelled.
    const int every = std::max(1, (n * labelWidth + plot.box.Width() - 1) / plot.box.Width());
    // An eighth of a day's width on either side, but no less than a line.
    const int gap = std::max(MinLineWidth(surface), (plot.X(1) - plot.X(0)) / 8);
    for (int i = 0; i < n; ++i) {
        const GroupYield& g = days[static_cast<std::size_t>(i)];
        const int x0 = plot.X(i) + gap, x1 = plot.X(i + 1) - gap;
        // With very many days the gaps can use up the whole width of a day; the bar is then kept
        // one unit wide, since FilledBox would drop it.
        FilledBox(surface, kBarGreen, x0, plot.Y(g.Yield() * 100), std::max(x1, x0 + 1), plot.Y(0));
        if (i % every == 0) {
            // The count stands one line above the bar. For a bar at 100 % that would be outside
            // the frame, so it is held at the top of the plot and lies on the bar.
            TextAt(surface, TextAlign::Center, (x0 + x1) / 2,
                   std::max(plot.Y(g.Yield() * 100) - h, plot.box.top),
                   "n=" + std::to_string(g.tests));
            // Leaves out the first five characters, so that a key of the form YYYY-MM-DD shows as
            // MM-DD, the width measured above. Shorter keys are shown whole.
            TextAt(surface, TextAlign::Center, (x0 + x1) / 2, plot.box.bottom + h / 3,
                   g.key.size() > 5 ? g.key.substr(5) : g.key);
        }
    }
}

void LotReportPages::DrawNprBand(DrawSurface& surface, const SurfaceRect& area) {
    const std::vector<CurveBand>& bands = m_bands;
    const std::optional<double>& limit = m_stats.specLimit;
    const int c = m_m.c, h = m_m.h;
    if (bands.empty()) {
        NoData(surface, area, m_m.body, "no points");
        return;
    }
    auto [ylo, yhi] = LotBandSpan(bands, limit);
    // The span is taken as at least 1, so a flat band still gives a usable step.
    const double yStep = TickStep(std::max(yhi - ylo, 1.0) + 5, 8);
    // Both ends go outwards to whole steps, so the frame falls on grid lines. With a step of 5, a
    // span from 31.2 to 47.9 becomes 30 to 50, while an upper end of 48.5 gives 55 because of the
    // added 2.
    ylo = std::floor(ylo / yStep) * yStep;
    yhi = std::ceil((yhi + 2) / yStep) * yStep; // room above the band for its legend
    double xlo = bands.front().input, xhi = bands.back().input;
    const double xStep = TickStep(std::max(xhi - xlo, 1.0), 10);
    xlo = std::floor(xlo / xStep) * xStep;
    // At least one step wide: a lot measured at a single input that is itself a multiple of the
    // step would otherwise give an empty range, by which Plot::X divides.
    xhi = std::max(std::ceil(xhi / xStep) * xStep, xlo + xStep);
    Plot plot{PlotBox(area, c, h), xlo, xhi, ylo, yhi};
    DrawFrame(surface, plot, yStep, "", "input power, dBm", "NPR, dB", m_m.small, c, h);
    // The band as narrow columns from the 5 % to the 95 % curve, each as high as the band at
    // its middle: the surface draws rectangles, and columns half a millimetre wide read as one
    // shaded area on paper.
    const int step = std::max(MinLineWidth(surface), surface.GetDpiY() / 50);
    // With a single input both ends coincide and no column is drawn.
    const int from = plot.X(bands.front().input), to = plot.X(bands.back().input);
    for (int x = from; x < to; x += step) {
        const int right = std::min(x + step, to);
        // The reverse of Plot::X for the middle of the column. With a box from 100, 400 wide, and
        // inputs from -40 to 0, a column from 200 to 210 has its middle at 205 and so reads the
        // band at -29.5.
        const double at =
            xlo + (x + (right - x) / 2.0 - plot.box.left) / plot.box.Width() * (xhi - xlo);
        // The 95 % curve is the upper edge and so the smaller y. The extra unit at the bottom
        // keeps a column where both curves meet from being empty and dropped.
        FilledBox(surface, kBandFill, x, plot.Y(BandAt(bands, at, &CurveBand::p95)), right,
                  plot.Y(BandAt(bands, at, &CurveBand::p5)) + 1);
    }
    const int line = MinLineWidth(surface);
    // The curves come after the fill, which would cover them, and the median comes last of the
    // three at twice the width.
    Polyline(surface, plot, bands, &CurveBand::p5, PenSpec{PenStyle::Solid, line, kBandEdge});
    Polyline(surface, plot, bands, &CurveBand::p95, PenSpec{PenStyle::Solid, line, kBandEdge});
    Polyline(surface, plot, bands, &CurveBand::median,
             PenSpec{PenStyle::Solid, 2 * line, kMedianBlue});
    DrawXTicks(surface, plot, xStep, m_m.small, h);
    // Selected before the limit's label, whose position depends on the height of the current font.
    surface.SelectFont(m_m.small);
    if (limit) {
        const int y = plot.Y(*limit);
        LineAt(surface, PenSpec{PenStyle::Dot, 2 * line, kLimitRed}, plot.box.left, y,
               plot.box.right, y);
        // Placed above the line by its own height and a small gap, so the dots do not run through
        // the text.
        ColoredText(surface, kLimitRed, TextAlign::Left, plot.box.left + c,
                    y - surface.GetTextMetrics().height - h / 6, Format("limit %.1f dB", *limit));
    }
    // Stands in the upper right corner, in the room that the 2 dB added to the top of the range
    // keep free.
    TextAt(surface, TextAlign::Right, plot.box.right - c, plot.box.top + h / 4,
           "median, shaded 5-95 %");
}
