#include "graph/GraphAxis.h"

#include "platform/Text.h"

#include <cmath>

namespace {
constexpr double kMaxTicks = 100000;
constexpr double kTickTolerance = 1e-3; // of a step
} // namespace

int AxisTickCount(const CGraphAxis& axis) {
    double q = (axis.m_dMax - axis.m_dMin) / axis.m_dStep;
    if (!(q >= 0) || q > kMaxTicks)
        return -1;
    // Limits that come from single-precision values (per-hertz units above all) make a span a
    // hair under a whole number of steps: that last tick is still counted.
    return static_cast<int>(q + kTickTolerance);
}

std::vector<std::string> AxisTickLabels(const CGraphAxis& axis) {
    int n = AxisTickCount(axis);
    std::vector<float> values;
    float step = static_cast<float>(axis.m_dStep);
    float v = static_cast<float>(axis.m_dMin);
    bool whole = true;
    for (int i = 0; i <= n; ++i) {
        values.push_back(v);
        // Whole numbers outside the int range are printed as "%.1f" too.
        if (v != std::trunc(v) || std::fabs(v) >= 2147483647.0f)
            whole = false;
        v += step;
    }
    std::vector<std::string> labels;
    labels.reserve(values.size());
    for (float value : values)
        labels.push_back(whole ? Format("%d", static_cast<int>(value))
                               : Format("%.1f", static_cast<double>(value)));
    return labels;
}
