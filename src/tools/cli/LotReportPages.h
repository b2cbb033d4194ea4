#pragma once
// The lot report on paper: the figures of the HTML lot report drawn on A4 pages through the
// printed-page drawing that the results report uses (graph/PrintedPages.h). Every page has the
// title block (the database and the filters), then, flowed from page to page: the counts and
// yields beside the failure causes, the dynamic range with its percentiles, margin and
// capability, the three pictures (the dynamic-range histogram with the required range marked,
// the yield per day, the lot's NPR as a median with a 5-95 % band and the NPR limit), the
// tables per day and per station and the failed tests with their files. A table that does not
// fit goes on over the next pages with its heading and column headings again; a picture is
// never cut. Each page has a footer naming the database, the program, the time of printing and
// "Page k of N".
//
// Every measure comes from the 10-point "Arial" on the surface (the character width c and the
// line height h), as on the results report, so the pages are the same on any resolution.

#include "graph/PrintedPages.h"
#include "store/LotStats.h"

#include <string>
#include <vector>

class LotReportPages : public PrintedPages {
public:
    // `filters`: the filters as LotFilterText says them (empty: every recorded test).
    LotReportPages(const LotStats& stats, std::vector<CurveBand> bands, std::string database,
                   std::string filters);

    int CountPages(DrawSurface& surface) override;
    void DrawPage(DrawSurface& surface, int page, const PageFooterInfo& footer) override;

    enum class Figure { Histogram, YieldPerDay, NprBand };
    struct Column {
        std::string title;
        bool right = false; // numbers are aligned right
        bool wrap = false;  // the one column that takes the room left and wraps its text
    };
    struct Block {
        std::string heading; // empty: none (the block goes on from the one before)
        bool figure = false;
        Figure picture = Figure::Histogram;
        std::vector<Column> columns;
        std::vector<std::vector<std::string>> rows;
    };

private:
    // A block, or the rows [firstRow, endRow) of a table, placed at `top` of a page.
    struct Placed {
        int block = 0;
        int top = 0;
        int firstRow = 0, endRow = 0;
    };
    // The measures of the surface the pages are drawn on.
    struct Measures {
        int c = 1, h = 1, H = 1, headingHeight = 1, footerLine = 1;
        FontSpec body, bold, title, heading, footer, small;
    };

    void Measure(DrawSurface& surface);
    void Layout(DrawSurface& surface);
    // Table measures of a block: each column's width and each row's number of text lines.
    void MeasureTable(DrawSurface& surface, int block);
    int HeadingHeight(const Block& block) const;
    int RowHeight(int block, int row) const;
    int ContentTop() const;
    int ContentBottom(const DrawSurface& surface) const;

    void DrawTitleBlock(DrawSurface& surface);
    void DrawFooter(DrawSurface& surface, int page, const PageFooterInfo& footer);
    void DrawPlaced(DrawSurface& surface, const Placed& placed);
    void DrawTable(DrawSurface& surface, const Placed& placed, int top);
    void DrawFigure(DrawSurface& surface, Figure figure, const SurfaceRect& area);
    void DrawHistogram(DrawSurface& surface, const SurfaceRect& area);
    void DrawYieldPerDay(DrawSurface& surface, const SurfaceRect& area);
    void DrawNprBand(DrawSurface& surface, const SurfaceRect& area);

    LotStats m_stats;
    std::vector<CurveBand> m_bands;
    std::string m_strDatabase;
    std::string m_strFilters;
    std::vector<Block> m_blocks;
    // Per table block: column widths (logical units) and text lines per row.
    std::vector<std::vector<int>> m_columnWidths;
    std::vector<std::vector<int>> m_rowLines;
    std::vector<std::vector<Placed>> m_pages;
    Measures m_m;
    int m_nPageHeight = 0; // the surface the layout was made for
};

// The blocks of the report, in page order: what the pages hold, before any measuring.
std::vector<LotReportPages::Block> LotReportBlocks(const LotStats& stats);
