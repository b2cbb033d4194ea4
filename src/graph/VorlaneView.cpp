#include "graph/VorlaneView.h"

#include "graph/ReportLayout.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "results/Verdict.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace {

constexpr Rgb kBlack{0, 0, 0};

// Text at a position with an alignment, the alignment left as it was found.
void TextAt(DrawSurface& surface, TextAlign align, int x, int y, const std::string& text) {
    TextAlign previous = surface.SetTextAlign(align);
    surface.TextOut(x, y, text);
    surface.SetTextAlign(previous);
}

// A rule of the page with the current pen, never thinner than 0.2 mm on paper.
void LineAt(DrawSurface& surface, int x1, int y1, int x2, int y2) {
    const PenSpec pen = surface.SelectPen(AtLeastMinWidth(surface, surface.GetPen()));
    surface.MoveTo(x1, y1);
    surface.LineTo(x2, y2);
    surface.SelectPen(pen);
}

// The carrier power where the curve of (carrier, NPR) crosses the acceptable NPR at the crossing
// the analysis found at `input` (display units): of the segments whose NPR crosses the limit,
// the one whose crossing input lies nearest; the carrier of the nearest point when the range
// ends at a point (the last point passes).
float CarrierAtCrossing(const CVorlaneDoc& doc, float input) {
    const double limit = D(doc.m_fSpecLimit);
    double best = -1, carrier = D(input);
    for (int i = 0; i < doc.m_nCount; ++i) {
        const double distance = std::fabs(D(doc.GetInput(i)) - D(input));
        if (best < 0 || distance < best) {
            best = distance;
            carrier = D(doc.GetCarrier(i));
        }
    }
    for (int i = 0; i + 1 < doc.m_nCount; ++i) {
        const double a = D(doc.GetNpr(i)) - limit, b = D(doc.GetNpr(i + 1)) - limit;
        if (a == b || (a > 0 && b > 0) || (a < 0 && b < 0))
            continue;
        const double t = a / (a - b);
        const double in = D(doc.GetInput(i)) + t * (D(doc.GetInput(i + 1)) - D(doc.GetInput(i)));
        const double distance = std::fabs(in - D(input));
        if (distance <= best) {
            best = distance;
            carrier = D(doc.GetCarrier(i)) + t * (D(doc.GetCarrier(i + 1)) - D(doc.GetCarrier(i)));
        }
    }
    return static_cast<float>(carrier);
}

// A value as the page prints it ("%5.1f" by default), never "-0.0": a value that rounds to zero
// prints as 0.
std::string ValueText(float value, int decimals = 1, int width = 5) {
    const double v = D(value);
    const double half = 0.5 * std::pow(10.0, -decimals);
    return Format("%*.*f", width, decimals, std::fabs(v) < half ? 0.0 : v);
}

// "PASS 19.8 dB": a file's verdict and dynamic range for its legend line; "INCOMPLETE" alone
// for part of a sweep, which is not judged; nothing while there is no verdict.
std::string LegendSummary(const CVorlaneDoc& doc) {
    const std::optional<TestVerdict> verdict = JudgeTest(doc);
    if (!verdict)
        return "";
    switch (verdict->verdict) {
    case Verdict::Pass:
    case Verdict::Fail:
        return std::string(VerdictName(verdict->verdict)) + " " +
               ValueText(verdict->dynamicRange, 1, 0) + " dB";
    case Verdict::Incomplete:
        return VerdictName(verdict->verdict);
    }
    return "";
}

// The colour of a verdict's words: PASS green, FAIL red, INCOMPLETE amber, as the window's
// verdict pane shows them.
Rgb VerdictColour(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return Rgb{26, 127, 55};
    case Verdict::Fail:
        return Rgb{198, 40, 40};
    case Verdict::Incomplete:
        return Rgb{176, 96, 0};
    }
    return kBlack;
}

// "Measuring: 12 of 51 steps" while a sweep adds points that are not analysed yet.
std::string ProgressText(const CVorlaneDoc& doc) {
    if (doc.m_nPlannedSteps > 0)
        return Format("Measuring: %d of %d steps", doc.m_nCount.get(), doc.m_nPlannedSteps);
    return Format("Measuring: %d steps", doc.m_nCount.get());
}

// The span an axis is drawn over when it follows the data: from `low` to `high` widened to
// whole steps of the span's own tick step, and never of zero width.
std::pair<float, float> SpanOverData(float low, float high) {
    if (!(high > low)) {
        low -= 1.0f;
        high += 1.0f;
    }
    const double step = AxisStepForSpan(high - low);
    const double first = std::floor(D(low) / step) * step;
    double last = std::ceil(D(high) / step) * step;
    if (last <= first)
        last = first + step;
    return {static_cast<float>(first), static_cast<float>(last)};
}

} // namespace

CVorlaneView::CVorlaneView(CVorlaneDoc& document, ReportViewHost& host)
    : m_document(document), m_host(host) {
    m_bCarrierMode =
        document.GetSettings().GetProfileString("Graph", "xParam", "Input") == "Carrier";
}

CVorlaneView::~CVorlaneView() = default;

const CVorlaneDoc* CVorlaneView::GetOverlay(int index) const {
    if (index < 0 || index >= m_nOverlayCount)
        return nullptr;
    return m_pOverlay[static_cast<std::size_t>(index)].get();
}

void CVorlaneView::DeleteGraph() {
    m_pGraph.reset();
    m_pSeries.fill(nullptr);
    m_bGraphBuilt = false;
    m_bGraphShown = false;
}

