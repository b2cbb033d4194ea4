#include "LotText.h"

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
