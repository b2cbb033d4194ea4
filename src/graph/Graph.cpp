#include "graph/Graph.h"

#include "graph/ReportLayout.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Rgb kPalette[CGraph::kPaletteSize] = {
    {45, 145, 45},   // green
    {153, 76, 0},    // brown: the blue is the reference lines' own
    {255, 0, 0},     // red
    {138, 0, 28},    // dark red
    {255, 153, 51},  // orange
    {255, 51, 153},  // pink
    {0, 255, 255},   // cyan
    {105, 210, 105}, // light green
    {120, 120, 255}, // light blue
    {223, 70, 254},  // violet
};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGridGrey{170, 170, 170};
constexpr Rgb kReferenceBlue{0, 0, 255};

// Logical coordinates are truncated; values far outside any page (or not numbers) are held at
// a billion units so that the truncation stays defined and the point stays outside the plot.
int TruncateCoordinate(double v) {
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return static_cast<int>(v);
}

} // namespace

CGraph::CGraph(std::string title, bool grid) : m_strTitle(std::move(title)), m_bGrid(grid) {}

CGraph::~CGraph() = default;

bool CGraph::AddSeries(std::unique_ptr<CGraphSeries>&& series) {
    if (!series || m_nSeriesCount >= kMaxSeries)
        return false;
    m_nLongestName = std::max(m_nLongestName, static_cast<int>(series->GetName().size()));
    m_pSeries[static_cast<std::size_t>(m_nSeriesCount++)] = std::move(series);
    return true;
}

void CGraph::AddLine(double x1, double y1, double x2, double y2, std::string label) {
    if (m_nLineCount >= kMaxLines)
        return;
    m_Lines[static_cast<std::size_t>(m_nLineCount++)] = Line{x1, y1, x2, y2, std::move(label)};
}

void CGraph::SetXAxis(std::unique_ptr<CGraphAxis> axis) {
    m_pXAxis = std::move(axis);
}

void CGraph::SetYAxis(std::unique_ptr<CGraphAxis> axis) {
    m_pYAxis = std::move(axis);
}

Rgb CGraph::GetColor(int index) {
    if (index < 0)
        index = 0;
    return kPalette[index % kPaletteSize];
}

CGraphSeries* CGraph::GetSeries(int index) const {
    if (index < 0 || index >= m_nSeriesCount)
        return nullptr;
    return m_pSeries[static_cast<std::size_t>(index)].get();
}

SurfaceRect CGraph::GetPlotRect() const {
    return {m_nPlotLeft, m_nPlotBottom - m_nPlotHeight, m_nPlotLeft + m_nPlotWidth, m_nPlotBottom};
}

bool CGraph::CanMap() const {
    return m_pXAxis && m_pYAxis && m_pXAxis->m_dSpan != 0 && m_pYAxis->m_dSpan != 0;
}

int CGraph::ToDeviceX(double x) const {
    if (!m_pXAxis || m_pXAxis->m_dSpan == 0)
        return m_nPlotLeft;
    return TruncateCoordinate((x - m_pXAxis->m_dMin) / m_pXAxis->m_dSpan * m_nPlotWidth +
                              m_nPlotLeft);
}

int CGraph::ToDeviceY(double y) const {
    if (!m_pYAxis || m_pYAxis->m_dSpan == 0)
        return m_nPlotBottom;
    return TruncateCoordinate(m_nPlotBottom -
                              (y - m_pYAxis->m_dMin) / m_pYAxis->m_dSpan * m_nPlotHeight);
}

int CGraph::ClampX(int px) const {
    if (px < m_nPlotLeft)
        return m_nPlotLeft;
    if (px > m_nPlotLeft + m_nPlotWidth)
        return m_nPlotLeft + m_nPlotWidth;
    return px;
}

int CGraph::ClampY(int py) const {
    if (py > m_nPlotBottom)
        return m_nPlotBottom;
    if (py < m_nPlotBottom - m_nPlotHeight)
        return m_nPlotBottom - m_nPlotHeight;
    return py;
}

void CGraph::MakeFonts(DrawSurface& surface) {
    m_fontTick = surface.PointFont(100, "Arial");
    m_fontTitle = surface.PointFont(160, "Arial Bold");
    m_fontLegend = surface.PointFont(100, "Arial Bold");
    m_fontMetric = surface.PointFont(120, "Arial Bold");
    m_fontAxisX = surface.PointFont(120, "Arial Bold");
    // The vertical-axis title font needs the metric line height; MeasureLayout makes it.
}

