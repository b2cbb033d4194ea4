/*
 * Works out where an axis has its ticks and how each is labelled. The tick values are the base:
 * the count and the labels both recompute them from the axis on each call, so they agree as long
 * as the axis is unchanged between calls.
 */
#include "graph/GraphAxis.h"

#include "platform/Text.h"

#include <cmath>

namespace {
constexpr double kMaxTicks = 100000;
constexpr double kTickTolerance = 1e-3; // of a step
constexpr int kMaxDecimals = 6;

bool Near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace

std::vector<double> AxisTickValues(const CGraphAxis& axis) {
    const double step = axis.m_dStep;
    // The comparisons are negated so that a NaN step or limit fails them and gives no ticks.
    if (!(step > 0) || !std::isfinite(step) || !(axis.m_dMax >= axis.m_dMin))
        return {};
    const double tolerance = step * kTickTolerance;
    const double first = std::ceil((axis.m_dMin - tolerance) / step);
    const double last = std::floor((axis.m_dMax + tolerance) / step);
    if (!(last - first <= kMaxTicks) || !std::isfinite(first))
        return {};
    std::vector<double> values;
    for (double k = first; k <= last; k += 1) {
        // Multiplying afresh keeps rounding errors from adding up over many ticks, as repeated
        // addition would.
        const double v = k * step;
        values.push_back(Near(v, 0.0, tolerance) ? 0.0 : v); // no "-0.0"
    }
    return values;
}

int AxisTickCount(const CGraphAxis& axis) {
    return static_cast<int>(AxisTickValues(axis).size()) - 1;
}

std::vector<std::string> AxisTickLabels(const CGraphAxis& axis) {
    const std::vector<double> values = AxisTickValues(axis);
    const double tolerance = axis.m_dStep * kTickTolerance;
    bool whole = true;
    for (double v : values) {
        // Whole numbers outside the int range are printed with decimals too.
        if (!Near(v, std::round(v), tolerance) || std::fabs(v) >= 2147483647.0)
            whole = false;
    }
    int decimals = 1;
    // Tries 1 to 5 decimals and falls back on 6. For a step of 0.25, one decimal turns 0.25 into
    // 0.3, so two are used.
    for (; !whole && decimals < kMaxDecimals; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        bool exact = true;
        for (double v : values)
            exact = exact && Near(std::round(v * scale) / scale, v, tolerance);
        if (exact)
            break;
    }
    std::vector<std::string> labels;
    labels.reserve(values.size());
    for (double v : values)
        labels.push_back(whole ? Format("%d", static_cast<int>(std::round(v)))
                               : Format("%.*f", decimals, v));
    return labels;
}
