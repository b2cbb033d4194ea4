#pragma once
// The words and numbers of the lot figures as every lot output writes them: the terminal
// table, the HTML report and the PDF report.

#include "store/LotStats.h"
#include "store/ResultsStore.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The failure causes in the order the reports list them.
extern const char* const kLotCauseOrder[5];

// "12.34", or "-" for a figure that is absent or not finite.
std::string LotNumber(const std::optional<double>& value);

// "87.5 %", or "-" for an absent yield.
std::string LotPercent(const std::optional<double>& fraction);

// "range narrower than required" for FailureCause::kRangeTooNarrow, ...; empty for none.
const char* LotCauseText(const std::string& cause);

// The lowest 5 % and the highest 95 % figure of the lot's NPR curves, the NPR limit within
// them: the span both reports' NPR picture covers (before its own rounding). `bands` not empty.
std::pair<double, double> LotBandSpan(const std::vector<CurveBand>& bands,
                                      const std::optional<double>& limit);

// "since 2026-12-01, model AMP-7": the filters that are set, empty when none is.
std::string LotFilterText(const LotFilter& filter);

// A tick step of the series 1, 2, 5 times a power of ten that gives at most `most` steps.
double TickStep(double span, int most);

// The dynamic-range histogram both reports draw (the HTML page and the PDF): the same axis,
// ticks and bins. Each bin's tests are split into those below the required range (drawn red)
// and the others, so a bar that straddles the required range shows both.
struct LotHistogram {
    double lo = 0, hi = 1, xStep = 1; // dB: the axis and its tick step
    double yMax = 1, yStep = 1;       // tests, whole numbers
    std::vector<int> below, above;    // per bin
    int Bins() const { return static_cast<int>(below.size()); }
    double Edge(int bin) const { return lo + (hi - lo) * bin / Bins(); }
};
// No bins when the lot has no dynamic range.
LotHistogram ComputeLotHistogram(const LotStats& stats);