bool CVorlaneView::AddOverlay(std::unique_ptr<CVorlaneDoc>&& overlay) {
    if (!overlay || m_nOverlayCount >= kMaxOverlays)
        return false;
    CVorlaneDoc& doc = *overlay;
    m_pOverlay[static_cast<std::size_t>(m_nOverlayCount)] = std::move(overlay);
    ++m_nOverlayCount;
    doc.m_nUnits = m_document.m_nUnits;
    AddDocumentSeries(doc, m_nOverlayCount);
    m_host.Invalidate(true);
    return true;
}

// --- Graph ----------------------------------------------------------------------------------

void CVorlaneView::BuildGraph() {
    DeleteGraph();
    m_pGraph = std::make_unique<CGraph>("", true);
    AddDocumentSeries(m_document, 0);
    for (int k = 1; k <= m_nOverlayCount; ++k)
        AddDocumentSeries(*m_pOverlay[static_cast<std::size_t>(k - 1)], k);

    const CVorlaneDoc& doc = m_document;
    float xMin = doc.GetGraphXMin(), xMax = doc.GetGraphXMax();
    float yMin = doc.GetGraphYMin(), yMax = doc.GetGraphYMax();
    // The span of the plotted data, over the main document and the overlays.
    float dataXLow = 0, dataXHigh = 0, dataYLow = 0, dataYHigh = 0;
    bool anyData = false;
    for (int k = 0; k <= m_nOverlayCount; ++k) {
        const CVorlaneDoc& d = k == 0 ? doc : *m_pOverlay[static_cast<std::size_t>(k - 1)];
        for (int i = 0; i < d.m_nCount; ++i) {
            const float x = m_bCarrierMode ? d.GetCarrier(i) : d.GetInput(i), y = d.GetNpr(i);
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            dataXLow = anyData ? std::min(dataXLow, x) : x;
            dataXHigh = anyData ? std::max(dataXHigh, x) : x;
            dataYLow = anyData ? std::min(dataYLow, y) : y;
            dataYHigh = anyData ? std::max(dataYHigh, y) : y;
            anyData = true;
        }
    }
    std::string notice;
    if (m_bCarrierMode && anyData) {
        // The definition's axis is of input powers; the carrier powers lie elsewhere.
        std::tie(xMin, xMax) = SpanOverData(dataXLow, dataXHigh);
    } else if (!(xMax > xMin)) {
        notice = Format("X axis of the file (%.1f to %.1f) unusable", D(xMin), D(xMax));
        std::tie(xMin, xMax) =
            anyData ? SpanOverData(dataXLow, dataXHigh) : SpanOverData(xMin, xMax);
    }
    if (!(yMax > yMin)) {
        notice += (notice.empty() ? "" : "; ") +
                  Format("Y axis of the file (%.1f to %.1f) unusable", D(yMin), D(yMax));
        std::tie(yMin, yMax) =
            anyData ? SpanOverData(dataYLow, dataYHigh) : SpanOverData(yMin, yMax);
    }
    if (!notice.empty())
        m_pGraph->SetNotice(notice + ": drawn over the data's span");
    std::string xTitle = m_bCarrierMode ? "Carrier Power (" : "Input Power (";
    xTitle += doc.GetUnitsName();
    xTitle += ")";
    m_pGraph->SetXAxis(
        std::make_unique<CGraphAxis>(D(xMin), D(xMax), AxisStepForSpan(xMax - xMin), xTitle));
    m_pGraph->SetYAxis(
        std::make_unique<CGraphAxis>(D(yMin), D(yMax), AxisStepForSpan(yMax - yMin), "NPR (dB)"));

    if (doc.m_fSpecLimit > 0.1f) {
        m_pGraph->AddLine(D(xMin), D(doc.m_fSpecLimit), D(xMax), D(doc.m_fSpecLimit));
        float minPassing = doc.GetMinPassing(), maxPassing = doc.GetMaxPassing();
        if (m_bCarrierMode) {
            // The passing range is found on input powers; under a carrier axis its lines stand
            // where the plotted curve crosses the limit.
            if (doc.HasMinPassing())
                minPassing = CarrierAtCrossing(doc, minPassing);
            if (doc.HasMaxPassing())
                maxPassing = CarrierAtCrossing(doc, maxPassing);
        }
        // An end worked out beyond the measured points says so at its line.
        const std::optional<TestVerdict> verdict = JudgeTest(doc);
        const bool minExtrapolated = verdict && verdict->minExtrapolated;
        const bool maxExtrapolated = verdict && verdict->maxExtrapolated;
        if (minPassing > -1000.0f)
            m_pGraph->AddLine(D(minPassing), D(yMin), D(minPassing), D(yMax),
                              minExtrapolated ? "extrapolated" : "");
        if (doc.HasMaxPassing())
            m_pGraph->AddLine(D(maxPassing), D(yMin), D(maxPassing), D(yMax),
                              maxExtrapolated ? "extrapolated" : "");
    }
    m_bGraphBuilt = true;
}

void CVorlaneView::AddDocumentSeries(CVorlaneDoc& document, int slot) {
    document.m_nUnits = m_document.m_nUnits;
    if (!m_pGraph || slot < 0 || slot >= kSeriesSlots)
        return;
    // No name: the graph draws no legend of its own; the page has one.
    auto series = std::make_unique<CGraphSeries>("");
    for (int i = 0; i < document.m_nCount; ++i) {
        float x = m_bCarrierMode ? document.GetCarrier(i) : document.GetInput(i);
        if (!series->AddPoint(D(x), D(document.GetNpr(i))))
            break;
    }
    CGraphSeries* raw = series.get();
    if (m_pGraph->AddSeries(std::move(series)))
        m_pSeries[static_cast<std::size_t>(slot)] = raw;
}

