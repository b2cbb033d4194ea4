// The report page's drawing cost.
//
//  DrawPage: a page with 10 series of 2,000 points (the main document and nine overlays), drawn
//    on the Qt surface into a 1000 x 900 image, and on a surface that paints nothing (the cost of
//    the layout and mapping alone).
//  AppendNewPoint: taking one new document point into series 0 of a page whose series holds N.
//  Redraw / RedrawAfterAppend: one redraw of a page whose series holds N points, without and
//    with one new point appended first. The difference is the cost of taking the new point in,
//    which must not depend on N: the graph is not rebuilt and no series is copied (the series'
//    storage doubles when full, so its rare growth is spread over the appends).

#include "graph/VorlaneView.h"
#include "platform/Text.h"
#include "platform/qt/QtSurface.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Measures fonts like the page fonts and draws nothing.
class NullSurface : public DrawSurface {
public:
    NullSurface() : DrawSurface(96, 900) {}

protected:
    TextMetrics MeasureFont(const FontSpec& f) const override {
        return ScaleDesignMetrics(FontDesign{}, f.height);
    }
    int MeasureText(const FontSpec& f, const std::string& t) const override {
        return static_cast<int>(t.size()) * MeasureFont(f).aveCharWidth;
    }
    void DrawDeviceText(SurfacePoint, const std::string&, const FontSpec&, TextAlign,
                        Rgb) override {}
    void DrawDeviceLine(SurfacePoint from, SurfacePoint to, const PenSpec&) override {
        benchmark::DoNotOptimize(from.x + to.y);
    }
    void DrawDeviceEllipse(const SurfaceRect& box, const PenSpec&, const BrushSpec&) override {
        benchmark::DoNotOptimize(box.left);
    }
    void DrawDeviceRectangle(const SurfaceRect&, const PenSpec&, const BrushSpec&) override {}
    void DrawDevicePicture(const Picture&, const SurfaceRect&, const SurfaceRect&) override {}
    void ApplyDeviceClip(const SurfaceRect*) override {}
};

class Host : public ReportViewHost {
public:
    SurfaceRect GetClientRect() const override { return {0, 0, 1000, 900}; }
    void Invalidate(bool) override {}
    const Picture* GetHeaderPicture() const override { return nullptr; }
    void SetScrollSizes(int, int) override {}
    SurfacePoint GetScrollPosition() const override { return {}; }
};

void AddPoint(CVorlaneDoc& doc, int i, int n, float shift) {
    float input = -50.0f + 70.0f * static_cast<float>(i) / static_cast<float>(n);
    float npr = 60.0f - std::fabs(input + 15.0f) + shift;
    doc.AddMeasurement(input, input + 15.0f, input + 15.0f - npr, npr);
}

// A sweep of n points across the axis, NPR rising then falling; `shift` moves the curve.
std::unique_ptr<CVorlaneDoc> MakeDoc(int n, float shift) {
    auto doc = std::make_unique<CVorlaneDoc>(Profile());
    doc->m_fGraphXMin = -50;
    doc->m_fGraphXMax = 20;
    doc->m_fGraphYMin = 0;
    doc->m_fGraphYMax = 70;
    doc->m_fSpecLimit = 40;
    doc->m_fRangeLimit = 10;
    doc->m_strFileName = "Bench.txt";
    for (int i = 0; i < n; ++i)
        AddPoint(*doc, i, n, shift);
    doc->Analyse();
    return doc;
}

struct QtTarget {
    QImage image{1000, 900, QImage::Format_RGB32};
    void Draw(CVorlaneView& view) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtSurface surface(painter, 96, 900);
        view.OnPrepareDC(surface, false);
        view.OnDraw(surface);
    }
};

struct NullTarget {
    NullSurface surface;
    void Draw(CVorlaneView& view) {
        view.OnPrepareDC(surface, false);
        view.OnDraw(surface);
    }
};

template <typename Target> void BM_DrawPage(benchmark::State& state) {
    Host host;
    auto doc = MakeDoc(2000, 0);
    CVorlaneView view(*doc, host);
    for (int k = 1; k <= 9; ++k)
        view.AddOverlay(MakeDoc(2000, -2.0f * static_cast<float>(k)));
    Target target;
    target.Draw(view); // builds the graph
    for (auto _ : state)
        target.Draw(view);
    state.counters["series"] = view.GetGraph()->GetSeriesCount();
}

// One redraw of a page holding N points, optionally after appending one point.
template <typename Target, bool kAppend> void BM_Redraw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Host host;
    auto doc = MakeDoc(n, 0);
    CVorlaneView view(*doc, host);
    Target target;
    target.Draw(view);
    int i = n;
    for (auto _ : state) {
        if (kAppend) {
            state.PauseTiming();
            AddPoint(*doc, i++ % n, n, 0); // the document's own storage is not what is measured
            state.ResumeTiming();
        }
        target.Draw(view);
    }
    state.counters["points"] = view.GetGraph()->GetSeries(0)->GetCount();
}

// Taking one new point into a series of N points: the part of a redraw that must not grow with N.
void BM_AppendNewPoint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Host host;
    auto doc = MakeDoc(n, 0);
    CVorlaneView view(*doc, host);
    NullTarget target;
    target.Draw(view);
    int i = n;
    for (auto _ : state) {
        state.PauseTiming();
        AddPoint(*doc, i++ % n, n, 0);
        state.ResumeTiming();
        view.AppendNewPoints();
    }
    state.counters["points"] = view.GetGraph()->GetSeries(0)->GetCount();
}

BENCHMARK(BM_AppendNewPoint)->Arg(100)->Arg(100000)->Iterations(1000)->Unit(benchmark::kNanosecond);
BENCHMARK_TEMPLATE(BM_DrawPage, QtTarget)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DrawPage, NullTarget)->Unit(benchmark::kMillisecond);
// A fixed number of iterations keeps the series near its starting size.
BENCHMARK_TEMPLATE(BM_Redraw, NullTarget, false)
    ->Arg(100)
    ->Arg(100000)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Redraw, NullTarget, true)
    ->Arg(100)
    ->Arg(100000)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Redraw, QtTarget, false)
    ->Arg(100)
    ->Arg(100000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Redraw, QtTarget, true)
    ->Arg(100)
    ->Arg(100000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    EnsureClassicNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
