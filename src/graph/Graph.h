#pragma once
// The NPR graph: an x/y line graph with markers, drawn onto a drawing surface. An optional
// title, two axes with ticks, tick labels and titles, a dotted grid and frame, up to 20 series
// in a fixed palette, an optional legend and up to 20 straight reference lines.
//
// Every size comes from the surface: the graph fills the surface's window extent and takes its
// measures from fonts made on the surface at each draw, so the same graph draws on a screen,
// a printer or a bitmap. All coordinates are integer logical units; integer divisions truncate.
// The axis ranges are fixed by the owner; the graph never scales itself to its data.

#include "graph/GraphAxis.h"
#include "graph/GraphSeries.h"
#include "platform/DrawSurface.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CGraph {
public:
    static constexpr int kMaxSeries = 20;
    static constexpr int kMaxLines = 20;
    static constexpr int kPaletteSize = 10;

    CGraph(std::string title, bool grid);
    ~CGraph();
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    // Takes the series over and returns true; with 20 series already in the table it returns
    // false and leaves the series with the caller.
    bool AddSeries(std::unique_ptr<CGraphSeries>&& series);
    // A reference line in data coordinates; ignored once 20 lines exist. A line with a label
    // (an end of the passing range worked out beyond the measured points: "extrapolated") is
    // dashed and has its label at its top.
    void AddLine(double x1, double y1, double x2, double y2, std::string label = {});
    // A notice in the band above the plot, at its left (the axis limits a file gave that could
    // not be used); empty for none.
    void SetNotice(std::string notice) { m_strNotice = std::move(notice); }
    const std::string& GetNotice() const { return m_strNotice; }
    void SetXAxis(std::unique_ptr<CGraphAxis> axis);
    void SetYAxis(std::unique_ptr<CGraphAxis> axis);

    // The palette colour of a series position. Positions beyond the tenth use the palette again
    // from its start.
    static Rgb GetColor(int index);

    // Data to logical coordinates and clamping into the plot rectangle; valid during and after
    // a draw that had both axes. An axis whose minimum equals its maximum maps every value to
    // the start of the axis (plot left, plot bottom).
    int ToDeviceX(double x) const;
    int ToDeviceY(double y) const;
    int ClampX(int px) const;
    int ClampY(int py) const;

    void Draw(DrawSurface& surface);
    // Draws the points of one series from `first` on (and the line that joins them to the point
    // before), then the reference lines again, with the layout of the last Draw: a point added
    // during a sweep costs the same however many points the series already holds.
    void DrawSeriesFrom(DrawSurface& surface, int index, int first);

    // How the series at a position is told apart without colour: the on and off lengths of its
    // line in dash units (empty: solid) and the shape of its markers. Shared with the page's
    // legend, which shows each series' line.
    static const std::vector<int>& SeriesDashPattern(int index);
    static int DashUnit(int metricWidth);
    // A line of the series' pattern from (x0, y0) to (x1, y1), with the current pen, only its
    // part inside `clip`; `phase` carries the pattern on to the next segment.
    static void DrawStyledLine(DrawSurface& surface, int x0, int y0, int x1, int y1, int index,
                               int unit, double& phase, const SurfaceRect& clip);
    // The marker of the series at (x, y), radius r, with the current pen and brush.
    static void DrawMarker(DrawSurface& surface, int x, int y, int r, int index);

    int GetSeriesCount() const { return m_nSeriesCount; }
    CGraphSeries* GetSeries(int index) const;
    int GetLineCount() const { return m_nLineCount; }
    const CGraphAxis* GetXAxis() const { return m_pXAxis.get(); }
    const CGraphAxis* GetYAxis() const { return m_pYAxis.get(); }
    // The plot rectangle of the last draw: left, top = bottom - height, right, bottom.
    SurfaceRect GetPlotRect() const;
    int GetLegendWidth() const { return m_nLegendWidth; }

private:
    struct Line {
        double x1, y1, x2, y2;
        std::string label;
    };

    void MakeFonts(DrawSurface& surface);
    void ReleaseFonts();
    void MeasureLayout(DrawSurface& surface);
    void DrawTitle(DrawSurface& surface);
    void DrawAxes(DrawSurface& surface);
    void DrawVerticalTicks(DrawSurface& surface, const PenSpec& gridPen);
    // The vertical axis with the tick step its labels (this high) need at the plot's height.
    CGraphAxis VerticalTickAxis(int labelHeight) const;
    // The horizontal axis with the tick step its labels need at the plot's width.
    CGraphAxis HorizontalTickAxis(const DrawSurface& surface) const;
    void DrawHorizontalTicks(DrawSurface& surface, const PenSpec& gridPen);
    void DrawFrame(DrawSurface& surface, const PenSpec& framePen);
    void DrawLegend(DrawSurface& surface);
    void DrawSeries(DrawSurface& surface);
    void DrawOneSeries(DrawSurface& surface, const CGraphSeries& series, int index, int first = 0);
    void DrawReferenceLines(DrawSurface& surface);
    // An arrow at the frame for a reference line outside the axes (side 0 above, 1 below,
    // 2 left, 3 right), with its value and the line's label; `order` sets arrows apart.
    void DrawOffAxisArrow(DrawSurface& surface, int side, double value, int order,
                          const std::string& label);
    // "3 points above the axis" and the like, above the plot, when points lie outside the axes.
    void DrawOffAxisNote(DrawSurface& surface);
    bool CanMap() const; // both axes set and neither of zero span

    std::array<std::unique_ptr<CGraphSeries>, kMaxSeries> m_pSeries;
    int m_nSeriesCount = 0;
    int m_nLongestName = 0;
    int m_nLegendWidth = 0;
    int m_nUsableHeight = 0;
    int m_nUsableWidth = 0;
    int m_nMetricHeight = 0;
    int m_nMetricWidth = 0;
    int m_nPlotBottom = 0;
    int m_nPlotLeft = 0;
    int m_nPlotHeight = 0;
    int m_nPlotWidth = 0;
    std::string m_strTitle;
    std::string m_strNotice;
    bool m_bGrid;
    int m_nLineCount = 0;
    std::array<Line, kMaxLines> m_Lines{};
    // The six fonts of one draw.
    FontSpec m_fontTick;
    FontSpec m_fontAxisY;
    FontSpec m_fontTitle;
    FontSpec m_fontLegend;
    FontSpec m_fontMetric;
    FontSpec m_fontAxisX;
    int m_nLegendCharWidth = 0;
    int m_nLegendLineHeight = 0;
    std::unique_ptr<CGraphAxis> m_pXAxis;
    std::unique_ptr<CGraphAxis> m_pYAxis;
    // Per series: a marker of it has been drawn by the last Draw or DrawSeriesFrom, so the next
    // inside point is joined to the point before it.
    std::array<bool, kMaxSeries> m_bDrawnAny{};
};