bool CVorlaneView::CarrierPointsOffAxis() const {
    // The carrier axis spans the carrier powers measured when it was made; a sweep's later
    // points may lie beyond it, and then the graph is made again.
    const CGraphAxis* axis = m_pGraph ? m_pGraph->GetXAxis() : nullptr;
    if (!m_bCarrierMode || !axis)
        return false;
    const double low = std::min(axis->m_dMin, axis->m_dMax);
    const double high = std::max(axis->m_dMin, axis->m_dMax);
    for (int i = 0; i < m_document.m_nCount; ++i) {
        const double x = D(m_document.GetCarrier(i));
        if (std::isfinite(x) && (x < low || x > high))
            return true;
    }
    return false;
}

void CVorlaneView::AppendNewPoints() {
    // Points measured since the last draw; the graph is not rebuilt for them.
    CGraphSeries* series = m_pSeries[0];
    if (!series)
        return;
    for (int i = series->GetCount(); i < m_document.m_nCount; ++i) {
        float x = m_bCarrierMode ? m_document.GetCarrier(i) : m_document.GetInput(i);
        if (!series->AddPoint(D(x), D(m_document.GetNpr(i))))
            break;
    }
}

bool CVorlaneView::DrawNewPoints(DrawSurface& surface) {
    CGraphSeries* series = m_pSeries[0];
    const CVorlaneDoc& doc = m_document;
    if (!m_bGraphShown || !m_bGraphBuilt || !series || doc.m_bGraphChanged ||
        doc.m_viewMode == ViewMode::Table ||
        (doc.m_viewMode == ViewMode::CarrierPower) != m_bCarrierMode ||
        doc.m_nCount < series->GetCount() || CarrierPointsOffAxis()) {
        return false;
    }
    const int first = series->GetCount();
    if (first == doc.m_nCount)
        return true;
    // The mapping of DrawGraphArea, from the measures of the last draw.
    surface.SaveState();
    const SurfacePoint viewportOrg = surface.GetViewportOrg();
    const SurfaceSize area{110 * m_nCharWidth, m_nGraphLines * m_nLineHeight};
    surface.SetMapMode(MapMode::Anisotropic);
    surface.SetWindowOrg({0, 0});
    surface.SetWindowExt(area);
    surface.SetViewportOrg({m_nPageLeft + viewportOrg.x, m_nGraphTop + viewportOrg.y});
    surface.SetViewportExt(area);
    AppendNewPoints();
    m_pGraph->DrawSeriesFrom(surface, 0, first);
    surface.RestoreState();
    // The progress line above the graph counts the new points too.
    if (m_nProgressTop >= 0) {
        const FontSpec font = surface.SelectFont(surface.PointFont(120, "Arial Bold"));
        TextAt(surface, TextAlign::Left, m_nPageLeft, m_nProgressTop, ProgressText(doc));
        surface.SelectFont(font);
    }
    return true;
}

// --- Page -----------------------------------------------------------------------------------

FontSpec CVorlaneView::MakeFontsAndMeasures(DrawSurface& surface) {
    m_fontBody = surface.PointFont(100, "Arial");
    m_fontTitle = surface.PointFont(160, "Arial");
    m_fontTableHeader = surface.PointFont(100, "Arial bold");
    m_fontVerdict = surface.PointFont(160, "Arial Bold");
    m_fontBodyBold = surface.PointFont(100, "Arial Bold");
    m_fontFooter = surface.PointFont(80, "Arial");
    // The verdict's line and its notes are the program's own words, with "≥" and "−".
    m_fontVerdictLine = surface.PointFont(120, "Arial Bold");
    m_fontVerdictLine.charset = TextCharset::Utf8;
    m_fontNotes = m_fontBody;
    m_fontNotes.charset = TextCharset::Utf8;
    FontSpec previous = surface.SelectFont(m_fontTitle);
    m_nTitleHeight = surface.GetTextMetrics().height;
    surface.SelectFont(m_fontBody);
    TextMetrics body = surface.GetTextMetrics();
    m_nCharWidth = body.aveCharWidth;
    m_nLineHeight = body.height;
    m_nPageLeft = 10 * m_nCharWidth;
    m_nPageRight = 120 * m_nCharWidth;
    return previous;
}

int CVorlaneView::PageWidth(DrawSurface& surface) {
    // The measures of the last draw stay: a sweep's next points are drawn with them.
    const int c = m_nCharWidth, h = m_nLineHeight, H = m_nTitleHeight;
    const int left = m_nPageLeft, right = m_nPageRight;
    const FontSpec previous = MakeFontsAndMeasures(surface);
    surface.SelectFont(previous);
    const int width = m_nPageRight + m_nPageLeft;
    m_fontBody = m_fontTitle = m_fontTableHeader = m_fontVerdict = m_fontFooter = FontSpec{};
    m_fontVerdictLine = m_fontNotes = FontSpec{};
    m_nCharWidth = c;
    m_nLineHeight = h;
    m_nTitleHeight = H;
    m_nPageLeft = left;
    m_nPageRight = right;
    return width;
}

void CVorlaneView::OnDraw(DrawSurface& surface) {
    m_bGraphShown = false;
    if (m_document.m_nCount <= 0)
        return; // the screen of a document without points stays empty
    DrawPageBody(surface, -1, nullptr);
}

