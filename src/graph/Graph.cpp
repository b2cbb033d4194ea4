#include "graph/Graph.h"

#include "graph/ReportLayout.h"

#include <algorithm>

namespace {

constexpr Rgb kPalette[CGraph::kPaletteSize] = {
    {45, 145, 45},   // green
    {0, 0, 255},     // blue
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

void CGraph::AddLine(double x1, double y1, double x2, double y2) {
    if (m_nLineCount >= kMaxLines)
        return;
    m_Lines[static_cast<std::size_t>(m_nLineCount++)] = Line{x1, y1, x2, y2};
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
    const int n = AxisTickCount(axis);
    const std::vector<std::string> labels = AxisTickLabels(axis);
    surface.SetTextAlign(TextAlign::Right);
    for (int i = 0; i <= n; ++i) {
        int y = ToDeviceY(axis.m_dMin + i * axis.m_dStep);
        surface.MoveTo(m_nPlotLeft - c / 2, y);
        surface.LineTo(m_nPlotLeft + c / 2, y);
        if (m_bGrid) {
            PenSpec previous = surface.SelectPen(gridPen);
            surface.LineTo(m_nPlotLeft + m_nPlotWidth, y);
            surface.SelectPen(previous);
        }
        surface.TextOut(m_nPlotLeft - c, y - h / 2, labels[static_cast<std::size_t>(i)]);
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

void CGraph::DrawHorizontalTicks(DrawSurface& surface, const PenSpec& gridPen) {
    const int h = m_nMetricHeight;
    const CGraphAxis& axis = *m_pXAxis;
    const int n = AxisTickCount(axis);
    const std::vector<std::string> labels = AxisTickLabels(axis);
    surface.SelectFont(m_fontTick);
    surface.SetTextAlign(TextAlign::Center);
    for (int i = 0; i <= n; ++i) {
        int x = ToDeviceX(axis.m_dMin + i * axis.m_dStep);
        surface.MoveTo(x, m_nPlotBottom + h / 3);
        surface.LineTo(x, m_nPlotBottom - h / 3);
        if (m_bGrid) {
            PenSpec previous = surface.SelectPen(gridPen);
            surface.LineTo(x, m_nPlotBottom - m_nPlotHeight);
            surface.SelectPen(previous);
        }
        surface.TextOut(x, m_nPlotBottom + h / 2, labels[static_cast<std::size_t>(i)]);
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
    const BrushSpec brush = surface.SelectBrush(BrushSpec{GetColor(index)});
    const PenSpec pen = surface.SelectPen(
        AtLeastMinWidth(surface, PenSpec{PenStyle::Solid, c / 5, GetColor(index)}));
    bool& drawnAny = m_bDrawnAny[static_cast<std::size_t>(index)];
    if (first == 0) {
        drawnAny = false;
    } else {
        double dx = 0, dy = 0;
        series.GetPoint(first - 1, dx, dy);
        surface.MoveTo(ToDeviceX(dx), ToDeviceY(dy));
    }
    for (int i = first; i < series.GetCount(); ++i) {
        double dx = 0, dy = 0;
        series.GetPoint(i, dx, dy);
        const int x = ToDeviceX(dx), y = ToDeviceY(dy);
        const bool inside = m_nPlotLeft <= x && x <= right && top <= y && y <= m_nPlotBottom;
        if (inside) {
            // A line joins an inside point to the previous point, inside or not, once any
            // marker of this series has been drawn; the clip cuts it at the plot edge.
            if (i > 0 && drawnAny)
                surface.LineTo(x, y);
            surface.Ellipse(x - r, y - r, x + r, y + r);
            drawnAny = true;
        }
        surface.MoveTo(x, y);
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
    for (int i = 0; i < m_nLineCount; ++i) {
        const Line& line = m_Lines[static_cast<std::size_t>(i)];
        surface.MoveTo(ClampX(ToDeviceX(line.x1)), ClampY(ToDeviceY(line.y1)));
        surface.LineTo(ClampX(ToDeviceX(line.x2)), ClampY(ToDeviceY(line.y2)));
    }
    surface.SelectPen(pen);
}