void CGraph::ReleaseFonts() {
    m_fontTick = m_fontAxisY = m_fontTitle = m_fontLegend = m_fontMetric = m_fontAxisX = FontSpec{};
}

void CGraph::MeasureLayout(DrawSurface& surface) {
    SurfaceSize extent = surface.GetWindowExt();
    FontSpec previous = surface.SelectFont(m_fontMetric);
    TextMetrics metric = surface.GetTextMetrics();
    m_nMetricHeight = metric.height;
    m_nMetricWidth = metric.aveCharWidth;
    m_nUsableHeight = extent.cy - m_nMetricHeight;
    m_nUsableWidth = extent.cx - m_nMetricWidth;
    surface.SelectFont(m_fontLegend);
    TextMetrics legend = surface.GetTextMetrics();
    m_nLegendLineHeight = legend.height;
    m_nLegendCharWidth = legend.aveCharWidth;
    surface.SelectFont(previous);
    m_nLegendWidth = m_nLongestName > 0 ? (m_nLongestName + 5) * m_nLegendCharWidth : 0;
    // Bold, reading upwards, as high as a metric line.
    m_fontAxisY = FontSpec{"Arial", m_nMetricHeight, kFontWeightBold, 900};
}

void CGraph::Draw(DrawSurface& surface) {
    MakeFonts(surface);
    MeasureLayout(surface);
    DrawTitle(surface);
    if (m_pXAxis && m_pYAxis) {
        const int h = m_nMetricHeight, c = m_nMetricWidth;
        m_nPlotBottom = m_nUsableHeight - 2 * h;
        m_nPlotHeight = m_nUsableHeight - 4 * h;
        m_nPlotLeft = 8 * c;
        m_nPlotWidth =
            m_nLegendWidth > 0 ? m_nUsableWidth - m_nLegendWidth - 8 * c : m_nUsableWidth - 16 * c;
        DrawAxes(surface);
        if (m_nLegendWidth > 0)
            DrawLegend(surface);
        DrawSeries(surface);
        DrawReferenceLines(surface);
        if (CanMap())
            DrawOffAxisNote(surface);
        if (!m_strNotice.empty()) {
            const FontSpec font = surface.SelectFont(m_fontTick);
            const TextAlign align = surface.SetTextAlign(TextAlign::Left);
            surface.TextOut(m_nPlotLeft, m_nMetricHeight / 4, m_strNotice);
            surface.SetTextAlign(align);
            surface.SelectFont(font);
        }
    }
    ReleaseFonts();
}

void CGraph::DrawTitle(DrawSurface& surface) {
    if (m_strTitle.empty())
        return;
    FontSpec font = surface.SelectFont(m_fontTitle);
    TextAlign align = surface.SetTextAlign(TextAlign::Center);
    surface.TextOut(m_nUsableWidth / 2, m_nMetricHeight / 2, m_strTitle);
    surface.SetTextAlign(align);
    surface.SelectFont(font);
}

void CGraph::DrawAxes(DrawSurface& surface) {
    const int h = m_nMetricHeight, c = m_nMetricWidth;
    surface.SetTextColor(kBlack);
    // No line on paper is thinner than 0.2 mm (MinLineWidth).
    const PenSpec gridPen = AtLeastMinWidth(surface, PenSpec{PenStyle::Dot, c / 5, kGridGrey});
    const PenSpec framePen = AtLeastMinWidth(surface, PenSpec{PenStyle::Solid, c / 5, kBlack});
    // Tick marks use the pen that is current when the graph is drawn, at least that wide.
    const PenSpec pen = surface.SelectPen(AtLeastMinWidth(surface, surface.GetPen()));
    const TextAlign align = surface.SetTextAlign(TextAlign::Center);
    const FontSpec font = surface.SelectFont(m_fontAxisY);
    surface.TextOut(c, m_nPlotBottom - m_nPlotHeight / 2, m_pYAxis->m_strTitle);
    surface.SelectFont(m_fontAxisX);
    surface.TextOut(m_nPlotLeft + m_nPlotWidth / 2, m_nPlotBottom + h + h / 2,
                    m_pXAxis->m_strTitle);
    DrawVerticalTicks(surface, gridPen);
    DrawHorizontalTicks(surface, gridPen);
    DrawFrame(surface, framePen);
    surface.SetTextAlign(align);
    surface.SelectFont(font);
    surface.SelectPen(pen);
}