void CVorlaneView::DrawPageBody(DrawSurface& surface, int page, const PageFooterInfo* footer) {
    CVorlaneDoc& doc = m_document;
    m_bGraphShown = false;
    m_nPage = page;
    m_bCarrierMode = doc.m_viewMode == ViewMode::CarrierPower;
    m_nProgressTop = -1;
    if (doc.m_bGraphChanged) {
        m_bGraphBuilt = false;
        doc.m_bGraphChanged = false;
    }
    const FontSpec previousFont = MakeFontsAndMeasures(surface);
    surface.SetTextColor(kBlack);
    const PagePlan plan = Plan(surface);

    if (page > 0) {
        // A page that continues the table: the title block, the column headings again, rows.
        const int y = DrawTitleBlock(surface);
        const int first = plan.firstPageRows + (page - 1) * plan.rowsPerPage;
        DrawTable(surface, y, first, std::min(doc.m_nCount.get(), first + plan.rowsPerPage));
    } else {
        int y = m_bCopyRender ? 0 : DrawTitleBlock(surface);
        if (doc.m_nCount <= 0) {
            // A file without points: its identification, and why there is nothing else.
            const FontSpec font = surface.SelectFont(m_fontTitle);
            TextAt(surface, TextAlign::Center, m_nPageLeft + (m_nPageRight - m_nPageLeft) / 2,
                   y + m_nLineHeight, "No measured points");
            surface.SelectFont(font);
            y += 3 * m_nLineHeight + m_nTitleHeight;
        } else {
            if (!m_bCopyRender)
                y = DrawVerdictArea(surface, y);
            switch (doc.m_viewMode) {
            case ViewMode::Graph:
            case ViewMode::CarrierPower:
                y = DrawGraphArea(surface, y);
                break;
            case ViewMode::Table:
                y += 3 * m_nLineHeight;
                break;
            }
        }

        const int top = y;
        int bottom = top;
        surface.SelectFont(m_fontBody);
        const int resultsLabelRight = ResultsLabelRight(surface);
        bottom = std::max(
            bottom, DrawHeaderBlock(surface, top, ResultsBlockLeft(surface, resultsLabelRight)));
        if (doc.m_nCount > 0) {
            bottom = std::max(bottom, DrawResultsBlock(surface, top, resultsLabelRight));
            if (doc.m_viewMode == ViewMode::Table)
                DrawTable(surface, bottom, 0, page < 0 ? doc.m_nCount.get() : plan.firstPageRows);
            else
                bottom = DrawLegendBlock(surface, bottom);
        }
    }
    if (page >= 0 && footer)
        DrawFooter(surface, page, plan.pages, *footer);

    surface.SelectFont(previousFont);
    m_fontBody = m_fontTitle = m_fontTableHeader = m_fontVerdict = m_fontFooter = FontSpec{};
    m_fontVerdictLine = m_fontNotes = FontSpec{};
    m_nPage = -1;
}

int CVorlaneView::FooterHeight(DrawSurface& surface) const {
    const FontSpec font = surface.SelectFont(m_fontFooter);
    const int fh = surface.GetTextMetrics().height;
    surface.SelectFont(font);
    return 3 * fh; // a rule half a line above two lines of text
}

CVorlaneView::PagePlan CVorlaneView::Plan(DrawSurface& surface) {
    PagePlan plan;
    const CVorlaneDoc& doc = m_document;
    if (m_nPage < 0 || doc.m_viewMode != ViewMode::Table || doc.m_nCount <= 0)
        return plan; // the screen shows every row; a graph page is one page
    const int h = std::max(m_nLineHeight, 1), H = m_nTitleHeight;
    const int footerTop = surface.GetVertRes() - FooterHeight(surface);
    const int titleBottom = 3 * h + 2 * H;
    // The first page: the blocks three lines below the title block, the table below them.
    const FontSpec font = surface.SelectFont(m_fontBody);
    const int labelRight = ResultsLabelRight(surface);
    const int top = titleBottom + VerdictAreaHeight(surface) + 3 * h;
    const int blocksBottom =
        std::max(HeaderBlockBottom(surface, top, ResultsBlockLeft(surface, labelRight)),
                 ResultsBlockBottom(top));
    surface.SelectFont(font);
    const int firstRow = blocksBottom + h + 3 * h;
    const int nextRow = titleBottom + h + 3 * h;
    plan.firstPageRows = std::clamp((footerTop - firstRow) / h, 0, doc.m_nCount.get());
    plan.rowsPerPage = std::max(1, (footerTop - nextRow) / h);
    const int rest = doc.m_nCount - plan.firstPageRows;
    plan.pages = 1 + (rest + plan.rowsPerPage - 1) / plan.rowsPerPage;
    return plan;
}

int CVorlaneView::CountPages(DrawSurface& surface) {
    m_nPage = 0;
    const FontSpec previous = MakeFontsAndMeasures(surface);
    const int pages = Plan(surface).pages;
    surface.SelectFont(previous);
    m_nPage = -1;
    return pages;
}

void CVorlaneView::DrawPrintedPage(DrawSurface& surface, int page, const PageFooterInfo& footer) {
    DrawPageBody(surface, std::max(page, 0), &footer);
}

