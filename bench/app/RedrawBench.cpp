// The cost of one new point during a sweep on Vorlane's real report widget: the document gets
// a point, its views are told, the widget draws the point onto its page and repaints. Measured
// with 100 and with 100,000 points already on the page; the two should be within a factor of 2.
//
// Usage: QT_QPA_PLATFORM=offscreen app_redraw_bench [--points N ...] [--repeat N]

#include "context/ProgramContext.h"
#include "platform/ProcessLauncher.h"
#include "platform/qt/QtEventLoop.h"
#include "results/VorlaneDoc.h"
#include "toolkit/TempDir.h"
#include "vorlane/ReportWidget.h"
#include "vorlane/VorlaneApp.h"

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void AddPoint(CVorlaneDoc& doc, int i) {
    // Inside the default axes (-50..20 dBm, 0..110 dB), wandering so that lines are drawn.
    const float input = -45.0f + static_cast<float>(i % 600) * 0.1f;
    const float npr = 20.0f + static_cast<float>((i * 7) % 40);
    doc.AddMeasurement(input, input + 10.0f, input - npr, npr);
}

// Median microseconds of one new point with `existing` points already drawn.
double MedianPointCost(CVorlaneApp& app, int existing, int repeat) {
    auto doc = std::make_shared<CVorlaneDoc>(app.Context().m_settings);
    for (int i = 0; i < existing; ++i)
        AddPoint(*doc, i);
    ReportWidget widget(app, doc, nullptr);
    widget.resize(1100, 900);
    widget.show();
    // The page is drawn once the window system shows the window.
    for (int i = 0; i < 200 && !(widget.windowHandle() && widget.windowHandle()->isExposed());
         ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    widget.viewport()->repaint();
    if (widget.FullDrawCount() != 1)
        std::fprintf(stderr, "app_redraw_bench: the page was not drawn\n");
    std::vector<double> micros;
    for (int k = 0; k < repeat; ++k) {
        const auto start = std::chrono::steady_clock::now();
        AddPoint(*doc, existing + k);
        doc->UpdateAllViews();
        widget.viewport()->repaint();
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (widget.PointDrawCount() != repeat)
        std::fprintf(stderr, "app_redraw_bench: a point was drawn whole\n");
    std::sort(micros.begin(), micros.end());
    return micros[micros.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::vector<int> counts;
    int repeat = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--points") == 0 && i + 1 < argc)
            counts.push_back(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
    }
    if (counts.empty())
        counts = {100, 100000};

    TempDir dir;
    QtEventLoop loop;
    SpawnProcessLauncher launcher;
    ProgramContext context(loop, launcher, Profile(dir.Path("Vorlane.ini")));
    CVorlaneApp app(context);
    double first = 0;
    for (int n : counts) {
        const double cost = MedianPointCost(app, n, repeat);
        if (first == 0)
            first = cost;
        std::printf(
            "%7d points on the page: one new point %.1f us (median of %d), %.2f x the first\n", n,
            cost, repeat, cost / first);
    }
    return 0;
}