void CGraph::DrawVerticalTicks(DrawSurface& surface, const PenSpec& gridPen) {
    const int h = m_nMetricHeight, c = m_nMetricWidth;
    surface.SelectFont(m_fontTick);
    const CGraphAxis axis = VerticalTickAxis(surface.GetTextMetrics().height);
    const std::vector<double> values = AxisTickValues(axis);
    const std::vector<std::string> labels = AxisTickLabels(axis);
    surface.SetTextAlign(TextAlign::Right);
    for (std::size_t i = 0; i < values.size(); ++i) {
        int y = ToDeviceY(values[i]);
        surface.MoveTo(m_nPlotLeft - c / 2, y);
        surface.LineTo(m_nPlotLeft + c / 2, y);
        if (m_bGrid) {
            PenSpec previous = surface.SelectPen(gridPen);
            surface.LineTo(m_nPlotLeft + m_nPlotWidth, y);
            surface.SelectPen(previous);
        }
        surface.TextOut(m_nPlotLeft - c, y - h / 2, labels[i]);
    }
}

CGraphAxis CGraph::VerticalTickAxis(int labelHeight) const {
    CGraphAxis axis = *m_pYAxis;
    // A low plot (ten text lines, say, with nine overlays in a short window) has no room for a
    // label at every step: the step grows (1, 2, 5 times a power of ten) until the labels are
    // apart by more than their height. The truncation of the mapping may take a unit off.
    const double span = std::abs(axis.m_dSpan);
    if (m_nPlotHeight <= 0 || labelHeight <= 0 || !(span > 0) || !(axis.m_dStep > 0))
        return axis;
    for (int i = 0; i < 40 && span > 0 && m_nPlotHeight * axis.m_dStep / span < labelHeight + 1;
         ++i) {
        axis.m_dStep = NextAxisStep(axis.m_dStep);
    }
    return axis;
}

CGraphAxis CGraph::HorizontalTickAxis(const DrawSurface& surface) const {
    CGraphAxis axis = *m_pXAxis;
    // A wide span (-200..100 in steps of 10, or +-100000) has no room for a label at every
    // step: the step grows (1, 2, 5 times a power of ten) until the labels stand a character
    // apart. The widest labels are those of the largest values, at the ends of the axis.
    const double span = std::abs(axis.m_dSpan);
    const int c = std::max(m_nMetricWidth, 1);
    if (m_nPlotWidth <= 0 || !(span > 0) || !std::isfinite(span) || !(axis.m_dStep > 0))
        return axis;
    for (int i = 0; i < 60; ++i) {
        const double pitch = m_nPlotWidth * axis.m_dStep / span; // between two ticks
        bool fits = pitch >= c;
        if (fits) {
            const std::vector<std::string> labels = AxisTickLabels(axis);
            int widest = 0;
            if (!labels.empty()) {
                widest = std::max(surface.GetTextWidth(labels.front()),
                                  surface.GetTextWidth(labels.back()));
                for (std::size_t k = 1; k + 1 < labels.size() && k < 4; ++k)
                    widest = std::max(widest, surface.GetTextWidth(labels[k]));
            }
            fits = pitch >= widest + c;
        }
        if (fits)
            break;
        axis.m_dStep = NextAxisStep(axis.m_dStep);
    }
    return axis;
}

void CGraph::DrawHorizontalTicks(DrawSurface& surface, const PenSpec& gridPen) {
    const int h = m_nMetricHeight;
    surface.SelectFont(m_fontTick);
    const CGraphAxis axis = HorizontalTickAxis(surface);
    const std::vector<double> values = AxisTickValues(axis);
    const std::vector<std::string> labels = AxisTickLabels(axis);
    surface.SetTextAlign(TextAlign::Center);
    for (std::size_t i = 0; i < values.size(); ++i) {
        int x = ToDeviceX(values[i]);
        surface.MoveTo(x, m_nPlotBottom + h / 3);
        surface.LineTo(x, m_nPlotBottom - h / 3);
        if (m_bGrid) {
            PenSpec previous = surface.SelectPen(gridPen);
            surface.LineTo(x, m_nPlotBottom - m_nPlotHeight);
            surface.SelectPen(previous);
        }
        surface.TextOut(x, m_nPlotBottom + h / 2, labels[i]);
    }
}

