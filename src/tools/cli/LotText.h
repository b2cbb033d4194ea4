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
