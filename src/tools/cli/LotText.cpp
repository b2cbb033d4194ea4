/*
 * Turns lot figures into the words and chart measures that the reports print. The text functions
 * take one stored value and return its text, with "-" or an empty text for what is absent.
 * LotBandSpan widens a span until it holds the limit, and ComputeLotHistogram sets both its axes
 * through TickStep before it counts each dynamic range into a bin. Nothing is kept between calls.
 */
#include "LotText.h"

#include "graph/ReportLayout.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

const char* const kLotCauseOrder[5] = {
    FailureCause::kNoLowerCrossing, FailureCause::kNoUpperCrossing, FailureCause::kRangeTooNarrow,
    FailureCause::kNprBelowLimit, FailureCause::kIncomplete};

std::string LotNumber(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) {
        return "-";
    }
    return Format("%.2f", *value);
}

std::string LotPercent(const std::optional<double>& fraction) {
    return fraction ? Format("%.1f %%", *fraction * 100.0) : std::string("-");
}

const char* LotCauseText(const std::string& cause) {
    if (cause == FailureCause::kNoLowerCrossing)
        return "no lower crossing";
    if (cause == FailureCause::kNoUpperCrossing)
        return "no upper crossing";
    if (cause == FailureCause::kRangeTooNarrow)
        return "range narrower than required";
    if (cause == FailureCause::kNprBelowLimit)
        return "NPR never reached the limit";
    if (cause == FailureCause::kIncomplete)
        return "incomplete";
    return "";
}

std::string LotFilterText(const LotFilter& filter) {
    std::string text;
    auto add = [&text](const char* name, const std::string& value) {
        if (!value.empty()) {
            text += (text.empty() ? "" : ", ") + std::string(name) + " " + value;
        }
    };
    add("since", filter.since);
    add("until", filter.until);
    add("model", filter.model);
    add("definition", filter.definition);
    add("station", filter.station);
    add("serial", filter.serial);
    return text;
}

std::pair<double, double> LotBandSpan(const std::vector<CurveBand>& bands,
                                      const std::optional<double>& limit) {
    double lo = bands.front().p5;
    double hi = bands.front().p95;
    for (const CurveBand& b : bands) {
        lo = std::min(lo, b.p5);
        hi = std::max(hi, b.p95);
    }
    if (limit) {
        lo = std::min(lo, *limit);
        hi = std::max(hi, *limit);
    }
    return {lo, hi};
}

// Goes up from the step AxisStepForSpan proposes until the span takes no more than `most` steps:
// for a span of 23 and `most` 10, a step of 2 is refused (11.5 steps) and 5 is taken (4.6).
double TickStep(double span, int most) {
    double step = AxisStepForSpan(static_cast<float>(span));
    while (span / step > most) {
        step = NextAxisStep(step);
    }
    return step;
}

LotHistogram ComputeLotHistogram(const LotStats& s) {
    LotHistogram h;
    if (s.dynamicRanges.empty() || !s.drMin || !s.drMax) {
        return h;
    }
    double lo = *s.drMin, hi = *s.drMax;
    if (s.requiredRange) {
        lo = std::min(lo, *s.requiredRange);
        hi = std::max(hi, *s.requiredRange);
    }
    // The 2 added is a margin of 1 dB on each side. Figures from 61.3 to 74.8 span 75 - 61 + 2 =
    // 16, and a step of 2 then gives an axis from 60 to 76.
    h.xStep = TickStep(std::ceil(hi) - std::floor(lo) + 2, 10);
    h.lo = std::floor((std::floor(lo) - 1) / h.xStep) * h.xStep;
    h.hi = std::ceil((std::ceil(hi) + 1) / h.xStep) * h.xStep;
    constexpr int kBins = 30;
    h.below.assign(kBins, 0);
    h.above.assign(kBins, 0);
    for (double v : s.dynamicRanges) {
        // The clamp keeps the index inside the vectors: a figure on the upper edge itself would
        // give bin 30.
        const int b =
            std::clamp(static_cast<int>((v - h.lo) / (h.hi - h.lo) * kBins), 0, kBins - 1);
        const bool short_ = s.requiredRange && v < *s.requiredRange;
        ++(short_ ? h.below : h.above)[static_cast<std::size_t>(b)];
    }
    int most = 1;
    for (int b = 0; b < kBins; ++b) {
        most = std::max(most, h.below[static_cast<std::size_t>(b)] +
                                  h.above[static_cast<std::size_t>(b)]);
    }
    // Tests are whole, so a step below 1 becomes 1. With 7 tests in the fullest bin and a step of
    // 2 the axis ends at 8.
    h.yStep = std::max(1.0, std::ceil(TickStep(most, 5)));
    h.yMax = std::ceil(most / h.yStep) * h.yStep;
    return h;
}