void CGraph::DrawFrame(DrawSurface& surface, const PenSpec& framePen) {
    const int top = m_nPlotBottom - m_nPlotHeight, right = m_nPlotLeft + m_nPlotWidth;
    surface.SelectPen(framePen);
    surface.MoveTo(m_nPlotLeft, top);
    surface.LineTo(m_nPlotLeft, m_nPlotBottom);
    surface.LineTo(right, m_nPlotBottom);
    if (m_bGrid) {
        surface.LineTo(right, top);
        surface.LineTo(m_nPlotLeft, top);
    }
}

void CGraph::DrawLegend(DrawSurface& surface) {
    const int hl = m_nLegendLineHeight, cl = m_nLegendCharWidth, c = m_nMetricWidth;
    const int boxHeight = (m_nSeriesCount + 2) * hl;
    const int top = m_nUsableHeight / 2 - boxHeight / 2;
    const int right = m_nUsableWidth - c / 2;
    const int left = right - m_nLegendWidth;
    const FontSpec font = surface.SelectFont(m_fontLegend);
    surface.Rectangle(left, top, right, top + boxHeight);
    const TextAlign align = surface.SetTextAlign(TextAlign::Center);
    surface.TextOut(left + m_nLegendWidth / 2, top + hl / 4, "Legend");
    surface.SetTextAlign(TextAlign::Left);
    for (int i = 0; i < m_nSeriesCount; ++i) {
        const int y = top + hl * (i + 1) + hl / 4;
        surface.TextOut(left + cl / 2, y, m_pSeries[static_cast<std::size_t>(i)]->GetName());
        BrushSpec brush = surface.SelectBrush(BrushSpec{GetColor(i)});
        surface.Rectangle(left + cl * (m_nLongestName + 1) + cl / 2, y, right - cl / 2, y + hl);
        surface.SelectBrush(brush);
    }
    surface.SetTextAlign(align);
    surface.SelectFont(font);
}

void CGraph::DrawSeries(DrawSurface& surface) {
    if (!CanMap())
        return; // an axis without span has nowhere to put a point
    surface.SaveState();
    surface.SelectClipRect(surface.LogicalToDevice(GetPlotRect()));
    for (int k = 0; k < m_nSeriesCount; ++k)
        DrawOneSeries(surface, *m_pSeries[static_cast<std::size_t>(k)], k);
    surface.RestoreState();
}

void CGraph::DrawOneSeries(DrawSurface& surface, const CGraphSeries& series, int index, int first) {
    const int c = m_nMetricWidth;
    const int r = c / 3;
    const int top = m_nPlotBottom - m_nPlotHeight, right = m_nPlotLeft + m_nPlotWidth;
    const SurfaceRect plot = GetPlotRect();
    const bool solid = SeriesDashPattern(index).empty();
    const int unit = DashUnit(c);
    const BrushSpec brush = surface.SelectBrush(BrushSpec{GetColor(index)});
    const PenSpec pen = surface.SelectPen(
        AtLeastMinWidth(surface, PenSpec{PenStyle::Solid, c / 5, GetColor(index)}));
    bool& drawnAny = m_bDrawnAny[static_cast<std::size_t>(index)];
    double phase = 0;
    int px = 0, py = 0; // the previous point
    if (first == 0) {
        drawnAny = false;
    } else {
        double dx = 0, dy = 0;
        series.GetPoint(first - 1, dx, dy);
        px = ToDeviceX(dx);
        py = ToDeviceY(dy);
        surface.MoveTo(px, py);
    }
    for (int i = first; i < series.GetCount(); ++i) {
        double dx = 0, dy = 0;
        series.GetPoint(i, dx, dy);
        const int x = ToDeviceX(dx), y = ToDeviceY(dy);
        const bool inside = m_nPlotLeft <= x && x <= right && top <= y && y <= m_nPlotBottom;
        if (inside) {
            // A line joins an inside point to the previous point, inside or not, once any
            // marker of this series has been drawn; the clip cuts it at the plot edge.
            if (i > 0 && drawnAny) {
                if (solid)
                    surface.LineTo(x, y);
                else
                    DrawStyledLine(surface, px, py, x, y, index, unit, phase, plot);
            }
            DrawMarker(surface, x, y, r, index);
            drawnAny = true;
        }
        surface.MoveTo(x, y);
        px = x;
        py = y;
    }
    surface.SelectPen(pen);
    surface.SelectBrush(brush);
}

