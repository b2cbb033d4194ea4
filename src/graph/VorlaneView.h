#pragma once
// The report page of a results document: from top to bottom a title block with the header
// picture, the NPR graph (none in the table mode), the header block with the test's
// identification, the results block with the analysis and the PASS/FAIL verdict, a legend line
// per plotted file and, in the table mode, a table of every point.
//
// One drawing routine serves the screen, the printer and the clipboard bitmap: every position
// is a multiple of the character width c or a sum of line heights h and H measured on the
// surface, so the printed page is the screen page at the printer's resolution; only the graph
// height follows the paper.
//
// The view owns its graph and its overlay documents. It talks to the window that shows it
// through ReportViewHost.

#include "graph/Graph.h"
#include "graph/PrintedPages.h"
#include "graph/ReportViewHost.h"
#include "platform/DrawSurface.h"
#include "results/VorlaneDoc.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CVorlaneView {
public:
    static constexpr int kMaxOverlays = 9;
    static constexpr int kSeriesSlots = 10;

    // Carrier mode starts from the document's settings: "Graph", "xParam" = "Carrier".
    CVorlaneView(CVorlaneDoc& document, ReportViewHost& host);
    ~CVorlaneView();
    CVorlaneView(const CVorlaneView&) = delete;
    CVorlaneView& operator=(const CVorlaneView&) = delete;

    CVorlaneDoc& GetDocument() const { return m_document; }

    // Draws the page; a document without points draws nothing.
    void OnDraw(DrawSurface& surface);
    // Discards any graph and makes a new one from the main document and the overlays.
    void BuildGraph();
    // Makes the series of one document in a slot (0 the main document, k overlay k) and adds
    // it to the graph; without a graph it does nothing (the next BuildGraph makes it).
    void AddDocumentSeries(CVorlaneDoc& document, int slot);
    // One legend line: the file name right-aligned before x, a line in the slot's colour, the
    // notes after it.
    void DrawLegendEntry(DrawSurface& surface, int x, int y, const CVorlaneDoc& document, int slot);
    // Deletes the graph; the next draw builds it again (Graph Setup, end of a sweep).
    void DeleteGraph();
    // Appends the document's points that series 0 does not hold yet (each draw does this):
    // points measured during a sweep are shown without rebuilding the graph.
    void AppendNewPoints();
    // The sweep's new points on a surface that still shows the last screen draw (prepared with
    // OnPrepareDC as for that draw): appends them to series 0 and draws only them. False, with
    // nothing drawn, when the page must be drawn whole instead (no graph shown yet, a rebuild
    // pending, the table mode, fewer points than the series holds).
    bool DrawNewPoints(DrawSurface& surface);

    // Takes over a results document read for Add Line: it gets the main document's units, its
    // series in the next palette colour, and the view is redrawn. False (and the document is
    // left with the caller) when the view already holds 9 overlays.
    bool AddOverlay(std::unique_ptr<CVorlaneDoc>&& overlay);
    int GetOverlayCount() const { return m_nOverlayCount; }
    const CVorlaneDoc* GetOverlay(int index) const;

    // Framework hooks.
    void OnInitialUpdate();
    void OnUpdate();
    // Text mapping; on the screen the viewport origin follows the scroll position.
    void OnPrepareDC(DrawSurface& surface, bool printing);
    // The printed report: pages as high as the surface's drawable height (text mapping). The
    // table goes on over as many pages as it needs, each continuation page with the title block
    // and the column headings again; every page has a footer with the file, the instrument, the
    // definition, the program, the time of printing and "Page k of N". A document without
    // points prints its header and "No measured points". Call between OnBeginPrinting and
    // OnEndPrinting, on a surface prepared with OnPrepareDC.
    int CountPages(DrawSurface& surface);
    void DrawPrintedPage(DrawSurface& surface, int page, const PageFooterInfo& footer);
    int OnPreparePrinting() const { return 1; }
    void OnBeginPrinting() { m_bPrinting = true; }
    void OnEndPrinting() { m_bPrinting = false; }

    // The clipboard copy: the bitmap size from the 10-point "Arial" measured on the memory
    // surface and the graph lines of the last draw; then the page drawn into it without its
    // title block, its graph height from the client area.
    SurfaceSize GetCopyBitmapSize(DrawSurface& memorySurface) const;
    void DrawCopy(DrawSurface& memorySurface);

    CGraph* GetGraph() const { return m_pGraph.get(); }

    // The page's width on a surface: its left margin L, the blocks up to R, and a right margin
    // as wide as the left one. The screen's zoom fits this width to the window.
    int PageWidth(DrawSurface& surface);

    // Fields, as the commands of the view use them.
    bool m_bCopyRender = false;             // drawing into the clipboard bitmap
    int m_nGraphLines = kInitialGraphLines; // height of the graph area in text lines
    bool m_bPrinting = false;
    bool m_bCarrierMode = false; // x values are carrier powers
    bool m_bGraphBuilt = false;
    int m_nCharWidth = 0;  // c of the last draw
    int m_nLineHeight = 0; // h
    int m_nPageLeft = 0;   // L = 10c
    int m_nPageRight = 0;  // R = 120c