void CVorlaneView::DrawFooter(DrawSurface& surface, int page, int pages,
                              const PageFooterInfo& info) {
    // Where the page comes from: the results file, the instrument, the sweep definition, the
    // program and when it was printed, and which page of how many.
    const CVorlaneDoc& doc = m_document;
    const int L = m_nPageLeft, R = m_nPageRight;
    const FontSpec font = surface.SelectFont(m_fontFooter);
    const int fh = surface.GetTextMetrics().height;
    const int bottom = surface.GetVertRes();
    LineAt(surface, L, bottom - 2 * fh - fh / 2, R, bottom - 2 * fh - fh / 2);
    std::string first = "File: " + Printable(FileNameAsFileText(doc.GetDisplayName()));
    if (!doc.m_strTestName.empty())
        first += "    Test: " + Printable(doc.m_strTestName);
    std::string instrument = Printable(doc.m_strInstrumentModel);
    if (!doc.m_strInstrumentSerial.empty())
        instrument += (instrument.empty() ? "SN " : " SN ") + Printable(doc.m_strInstrumentSerial);
    if (!doc.m_strInstrumentFirmware.empty())
        instrument += (instrument.empty() ? "firmware " : " firmware ") +
                      Printable(doc.m_strInstrumentFirmware);
    if (!instrument.empty())
        first += "    Instrument: " + instrument;
    const std::string pageText = Format("Page %d of %d", page + 1, pages);
    const int pageWidth = surface.GetTextWidth(pageText);
    TextAt(surface, TextAlign::Left, L, bottom - 2 * fh, FitText(surface, first, R - L));
    TextAt(surface, TextAlign::Left, L, bottom - fh,
           FitText(surface, "Printed " + info.printedAt + " by " + info.software,
                   R - L - pageWidth - m_nCharWidth));
    TextAt(surface, TextAlign::Right, R, bottom - fh, pageText);
    surface.SelectFont(font);
}

int CVorlaneView::DrawTitleBlock(DrawSurface& surface) {
    const int c = m_nCharWidth, h = m_nLineHeight, H = m_nTitleHeight;
    const int L = m_nPageLeft, R = m_nPageRight;
    const int y0 = h;
    if (const Picture* picture = m_host.GetHeaderPicture()) {
        surface.StretchPicture(*picture,
                               SurfaceRect{L, y0 + 1, L + 16 * c, y0 + 1 + 2 * h + 2 * H - 1},
                               SurfaceRect{0, 0, 300, 245});
    }
    LineAt(surface, L, y0, R, y0);
    const FontSpec font = surface.SelectFont(m_fontTitle);
    TextAt(surface, TextAlign::Center, L + (R - L) / 2, 2 * h, "Noise Power Ratio");
    const bool table = m_document.m_viewMode == ViewMode::Table && m_document.m_nCount > 0;
    TextAt(surface, TextAlign::Center, L + (R - L) / 2, 2 * h + H,
           table ? "Power Sweep Table" : "Power Sweep Graph");
    surface.SelectFont(font);
    LineAt(surface, L, 3 * h + 2 * H, R, 3 * h + 2 * H);

    if (m_nPage > 0)
        return 3 * h + 2 * H; // a continuation page keeps the graph lines of the first
    int pageHeight = m_bPrinting ? surface.GetVertRes() : m_host.GetClientRect().Height();
    if (m_nPage == 0)
        pageHeight -= FooterHeight(surface);  // the graph leaves the footer its room
    pageHeight -= VerdictAreaHeight(surface); // and the verdict above it its own
    m_nGraphLines = GraphLinesForPage(pageHeight, h, m_nOverlayCount);
    return 3 * h + 2 * H;
}

int CVorlaneView::DrawGraphArea(DrawSurface& surface, int y) {
    const int c = m_nCharWidth, h = m_nLineHeight;
    const SurfaceSize viewportExt = surface.GetViewportExt();
    const SurfacePoint viewportOrg = surface.GetViewportOrg();
    const SurfaceSize windowExt = surface.GetWindowExt();
    // The graph's logical (0, 0) is the top-left corner of the graph area, at the page's scale.
    const SurfaceSize area{110 * c, m_nGraphLines * h};
    surface.SetMapMode(MapMode::Anisotropic);
    surface.SetWindowOrg({0, 0});
    surface.SetWindowExt(area);
    surface.SetViewportOrg({m_nPageLeft + viewportOrg.x, y + viewportOrg.y});
    surface.SetViewportExt(area);

    if (m_bGraphBuilt && CarrierPointsOffAxis())
        m_bGraphBuilt = false;
    if (!m_bGraphBuilt)
        BuildGraph();
    AppendNewPoints();
    if (m_bGraphBuilt)
        m_pGraph->Draw(surface);
    m_nGraphTop = y;
    m_bGraphShown = m_bGraphBuilt && m_pSeries[0] != nullptr && !m_bCopyRender && !m_bPrinting;

    y += m_nGraphLines * h;
    surface.SetViewportOrg(viewportOrg);
    surface.SetWindowExt({windowExt.cx, y + 18 * h});
    surface.SetViewportExt({viewportExt.cx, y + 18 * h});
    return y;
}

std::vector<CVorlaneView::HeaderRow> CVorlaneView::HeaderRows(const DrawSurface& surface,
                                                              int resultsLeft) const {
    const int c = m_nCharWidth, L = m_nPageLeft;
    const CVorlaneDoc& doc = m_document;
    const std::string values[] = {doc.m_strDateSaved, doc.m_strTestName, doc.m_strTechnician,
                                  doc.m_strModel,     doc.m_strSerial,   doc.GetFreqRange(),
                                  doc.GetNotchFreq()};
    // A value longer than its column goes on over a second and a third line, and is cut one
    // character before the results block only after that (the opaque text cells would otherwise
    // chop both texts where they meet). A serial number is never cut: it takes the lines it needs,
    // as its last digits are what tell two units apart.
    const int room = std::max(resultsLeft - c - (L + 31 * c), c);
    std::vector<HeaderRow> rows;
    for (int i = 0; i < 7; ++i) {
        const bool serial = i == 4;
        const std::vector<std::string> lines =
            WrapText(surface, Printable(values[i]), room, serial ? 64 : 3);
        for (std::size_t k = 0; k < std::max<std::size_t>(lines.size(), 1); ++k)
            rows.push_back({k == 0 ? i : -1, k < lines.size() ? lines[k] : std::string()});
    }
    return rows;
}