void CGraph::DrawSeriesFrom(DrawSurface& surface, int index, int first) {
    if (!CanMap() || index < 0 || index >= m_nSeriesCount || m_nMetricWidth == 0)
        return;
    const CGraphSeries& series = *m_pSeries[static_cast<std::size_t>(index)];
    first = std::clamp(first, 0, series.GetCount());
    if (first == series.GetCount())
        return;
    surface.SaveState();
    surface.SelectClipRect(surface.LogicalToDevice(GetPlotRect()));
    DrawOneSeries(surface, series, index, first);
    surface.RestoreState();
    // The reference lines lie over the series, as in a whole draw.
    DrawReferenceLines(surface);
}

void CGraph::DrawReferenceLines(DrawSurface& surface) {
    if (!CanMap() || m_nLineCount == 0)
        return;
    const PenSpec pen = surface.SelectPen(
        AtLeastMinWidth(surface, PenSpec{PenStyle::Solid, m_nMetricWidth / 5, kReferenceBlue}));
    const double xLow = std::min(m_pXAxis->m_dMin, m_pXAxis->m_dMax);
    const double xHigh = std::max(m_pXAxis->m_dMin, m_pXAxis->m_dMax);
    const double yLow = std::min(m_pYAxis->m_dMin, m_pYAxis->m_dMax);
    const double yHigh = std::max(m_pYAxis->m_dMin, m_pYAxis->m_dMax);
    int offAxis = 0;
    for (int i = 0; i < m_nLineCount; ++i) {
        const Line& line = m_Lines[static_cast<std::size_t>(i)];
        // A level or a passing input outside the axes is not drawn along the frame, where it
        // would read as a level at the axis limit: an arrow at the frame points to it.
        if (line.y1 == line.y2 && (line.y1 > yHigh || line.y1 < yLow)) {
            DrawOffAxisArrow(surface, line.y1 > yHigh ? 0 : 1, line.y1, offAxis++, line.label);
            continue;
        }
        if (line.x1 == line.x2 && (line.x1 > xHigh || line.x1 < xLow)) {
            DrawOffAxisArrow(surface, line.x1 > xHigh ? 3 : 2, line.x1, offAxis++, line.label);
            continue;
        }
        if (line.label.empty()) {
            surface.MoveTo(ClampX(ToDeviceX(line.x1)), ClampY(ToDeviceY(line.y1)));
            surface.LineTo(ClampX(ToDeviceX(line.x2)), ClampY(ToDeviceY(line.y2)));
            continue;
        }
        // A value worked out rather than measured: dashed, with its label inside the plot at
        // the line's top.
        const PenSpec solid =
            surface.SelectPen(PenSpec{PenStyle::Dot, surface.GetPen().width, kReferenceBlue});
        surface.MoveTo(ClampX(ToDeviceX(line.x1)), ClampY(ToDeviceY(line.y1)));
        surface.LineTo(ClampX(ToDeviceX(line.x2)), ClampY(ToDeviceY(line.y2)));
        surface.SelectPen(solid);
        const FontSpec font = surface.SelectFont(m_fontTick);
        const Rgb colour = surface.SetTextColor(kReferenceBlue);
        const int x = ClampX(ToDeviceX(std::max(line.x1, line.x2)));
        const bool leftHalf = x < m_nPlotLeft + m_nPlotWidth / 2;
        const TextAlign align = surface.SetTextAlign(leftHalf ? TextAlign::Left : TextAlign::Right);
        const int gap = std::max(m_nMetricWidth / 2, 1);
        surface.TextOut(leftHalf ? x + gap : x - gap,
                        m_nPlotBottom - m_nPlotHeight + m_nMetricHeight / 4, line.label);
        surface.SetTextAlign(align);
        surface.SetTextColor(colour);
        surface.SelectFont(font);
    }
    surface.SelectPen(pen);
}