private:
    // Before the first draw the scroll height assumes a full graph.
    static constexpr int kInitialGraphLines = 30;

    struct PagePlan {
        int firstPageRows = 0; // table rows on the first page
        int rowsPerPage = 1;   // on each further page
        int pages = 1;
    };
    struct HeaderRow {
        int label; // index of the label, -1 on a value's second line
        std::string text;
    };

    FontSpec MakeFontsAndMeasures(DrawSurface& surface);
    // page -1: the screen page, whole, without footer; 0, 1, ...: a printed page.
    void DrawPageBody(DrawSurface& surface, int page, const PageFooterInfo* footer);
    PagePlan Plan(DrawSurface& surface);
    int FooterHeight(DrawSurface& surface) const;
    void DrawFooter(DrawSurface& surface, int page, int pages, const PageFooterInfo& info);
    std::vector<HeaderRow> HeaderRows(const DrawSurface& surface, int resultsLeft) const;
    int HeaderBlockBottom(const DrawSurface& surface, int top, int resultsLeft) const;
    int ResultsBlockBottom(int top) const;
    int DrawTitleBlock(DrawSurface& surface);
    int DrawGraphArea(DrawSurface& surface, int y);
    // The results block's texts by line; the last line's unit is the verdict when `verdict` is
    // set.
    struct ResultsLine {
        std::string label, value, unit;
        bool verdict = false;
    };
    std::vector<ResultsLine> ResultsLines() const;
    // Above the graph (or the table): the verdict's line with its reason and margin, and its
    // notes; while a sweep measures, its progress instead (UTF-8).
    struct VerdictArea {
        std::string line;
        Rgb colour{0, 0, 0};
        std::vector<std::string> notes;
        bool progress = false;
    };
    VerdictArea VerdictAreaTexts(DrawSurface& surface) const;
    // Its height on the first page (none in the clipboard copy); continuation pages have none.
    int VerdictAreaHeight(DrawSurface& surface) const;
    int DrawVerdictArea(DrawSurface& surface, int top);
    // Under a carrier axis, a point of the main document lies beyond the axis made before it.
    bool CarrierPointsOffAxis() const;
    // Where the results block's labels end, and where its widest label begins (body font).
    int ResultsLabelRight(const DrawSurface& surface) const;
    int ResultsBlockLeft(const DrawSurface& surface, int labelRight) const;
    int DrawHeaderBlock(DrawSurface& surface, int top, int resultsLeft);
    int DrawResultsBlock(DrawSurface& surface, int top, int labelRight);
    int DrawLegendBlock(DrawSurface& surface, int top);
    // The headings and the rows first..end - 1 below `top`.
    void DrawTable(DrawSurface& surface, int top, int first, int end);
    void SetScrollSizes();

    CVorlaneDoc& m_document;
    ReportViewHost& m_host;
    std::array<std::unique_ptr<CVorlaneDoc>, kMaxOverlays> m_pOverlay;
    int m_nOverlayCount = 0;
    std::unique_ptr<CGraph> m_pGraph;
    std::array<CGraphSeries*, kSeriesSlots> m_pSeries{}; // owned by the graph
    int m_nTitleHeight = 0;                              // H
    int m_nGraphTop = 0;        // page y of the graph area in the last draw that showed it
    bool m_bGraphShown = false; // the last draw showed the graph with series 0
    bool m_bScrollSizesSet = false;
    int m_nPage = -1; // the printed page being drawn, -1 on the screen
    // The fonts of one draw.
    FontSpec m_fontBody;
    FontSpec m_fontTitle;
    FontSpec m_fontTableHeader;
    FontSpec m_fontVerdict;
    FontSpec m_fontBodyBold;
    FontSpec m_fontFooter;
    FontSpec m_fontVerdictLine; // UTF-8
    FontSpec m_fontNotes;       // UTF-8
    // Page y of the sweep's progress line in the last screen draw, -1 when none was drawn.
    int m_nProgressTop = -1;
};