int CVorlaneView::HeaderBlockBottom(const DrawSurface& surface, int top, int resultsLeft) const {
    return top + static_cast<int>(HeaderRows(surface, resultsLeft).size()) * m_nLineHeight +
           m_nTitleHeight;
}

int CVorlaneView::DrawHeaderBlock(DrawSurface& surface, int top, int resultsLeft) {
    const int c = m_nCharWidth, h = m_nLineHeight, L = m_nPageLeft;
    static const char* const kLabels[] = {
        " Date saved :", "  Test Name :", " Technician :", "  DUT Model :",
        "DUT Serial# :", " Freq range :", " Notch freq :"};
    surface.SelectFont(m_fontBody);
    const std::vector<HeaderRow> rows = HeaderRows(surface, resultsLeft);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = top + static_cast<int>(i) * h;
        if (rows[i].label >= 0)
            TextAt(surface, TextAlign::Right, L + 30 * c, y, kLabels[rows[i].label]);
        TextAt(surface, TextAlign::Left, L + 31 * c, y, rows[i].text);
    }
    return top + static_cast<int>(rows.size()) * h + m_nTitleHeight;
}

std::vector<CVorlaneView::ResultsLine> CVorlaneView::ResultsLines() const {
    const CVorlaneDoc& doc = m_document;
    const std::string units = doc.GetUnitsName();
    const std::optional<TestVerdict> verdict = JudgeTest(doc);
    auto value = [](float v) { return ValueText(v); };
    std::vector<ResultsLine> lines(2);
    // The peak of the run the analysis judged, named as such: the curve may rise higher
    // beyond it, and then the highest measured NPR follows.
    lines[0].label = "   Analysis Peak :";
    if (doc.m_nPeak >= 0 && doc.m_nPeak < doc.m_nCount) {
        lines[0].value = value(doc.GetInput(doc.m_nPeak));
        lines[0].unit = units + " Input";
        lines[1].value = value(doc.GetNpr(doc.m_nPeak));
        lines[1].unit = "dB NPR";
    }
    if (verdict && verdict->highestNpr && verdict->peakNpr &&
        *verdict->highestNpr > *verdict->peakNpr) {
        lines.push_back(
            {"Highest Measured :", value(*verdict->highestNpr),
             "dB NPR at " + ValueText(verdict->highestInput.value_or(0.0f), 1, 0) + " " + units,
             false});
    }
    if (doc.m_fSpecLimit > 0.1f) {
        lines.push_back({"      Spec Limit :", value(doc.m_fSpecLimit), "dB", false});
        // The passing range is in input powers: under a carrier axis the unit says so. An end
        // worked out beyond the measured inputs says that too.
        const std::string passingUnit = m_bCarrierMode ? units + " Input" : units;
        const bool minOut = verdict && verdict->minExtrapolated;
        const bool maxOut = verdict && verdict->maxExtrapolated;
        lines.push_back(
            {"     Min Passing :", doc.HasMinPassing() ? value(doc.GetMinPassing()) : "",
             passingUnit + (minOut ? " (extrapolated)" : ""), false});
        lines.push_back(
            {"     Max Passing :", doc.HasMaxPassing() ? value(doc.GetMaxPassing()) : "",
             passingUnit + (maxOut ? " (extrapolated)" : ""), false});
        lines.push_back(
            {"   Dynamic Range :", doc.m_fDynamicRange >= 0.0f ? value(doc.m_fDynamicRange) : "",
             "dB", false});
        // The verdict stands beside the required range, also where none is required.
        ResultsLine required{"  Required Range :", value(std::max(doc.m_fRangeLimit, 0.0f)), "",
                             false};
        if (verdict) {
            required.unit = VerdictName(verdict->verdict);
            required.verdict = true;
        }
        lines.push_back(required);
    }
    return lines;
}

int CVorlaneView::ResultsLabelRight(const DrawSurface& surface) const {
    // The labels end at R - 31c, or further left where a value (right-aligned at R - 25c) is
    // wider than its column, so that a gap of half a character stays before it ("Spec Limit :"
    // and "100.0" would touch).
    const int c = m_nCharWidth, valueX = m_nPageRight - 25 * c;
    int right = m_nPageRight - 31 * c;
    for (const ResultsLine& line : ResultsLines()) {
        if (!line.value.empty())
            right = std::min(right, valueX - surface.GetTextWidth(line.value) - c / 2);
    }
    return right;
}

int CVorlaneView::ResultsBlockLeft(const DrawSurface& surface, int labelRight) const {
    int left = labelRight;
    for (const ResultsLine& line : ResultsLines()) {
        if (!line.label.empty())
            left = std::min(left, labelRight - surface.GetTextWidth(line.label));
    }
    return left;
}

