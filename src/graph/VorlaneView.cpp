#include "graph/VorlaneView.h"

#include "graph/ReportLayout.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>

namespace {

constexpr Rgb kBlack{0, 0, 0};

double D(float f) {
    return static_cast<double>(f);
}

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
    const float xMin = doc.GetGraphXMin(), xMax = doc.GetGraphXMax();
    const float yMin = doc.GetGraphYMin(), yMax = doc.GetGraphYMax();
    std::string xTitle = m_bCarrierMode ? "Carrier Power (" : "Input Power (";
    xTitle += doc.GetUnitsName();
    xTitle += ")";
    m_pGraph->SetXAxis(
        std::make_unique<CGraphAxis>(D(xMin), D(xMax), AxisStepForSpan(xMax - xMin), xTitle));
    m_pGraph->SetYAxis(
        std::make_unique<CGraphAxis>(D(yMin), D(yMax), AxisStepForSpan(yMax - yMin), "NPR (dB)"));

    if (doc.m_fSpecLimit > 0.1f) {
        m_pGraph->AddLine(D(xMin), D(doc.m_fSpecLimit), D(xMax), D(doc.m_fSpecLimit));
        const float minPassing = doc.GetMinPassing(), maxPassing = doc.GetMaxPassing();
        if (minPassing > -1000.0f)
            m_pGraph->AddLine(D(minPassing), D(yMin), D(minPassing), D(yMax));
        if (doc.HasMaxPassing())
            m_pGraph->AddLine(D(maxPassing), D(yMin), D(maxPassing), D(yMax));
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
        doc.m_nViewMode == 1 || (doc.m_nViewMode == 2) != m_bCarrierMode ||
        doc.m_nCount < series->GetCount()) {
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
    return true;
}

// --- Page -----------------------------------------------------------------------------------

FontSpec CVorlaneView::MakeFontsAndMeasures(DrawSurface& surface) {
    m_fontBody = surface.PointFont(100, "Arial");
    m_fontTitle = surface.PointFont(160, "Arial");
    m_fontTableHeader = surface.PointFont(100, "Arial bold");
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

void CVorlaneView::OnDraw(DrawSurface& surface) {
    CVorlaneDoc& doc = m_document;
    m_bGraphShown = false;
    if (doc.m_nCount <= 0)
        return;
    m_bCarrierMode = doc.m_nViewMode == 2;
    if (doc.m_bGraphChanged) {
        m_bGraphBuilt = false;
        doc.m_bGraphChanged = false;
    }
    const FontSpec previousFont = MakeFontsAndMeasures(surface);
    surface.SetTextColor(kBlack);

    int y = m_bCopyRender ? 0 : DrawTitleBlock(surface);
    if (doc.m_nViewMode == 0 || doc.m_nViewMode == 2)
        y = DrawGraphArea(surface, y);
    else
        y += 3 * m_nLineHeight;

    const int top = y;
    int bottom = top;
    surface.SelectFont(m_fontBody);
    const int resultsLabelRight = ResultsLabelRight(surface);
    bottom = std::max(bottom,
                      DrawHeaderBlock(surface, top, ResultsBlockLeft(surface, resultsLabelRight)));
    bottom = std::max(bottom, DrawResultsBlock(surface, top, resultsLabelRight));
    if (doc.m_nViewMode != 1)
        bottom = DrawLegendBlock(surface, bottom);
    if (doc.m_nViewMode == 1)
        DrawTable(surface, bottom);

    surface.SelectFont(previousFont);
    m_fontBody = m_fontTitle = m_fontTableHeader = FontSpec{};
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
    TextAt(surface, TextAlign::Center, L + (R - L) / 2, 2 * h + H, "Power Sweep Graph");
    surface.SelectFont(font);
    LineAt(surface, L, 3 * h + 2 * H, R, 3 * h + 2 * H);

    const int pageHeight = m_bPrinting ? surface.GetVertRes() : m_host.GetClientRect().Height();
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

int CVorlaneView::DrawHeaderBlock(DrawSurface& surface, int top, int resultsLeft) {
    const int c = m_nCharWidth, h = m_nLineHeight, L = m_nPageLeft;
    const CVorlaneDoc& doc = m_document;
    static const char* const kLabels[] = {
        " Date saved :", "  Test Name :", " Technician :", "  DUT Model :",
        "DUT Serial# :", " Freq range :", " Notch freq :"};
    const std::string values[] = {doc.m_strDateSaved, doc.m_strTestName, doc.m_strTechnician,
                                  doc.m_strModel,     doc.m_strSerial,   doc.GetFreqRange(),
                                  doc.GetNotchFreq()};
    surface.SelectFont(m_fontBody);
    // A value longer than its column is cut one character before the results block: the
    // opaque text cells would otherwise chop both texts where they meet.
    const int room = resultsLeft - c - (L + 31 * c);
    for (int i = 0; i < 7; ++i) {
        TextAt(surface, TextAlign::Right, L + 30 * c, top + i * h, kLabels[i]);
        TextAt(surface, TextAlign::Left, L + 31 * c, top + i * h,
               FitText(surface, values[i], room));
    }
    return top + 7 * h + m_nTitleHeight;
}

std::array<CVorlaneView::ResultsLine, 7> CVorlaneView::ResultsLines() const {
    const CVorlaneDoc& doc = m_document;
    const std::string units = doc.GetUnitsName();
    auto value = [](float v) { return Format("%5.1f", D(v)); };
    std::array<ResultsLine, 7> lines;
    lines[0].label = "     Maximum NPR :";
    if (doc.m_nPeak >= 0 && doc.m_nPeak < doc.m_nCount) {
        lines[0].value = value(doc.GetInput(doc.m_nPeak));
        lines[0].unit = units + " Input";
        lines[1].value = value(doc.GetNpr(doc.m_nPeak));
        lines[1].unit = "dB NPR";
    }
    if (doc.m_fSpecLimit > 0.1f) {
        const bool rangeSet = doc.m_fRangeLimit > 0.1f;
        lines[2] = {"      Spec Limit :", value(doc.m_fSpecLimit), "dB", false};
        lines[3] = {"     Min Passing :", doc.HasMinPassing() ? value(doc.GetMinPassing()) : "",
                    units, false};
        lines[4] = {"     Max Passing :", doc.HasMaxPassing() ? value(doc.GetMaxPassing()) : "",
                    units, false};
        lines[5] = {"   Dynamic Range :",
                    doc.m_fDynamicRange >= 0.0f ? value(doc.m_fDynamicRange) : "", "dB", false};
        if (rangeSet) {
            lines[6].label = "  Required Range :";
            lines[6].value = value(doc.m_fRangeLimit);
            if (doc.m_fDynamicRange >= 0.0f) {
                lines[6].unit = doc.m_bPass ? "PASS" : "FAIL";
                lines[6].verdict = true;
            }
        }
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
    const std::array<ResultsLine, 7> lines = ResultsLines();
    for (int i = 0; i < 7; ++i) {
        const ResultsLine& line = lines[static_cast<std::size_t>(i)];
        if (!line.label.empty())
            TextAt(surface, TextAlign::Right, labelRight, top + i * h, line.label);
    }
    for (int i = 0; i < 7; ++i) {
        const ResultsLine& line = lines[static_cast<std::size_t>(i)];
        if (!line.value.empty())
            TextAt(surface, TextAlign::Right, valueX, top + i * h, line.value);
    }
    for (int i = 0; i < 7; ++i) {
        const ResultsLine& line = lines[static_cast<std::size_t>(i)];
        if (line.unit.empty())
            continue;
        if (line.verdict) {
            const FontSpec font = surface.SelectFont(m_fontTitle);
            TextAt(surface, TextAlign::Left, unitX, top + i * h, line.unit);
            surface.SelectFont(font);
        } else {
            TextAt(surface, TextAlign::Left, unitX, top + i * h, line.unit);
        }
    }
    return top + 6 * h;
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
    TextAt(
        surface, TextAlign::Right, x - 11 * c, y,
        FitText(surface, FileNameAsFileText(document.GetDisplayName()), x - 11 * c - m_nPageLeft));
    // Two device units on the screen, at least 0.2 mm on paper.
    const PenSpec pen = surface.SelectPen(
        AtLeastMinWidth(surface, PenSpec{PenStyle::Solid, 2, CGraph::GetColor(slot)}));
    surface.MoveTo(x - 10 * c, y + h / 2);
    surface.LineTo(x, y + h / 2);
    surface.SelectPen(pen);
    TextAt(surface, TextAlign::Left, x + c, y,
           FitText(surface, document.m_strNotes, m_nPageRight - (x + c)));
}

void CVorlaneView::DrawTable(DrawSurface& surface, int top) {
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
    surface.SelectFont(m_fontBody);
    for (int i = 0; i < doc.m_nCount; ++i) {
        for (float v : {doc.GetInput(i), doc.GetCarrier(i), doc.GetNoise(i), doc.GetNpr(i)})
            widest = std::max(widest, surface.GetTextWidth(Format("%5.1f", D(v))));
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
    for (int i = 0; i < doc.m_nCount; ++i) {
        const float values[4] = {doc.GetInput(i), doc.GetCarrier(i), doc.GetNoise(i),
                                 doc.GetNpr(i)};
        for (int k = 0; k < 4; ++k)
            TextAt(surface, TextAlign::Right, columns[k], T + 3 * h + i * h,
                   Format("%5.1f", D(values[k])));
    }
}

// --- Framework hooks --------------------------------------------------------------------------

void CVorlaneView::SetScrollSizes() {
    SurfaceSize size = ReportScrollSize(m_document.m_nCount, m_document.m_nViewMode, m_nGraphLines);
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