void CGraph::DrawOffAxisArrow(DrawSurface& surface, int side, double value, int order,
                              const std::string& label) {
    // side: 0 above the plot, 1 below, 2 left of it, 3 right of it. The arrow stands inside the
    // plot with its head on the frame, the value beside it; several arrows stand apart.
    const int c = std::max(m_nMetricWidth, 1), h = m_nMetricHeight;
    const int top = m_nPlotBottom - m_nPlotHeight, right = m_nPlotLeft + m_nPlotWidth;
    const int length = 2 * c, head = c / 2;
    int x = 0, y = 0, dx = 0, dy = 0; // head point and the arrow's direction
    switch (side) {
    case 0:
        x = m_nPlotLeft + 2 * c + order * 8 * c, y = top, dy = -1;
        break;
    case 1:
        x = m_nPlotLeft + 2 * c + order * 8 * c, y = m_nPlotBottom, dy = 1;
        break;
    case 2:
        x = m_nPlotLeft, y = top + 2 * h + order * 2 * h, dx = -1;
        break;
    default:
        x = right, y = top + 2 * h + order * 2 * h, dx = 1;
        break;
    }
    const int tailX = x - dx * length, tailY = y - dy * length;
    surface.MoveTo(tailX, tailY);
    surface.LineTo(x, y);
    // The two barbs of the head.
    surface.MoveTo(x - dx * head + dy * head, y - dy * head + dx * head);
    surface.LineTo(x, y);
    surface.LineTo(x - dx * head - dy * head, y - dy * head - dx * head);
    const FontSpec font = surface.SelectFont(m_fontTick);
    const TextMetrics tick = surface.GetTextMetrics();
    const std::string text = Format("%.1f", value) + (label.empty() ? "" : " " + label);
    TextAlign align = TextAlign::Left;
    int tx = tailX + c / 2, ty = tailY - tick.height / 2;
    if (side == 0) {
        ty = top + c / 2;
    } else if (side == 1) {
        ty = m_nPlotBottom - c / 2 - tick.height;
    } else if (side == 3) {
        align = TextAlign::Right;
        tx = tailX - c / 2;
    }
    const TextAlign previous = surface.SetTextAlign(align);
    surface.TextOut(tx, ty, text);
    surface.SetTextAlign(previous);
    surface.SelectFont(font);
}

void CGraph::DrawOffAxisNote(DrawSurface& surface) {
    // Points outside the axes are not drawn: the page says how many there are and where, in
    // the band above the plot, so that a curve cut by the axes is not read as the whole.
    const double xLow = std::min(m_pXAxis->m_dMin, m_pXAxis->m_dMax);
    const double xHigh = std::max(m_pXAxis->m_dMin, m_pXAxis->m_dMax);
    const double yLow = std::min(m_pYAxis->m_dMin, m_pYAxis->m_dMax);
    const double yHigh = std::max(m_pYAxis->m_dMin, m_pYAxis->m_dMax);
    int above = 0, below = 0, left = 0, rightOf = 0;
    for (int k = 0; k < m_nSeriesCount; ++k) {
        const CGraphSeries& series = *m_pSeries[static_cast<std::size_t>(k)];
        for (int i = 0; i < series.GetCount(); ++i) {
            double x = 0, y = 0;
            series.GetPoint(i, x, y);
            above += y > yHigh ? 1 : 0;
            below += y < yLow ? 1 : 0;
            left += x < xLow ? 1 : 0;
            rightOf += x > xHigh ? 1 : 0;
        }
    }
    std::string note;
    auto add = [&note](int n, const char* where) {
        if (n == 0)
            return;
        if (!note.empty())
            note += "; ";
        note += Format("%d point%s %s the axis", n, n == 1 ? "" : "s", where);
    };
    add(above, "above");
    add(below, "below");
    add(left, "left of");
    add(rightOf, "right of");
    if (note.empty())
        return;
    const FontSpec font = surface.SelectFont(m_fontTick);
    const TextAlign align = surface.SetTextAlign(TextAlign::Right);
    surface.TextOut(m_nPlotLeft + m_nPlotWidth, m_nMetricHeight / 4, note);
    surface.SetTextAlign(align);
    surface.SelectFont(font);
}

int CGraph::DashUnit(int metricWidth) {
    return std::max(1, metricWidth / 3);
}