int CVorlaneView::DrawResultsBlock(DrawSurface& surface, int top, int labelRight) {
    const int c = m_nCharWidth, h = m_nLineHeight, R = m_nPageRight;
    const int valueX = R - 25 * c, unitX = R - 23 * c;
    surface.SelectFont(m_fontBody);
    const std::vector<ResultsLine> lines = ResultsLines();
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        const ResultsLine& line = lines[static_cast<std::size_t>(i)];
        if (!line.label.empty())
            TextAt(surface, TextAlign::Right, labelRight, top + i * h, line.label);
    }
    for (int i = 0; i < count; ++i) {
        const ResultsLine& line = lines[static_cast<std::size_t>(i)];
        if (!line.value.empty())
            TextAt(surface, TextAlign::Right, valueX, top + i * h, line.value);
    }
    for (int i = 0; i < count; ++i) {
        const ResultsLine& line = lines[static_cast<std::size_t>(i)];
        if (line.unit.empty())
            continue;
        if (line.verdict) {
            const FontSpec font = surface.SelectFont(m_fontVerdict);
            TextAt(surface, TextAlign::Left, unitX, top + i * h, line.unit);
            surface.SelectFont(font);
        } else {
            TextAt(surface, TextAlign::Left, unitX, top + i * h, line.unit);
        }
    }
    return ResultsBlockBottom(top);
}

int CVorlaneView::ResultsBlockBottom(int top) const {
    // The legend begins on the results block's last line, left of it.
    return top + std::max(static_cast<int>(ResultsLines().size()) - 1, 6) * m_nLineHeight;
}

CVorlaneView::VerdictArea CVorlaneView::VerdictAreaTexts(DrawSurface& surface) const {
    const CVorlaneDoc& doc = m_document;
    VerdictArea area;
    if (doc.m_nCount <= 0)
        return area;
    if (!doc.m_bAnalysed) {
        area.line = ProgressText(doc); // a sweep under way: its progress, no verdict yet
        area.progress = true;
        return area;
    }
    if (const std::optional<TestVerdict> verdict = JudgeTest(doc)) {
        area.line = VerdictSentence(*verdict);
        area.colour = VerdictColour(verdict->verdict);
        area.notes = VerdictNotes(*verdict);
        if (doc.m_bEndedAtVerdict && verdict->verdict != Verdict::Incomplete) {
            // A complete test that did not sweep its whole plan: the steps it took, so that a
            // reader does not take the short curve for a sweep cut short.
            area.notes.insert(area.notes.begin(), doc.EndedAtVerdictNote());
        }
        // A note longer than the page's width goes on over the lines it needs.
        std::vector<std::string> lines;
        const FontSpec font = surface.SelectFont(m_fontNotes);
        for (const std::string& note : area.notes) {
            for (std::string& line : WrapText(surface, note, m_nPageRight - m_nPageLeft, 3))
                lines.push_back(std::move(line));
        }
        surface.SelectFont(font);
        area.notes = std::move(lines);
    }
    return area;
}

int CVorlaneView::VerdictAreaHeight(DrawSurface& surface) const {
    if (m_bCopyRender)
        return 0;
    const VerdictArea area = VerdictAreaTexts(surface);
    if (area.line.empty())
        return 0;
    const FontSpec font = surface.SelectFont(m_fontVerdictLine);
    const int lineHeight = surface.GetTextMetrics().height;
    surface.SelectFont(font);
    return m_nLineHeight / 2 + lineHeight + static_cast<int>(area.notes.size()) * m_nLineHeight +
           m_nLineHeight / 2;
}

int CVorlaneView::DrawVerdictArea(DrawSurface& surface, int top) {
    const VerdictArea area = VerdictAreaTexts(surface);
    if (area.line.empty())
        return top;
    const int L = m_nPageLeft, R = m_nPageRight, h = m_nLineHeight;
    int y = top + h / 2;
    FontSpec font = surface.SelectFont(m_fontVerdictLine);
    const int lineHeight = surface.GetTextMetrics().height;
    const Rgb colour = surface.SetTextColor(area.colour);
    if (area.progress)
        m_nProgressTop = y;
    TextAt(surface, TextAlign::Left, L, y, FitText(surface, area.line, R - L));
    surface.SetTextColor(colour);
    y += lineHeight;
    surface.SelectFont(m_fontNotes);
    for (const std::string& note : area.notes) {
        TextAt(surface, TextAlign::Left, L, y, FitText(surface, note, R - L));
        y += h;
    }
    surface.SelectFont(font);
    return y + h / 2;
}

int CVorlaneView::DrawLegendBlock(DrawSurface& surface, int top) {
    const int x = m_nPageLeft + 48 * m_nCharWidth, h = m_nLineHeight;
    surface.SelectFont(m_fontBody);
    DrawLegendEntry(surface, x, top, m_document, 0);
    for (int k = 1; k <= m_nOverlayCount; ++k)
        DrawLegendEntry(surface, x, top + k * h, *m_pOverlay[static_cast<std::size_t>(k - 1)], k);
    return std::max(top, top + (m_nOverlayCount + 1) * h);
}

void CVorlaneView::DrawLegendEntry(DrawSurface& surface, int x, int y, const CVorlaneDoc& document,
                                   int slot) {
    const int c = m_nCharWidth, h = m_nLineHeight;
    // A long file name or note is cut with an ellipsis at the page's edges.
    TextAt(surface, TextAlign::Right, x - 11 * c, y,
           FitText(surface, Printable(FileNameAsFileText(document.GetDisplayName())),
                   x - 11 * c - m_nPageLeft));
    // The series' line as the graph draws it, its pattern and its marker: two device units on
    // the screen, at least 0.2 mm on paper.
    const PenSpec pen = surface.SelectPen(
        AtLeastMinWidth(surface, PenSpec{PenStyle::Solid, 2, CGraph::GetColor(slot)}));
    const BrushSpec brush = surface.SelectBrush(BrushSpec{CGraph::GetColor(slot)});
    double phase = 0;
    CGraph::DrawStyledLine(surface, x - 10 * c, y + h / 2, x, y + h / 2, slot, std::max(1, c / 2),
                           phase, SurfaceRect{x - 10 * c, y, x + 1, y + h});
    CGraph::DrawMarker(surface, x - 5 * c, y + h / 2, std::max(1, h / 4), slot);
    surface.SelectBrush(brush);
    surface.SelectPen(pen);
    // The file's verdict and dynamic range, then its notes.
    int notesX = x + c;
    const std::string summary = LegendSummary(document);
    if (!summary.empty()) {
        const FontSpec font = surface.SelectFont(m_fontBodyBold);
        TextAt(surface, TextAlign::Left, notesX, y, summary);
        notesX += surface.GetTextWidth(summary) + 2 * c;
        surface.SelectFont(font);
    }
    TextAt(surface, TextAlign::Left, notesX, y,
           FitText(surface, Printable(document.m_strNotes), m_nPageRight - notesX));
}