const std::vector<int>& CGraph::SeriesDashPattern(int index) {
    // On and off lengths in dash units, by series position: the main series solid, each
    // overlay a pattern of its own, so that the lines stay apart on a greyscale printer.
    static const std::vector<int> kPatterns[kPaletteSize] = {
        {},      {6, 3}, {2, 2},        {6, 2, 2, 2}, {6, 2, 2, 2, 2, 2},
        {12, 3}, {1, 3}, {12, 3, 3, 3}, {3, 1},       {12, 2, 2, 2, 2, 2, 2, 2},
    };
    return kPatterns[std::max(index, 0) % kPaletteSize];
}

void CGraph::DrawStyledLine(DrawSurface& surface, int x0, int y0, int x1, int y1, int index,
                            int unit, double& phase, const SurfaceRect& clip) {
    const std::vector<int>& pattern = SeriesDashPattern(index);
    if (pattern.empty()) {
        surface.MoveTo(x0, y0);
        surface.LineTo(x1, y1);
        return;
    }
    // The part of the segment inside the clip (Liang-Barsky), so that a point far off the page
    // costs no dashes; the pattern's phase runs on from segment to segment.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(x0 - clip.left), static_cast<double>(clip.right - x0),
                         static_cast<double>(y0 - clip.top), static_cast<double>(clip.bottom - y0)};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return;
    const double length = std::hypot(dx, dy);
    if (!(length > 0))
        return;
    double period = 0;
    for (int v : pattern)
        period += v * unit;
    double pos = t0 * length;
    const double end = t1 * length;
    while (pos < end) {
        // The element of the pattern at the phase, and how much of it is left.
        double at = std::fmod(phase, period), sum = 0;
        std::size_t e = 0;
        while (e + 1 < pattern.size() && at >= sum + pattern[e] * unit) {
            sum += pattern[e] * unit;
            ++e;
        }
        const double left = sum + pattern[e] * unit - at;
        const double stepLength = std::max(std::min(left, end - pos), 1e-9);
        if (e % 2 == 0) {
            const double a = pos / length, b = (pos + stepLength) / length;
            surface.MoveTo(static_cast<int>(std::lround(x0 + dx * a)),
                           static_cast<int>(std::lround(y0 + dy * a)));
            surface.LineTo(static_cast<int>(std::lround(x0 + dx * b)),
                           static_cast<int>(std::lround(y0 + dy * b)));
        }
        pos += stepLength;
        phase += stepLength;
    }
}

void CGraph::DrawMarker(DrawSurface& surface, int x, int y, int r, int index) {
    // The main series keeps its filled circle; each overlay has a shape of its own in the
    // series' pen, filled with the series' brush or with white.
    const BrushSpec white{{255, 255, 255}};
    auto line = [&surface](int ax, int ay, int bx, int by) {
        surface.MoveTo(ax, ay);
        surface.LineTo(bx, by);
    };
    const int s = r + r / 3; // the open shapes a little larger than the circle
    switch (std::max(index, 0) % kPaletteSize) {
    case 0:
        surface.Ellipse(x - r, y - r, x + r, y + r);
        break;
    case 1:
        surface.Rectangle(x - r, y - r, x + r, y + r);
        break;
    case 2:
        line(x, y - s, x + s, y + s);
        line(x + s, y + s, x - s, y + s);
        line(x - s, y + s, x, y - s);
        break;
    case 3:
        line(x, y - s, x + s, y);
        line(x + s, y, x, y + s);
        line(x, y + s, x - s, y);
        line(x - s, y, x, y - s);
        break;
    case 4:
        line(x - s, y - s, x + s, y + s);
        line(x - s, y + s, x + s, y - s);
        break;
    case 5:
        line(x - s, y, x + s, y);
        line(x, y - s, x, y + s);
        break;
    case 6: {
        const BrushSpec previous = surface.SelectBrush(white);
        surface.Ellipse(x - s, y - s, x + s, y + s);
        surface.SelectBrush(previous);
        break;
    }
    case 7: {
        const BrushSpec previous = surface.SelectBrush(white);
        surface.Rectangle(x - s, y - s, x + s, y + s);
        surface.SelectBrush(previous);
        break;
    }
    case 8:
        line(x - s, y, x + s, y);
        line(x, y - s, x, y + s);
        line(x - r, y - r, x + r, y + r);
        line(x - r, y + r, x + r, y - r);
        break;
    default:
        line(x, y + s, x + s, y - s);
        line(x + s, y - s, x - s, y - s);
        line(x - s, y - s, x, y + s);
        break;
    }
    surface.MoveTo(x, y);
}