void CVorlaneView::DrawTable(DrawSurface& surface, int top, int first, int end) {
    const int c = m_nCharWidth, h = m_nLineHeight, L = m_nPageLeft;
    const CVorlaneDoc& doc = m_document;
    const int T = top + h;
    const std::string units = doc.GetUnitsName();
    const std::string names[4] = {"Input", "Carrier", "Noise", "NPR"};
    const std::string unitRow[4] = {units, units, units, "dB"};

    // Columns 10 characters apart, or wider where their widest text (a per-hertz unit in bold,
    // above all) needs it, with a character's gap: measured on this surface, so the screen and
    // the paper both keep their gaps.
    int widest = 0;
    surface.SelectFont(m_fontTableHeader);
    for (int k = 0; k < 4; ++k) {
        widest =
            std::max({widest, surface.GetTextWidth(names[k]), surface.GetTextWidth(unitRow[k])});
    }
    // Steps finer than 0.1 dB would print one input on several rows: then 0.01 dB.
    int decimals = 1;
    for (int i = 1; i < doc.m_nCount && decimals == 1; ++i) {
        const float step = std::fabs(doc.GetInput(i) - doc.GetInput(i - 1));
        if (step > 0.0f && step < 0.095f)
            decimals = 2;
    }
    surface.SelectFont(m_fontBody);
    for (int i = 0; i < doc.m_nCount; ++i) {
        for (float v : {doc.GetInput(i), doc.GetCarrier(i), doc.GetNoise(i), doc.GetNpr(i)})
            widest = std::max(widest, surface.GetTextWidth(ValueText(v, decimals)));
    }
    const int pitch = std::max(10 * c, widest + c);
    const int columns[4] = {L + 40 * c, L + 40 * c + pitch, L + 40 * c + 2 * pitch,
                            L + 40 * c + 3 * pitch};

    surface.SelectFont(m_fontTableHeader);
    for (int k = 0; k < 4; ++k) {
        TextAt(surface, TextAlign::Right, columns[k], T, names[k]);
        TextAt(surface, TextAlign::Right, columns[k], T + h, unitRow[k]);
    }
    LineAt(surface, L + 30 * c, T + 2 * h + h / 2, columns[3] + 2 * c, T + 2 * h + h / 2);
    surface.SelectFont(m_fontBody);
    for (int i = std::max(first, 0); i < std::min(end, doc.m_nCount.get()); ++i) {
        const float values[4] = {doc.GetInput(i), doc.GetCarrier(i), doc.GetNoise(i),
                                 doc.GetNpr(i)};
        for (int k = 0; k < 4; ++k)
            TextAt(surface, TextAlign::Right, columns[k], T + 3 * h + (i - first) * h,
                   ValueText(values[k], decimals));
    }
}

// --- Framework hooks --------------------------------------------------------------------------

void CVorlaneView::SetScrollSizes() {
    SurfaceSize size = ReportScrollSize(m_document.m_nCount,
                                        m_document.m_viewMode == ViewMode::Table, m_nGraphLines);
    m_host.SetScrollSizes(size.cx, size.cy);
    m_bScrollSizesSet = true;
}

void CVorlaneView::OnInitialUpdate() {
    SetScrollSizes();
}

void CVorlaneView::OnUpdate() {
    SetScrollSizes();
    m_host.Invalidate(true);
}

void CVorlaneView::OnPrepareDC(DrawSurface& surface, bool printing) {
    if (!m_bScrollSizesSet) {
        m_host.SetScrollSizes(1000, 1000);
        m_bScrollSizesSet = true;
    }
    surface.SetMapMode(MapMode::Text);
    if (printing) {
        surface.SetViewportOrg({0, 0});
    } else {
        SurfacePoint scroll = m_host.GetScrollPosition();
        surface.SetViewportOrg({-scroll.x, -scroll.y});
    }
}

SurfaceSize CVorlaneView::GetCopyBitmapSize(DrawSurface& memorySurface) const {
    FontSpec previous = memorySurface.SelectFont(memorySurface.PointFont(100, "Arial"));
    TextMetrics metrics = memorySurface.GetTextMetrics();
    memorySurface.SelectFont(previous);
    return CopyBitmapSize(metrics.aveCharWidth, metrics.height, m_nGraphLines, m_nOverlayCount);
}

void CVorlaneView::DrawCopy(DrawSurface& memorySurface) {
    FontSpec previous = memorySurface.SelectFont(memorySurface.PointFont(100, "Arial"));
    const int h = memorySurface.GetTextMetrics().height;
    memorySurface.SelectFont(previous);
    m_nGraphLines = GraphLinesForCopy(m_host.GetClientRect().Height(), h, m_nOverlayCount);
    OnPrepareDC(memorySurface, false);
    m_bCopyRender = true;
    OnDraw(memorySurface);
    m_bCopyRender = false;
}
