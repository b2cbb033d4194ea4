/*
 * Turns an analysed sweep into a verdict with its reason and figures, and turns those into the
 * texts that people and scripts read. JudgeTest gathers the numbers once into a TestVerdict;
 * VerdictSentence, VerdictNotes and MarginText work from that struct alone and do not go back to
 * the document. Analyse has to run on the document first, because its range ends, peak and pass
 * flag are taken over here rather than worked out again.
 */
#include "results/Verdict.h"

#include "platform/Text.h"
#include "results/VorlaneDoc.h"

#include <algorithm>

namespace {

constexpr const char* kMinusSign = "\xE2\x88\x92";         // U+2212
constexpr const char* kGreaterOrEqual = "\xE2\x89\xA5";    // U+2265
// Indexed directly by the number of decimals, so a format with three decimals would need a fourth
// entry.
constexpr const char* kAsciiZero[] = {"0", "0.0", "0.00"}; // by decimals

// A value with `decimals` decimals (1 or 2), "-" for a negative one, never "-0.0", and "+"
// before a positive one when `sign` is set.
std::string SignedDecimal(float value, int decimals, bool sign) {
    // Rounding comes before the sign is decided: -0.04 at one decimal becomes "-0.0" and is
    // returned as "0.0", and 0.04 with `sign` set stays "0.0" without a plus.
    std::string text = Format("%.*f", decimals, D(value));
    if (text.front() == '-') {
        if (text.substr(1) == kAsciiZero[decimals]) {
            return text.substr(1);
        }
        return text;
    }
    if (sign && text != kAsciiZero[decimals]) {
        return "+" + text;
    }
    return text;
}

// Applied last, after SignedDecimal, whose own tests look for the ASCII '-'. Only a leading '-' is
// replaced.
std::string Unicode(std::string text) {
    if (!text.empty() && text.front() == '-') {
        return kMinusSign + text.substr(1);
    }
    return text;
}

// Whether a passing end lies outside the measured inputs (dBm).
bool OutsideMeasured(const CVorlaneDoc& doc, float dBm) {
    // Needs at least one point; JudgeTest has already returned when there is none. Both sides of
    // the comparison are in dBm, not the document's units. The inputs may run in either direction,
    // so both extremes are searched, and an end equal to one of them counts as measured.
    float lowest = doc.m_pPoints[0].input, highest = lowest;
    for (int i = 1; i < doc.m_nCount; ++i) {
        lowest = std::min(lowest, doc.m_pPoints[static_cast<std::size_t>(i)].input);
        highest = std::max(highest, doc.m_pPoints[static_cast<std::size_t>(i)].input);
    }
    return dBm < lowest || dBm > highest;
}

// Where the analysis' scan stopped (the first point below the limit after a passing one), and
// the inputs of the first and last later points at or above the limit, when there are any.
void FindDip(const CVorlaneDoc& doc, TestVerdict& v) {
    const int n = doc.m_nCount;
    const float limit = doc.m_fSpecLimit;
    int dip = -1;
    bool passed = false;
    // Starts at point 1 and compares with >= as Analyse does, so that both stop at the same point.
    // With a limit of 40 and NPR 38, 41, 39, 42, 43, 38, the dip is point 2, againFrom is the
    // input of point 3 and againTo that of point 4.
    for (int i = 1; i < n && dip < 0; ++i) {
        if (doc.GetNpr(i) >= limit) {
            passed = true;
        } else if (passed) {
            dip = i;
        }
    }
    if (dip < 0) {
        return;
    }
    for (int i = dip + 1; i < n; ++i) {
        if (doc.GetNpr(i) >= limit) {
            if (!v.againFrom) {
                v.againFrom = doc.GetInput(i);
            }
            v.againTo = doc.GetInput(i);
        }
    }
    // A curve that stays below the limit after the dip is the ordinary case, and leaves all three
    // fields empty.
    if (v.againFrom) {
        v.dipInput = doc.GetInput(dip);
    }
}

} // namespace

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::Incomplete:
        return "INCOMPLETE";
    }
    return "INCOMPLETE"; // not reached: every value is listed above
}

bool ParseVerdict(std::string_view text, Verdict& verdict) {
    // Comparing with VerdictName keeps reading and writing in step. The compiler does not check
    // this list, so a new Verdict value must be added by hand. `verdict` is left untouched when
    // nothing matches.
    for (Verdict candidate : {Verdict::Pass, Verdict::Fail, Verdict::Incomplete}) {
        if (text == VerdictName(candidate)) {
            verdict = candidate;
            return true;
        }
    }
    return false;
}

const char* FailureCauseKey(VerdictReason reason) {
    switch (reason) {
    case VerdictReason::Passed:
        return "";
    case VerdictReason::NprBelowLimit:
        return "npr_below_limit";
    case VerdictReason::NoLowerCrossing:
        return "no_lower_crossing";
    case VerdictReason::NoUpperCrossing:
        return "no_upper_crossing";
    case VerdictReason::RangeTooNarrow:
        return "range_too_narrow";
    case VerdictReason::CutShort:
        return "incomplete";
    }
    return "incomplete"; // not reached
}

std::optional<TestVerdict> JudgeTest(const CVorlaneDoc& doc) {
    return JudgeTest(doc, doc.m_nPlannedSteps, false);
}

std::optional<TestVerdict> JudgeTest(const CVorlaneDoc& doc, int plannedSteps, bool cutShort) {
    // The same bound as in Analyse, so the indices it stored refer to the same points.
    const int n = std::min(doc.m_nCount.get(), doc.m_nCapacity.get());
    if (n <= 0 || !doc.m_bAnalysed) {
        return std::nullopt;
    }
    TestVerdict v;
    v.units = doc.GetUnitsName();
    v.stepsMeasured = n;
    v.stepsPlanned = std::max(plannedSteps, 0);
    v.specLimit = doc.m_fSpecLimit;
    v.requiredRange = doc.m_fRangeLimit;
    // The document's field starts at -1, so the range shown is held at 0 or above; the margin
    // further down uses the unclamped value.
    v.dynamicRange = std::max(doc.m_fDynamicRange, 0.0f);
    // m_nPeak is -1 when the scan met no NPR above 0 dB.
    if (doc.m_nPeak >= 0 && doc.m_nPeak < n) {
        v.peakNpr = doc.GetNpr(doc.m_nPeak);
        v.peakInput = doc.GetInput(doc.m_nPeak);
    }
    int highest = 0;
    // Covers point 0 and the points after the scan stopped, which m_nPeak leaves out. Of equal
    // values the first is kept.
    for (int i = 1; i < n; ++i) {
        if (doc.GetNpr(i) > doc.GetNpr(highest)) {
            highest = i;
        }
    }
    v.highestNpr = doc.GetNpr(highest);
    v.highestInput = doc.GetInput(highest);
    // The stored end is converted to the document's units, while the check against the measured
    // inputs takes the raw dBm value.
    if (doc.HasMinPassing()) {
        v.minPassing = doc.GetMinPassing();
        v.minExtrapolated = OutsideMeasured(doc, doc.m_fMinPassing);
    }
    if (doc.HasMaxPassing()) {
        v.maxPassing = doc.GetMaxPassing();
        v.maxExtrapolated = OutsideMeasured(doc, doc.m_fMaxPassing);
    }
    if (v.minPassing && v.maxPassing) {
        v.margin = doc.m_fDynamicRange - doc.m_fRangeLimit;
    }
    FindDip(doc, v);

    // IsIncomplete still applies the document's own step count, so 25 points of its 51 stay
    // INCOMPLETE even if the caller passes 25 or 0.
    if (cutShort || doc.IsIncomplete() || (v.stepsPlanned > 0 && n < v.stepsPlanned)) {
        v.verdict = Verdict::Incomplete;
        v.reason = VerdictReason::CutShort;
        v.margin.reset(); // part of a sweep is not judged: no margin to it
        return v;
    }
    v.verdict = doc.m_bPass ? Verdict::Pass : Verdict::Fail;
    // The order matters: without a passing point the lower end is missing too, so testing the ends
    // first would report NoLowerCrossing instead of NprBelowLimit.
    if (doc.m_bPass) {
        v.reason = VerdictReason::Passed;
    } else if (doc.m_fMaxSpecInput < -30000.0f) {
        v.reason = VerdictReason::NprBelowLimit; // no analysed point reached the limit
    } else if (!v.minPassing) {
        v.reason = VerdictReason::NoLowerCrossing;
    } else if (!v.maxPassing) {
        v.reason = VerdictReason::NoUpperCrossing;
    } else {
        v.reason = VerdictReason::RangeTooNarrow;
    }
    return v;
}

std::string DecimalText(float value, bool sign) {
    return Unicode(SignedDecimal(value, 1, sign));
}

std::vector<std::string> VerdictNotes(const TestVerdict& v) {
    auto power = [&v](float value) { return DecimalText(value) + " " + v.units; };
    std::vector<std::string> notes;
    if (v.dipInput && v.againFrom && v.againTo) {
        notes.push_back("The passing range ends at the first point below " +
                        DecimalText(v.specLimit) + " dB, " + power(*v.dipInput) +
                        "; NPR is above the limit again from " + DecimalText(*v.againFrom) +
                        " to " + power(*v.againTo) + ".");
    }
    if (v.minExtrapolated && v.minPassing) {
        notes.push_back("Min Passing " + power(*v.minPassing) +
                        " is extrapolated beyond the measured inputs.");
    }
    if (v.maxExtrapolated && v.maxPassing) {
        notes.push_back("Max Passing " + power(*v.maxPassing) +
                        " is extrapolated beyond the measured inputs.");
    }
    // Without a peak there is nothing to compare, and an equal value gives no note.
    if (v.highestNpr && v.highestInput && v.peakNpr && *v.highestNpr > *v.peakNpr) {
        notes.push_back("Highest measured NPR " + DecimalText(*v.highestNpr) + " dB at " +
                        power(*v.highestInput) + ", outside the run the analysis judged.");
    }
    return notes;
}

std::string MarginText(const TestVerdict& verdict) {
    // Skips Unicode, so a negative margin keeps the ASCII '-' that scripts can parse.
    return verdict.margin ? SignedDecimal(*verdict.margin, 1, true) : std::string();
}

std::string VerdictSentence(const TestVerdict& v) {
    const std::string word = VerdictName(v.verdict);
    // A range and a requirement that read the same at one decimal are told apart at two.
    const int decimals =
        SignedDecimal(v.dynamicRange, 1, false) == SignedDecimal(v.requiredRange, 1, false) &&
                v.dynamicRange != v.requiredRange
            ? 2
            : 1;
    // A range of 14.96 against 15 required reads "15.0" twice at one decimal, so two are used:
    // "14.96 dB < 15.00 dB required (margin −0.04 dB)". MarginText keeps to one decimal and gives
    // "0.0" for the same test.
    auto number = [decimals](float value) {
        return Unicode(SignedDecimal(value, decimals, false));
    };
    auto rangeClause = [&](const char* relation) {
        std::string text = word + ": dynamic range " + number(v.dynamicRange) + " dB " + relation +
                           " " + number(v.requiredRange) + " dB required";
        if (v.margin) {
            text += " (margin " + Unicode(SignedDecimal(*v.margin, decimals, true)) + " dB)";
        }
        return text;
    };
    switch (v.reason) {
    case VerdictReason::Passed:
        return rangeClause(kGreaterOrEqual);
    case VerdictReason::RangeTooNarrow:
        return rangeClause("<");
    case VerdictReason::NprBelowLimit:
        if (v.peakNpr) {
            return word + ": NPR peaked at " + DecimalText(*v.peakNpr) + " dB, below the " +
                   DecimalText(v.specLimit) + " dB limit";
        }
        return word + ": NPR never rose above 0 dB, below the " + DecimalText(v.specLimit) +
               " dB limit";
    case VerdictReason::NoLowerCrossing:
        return word + ": no lower crossing";
    case VerdictReason::NoUpperCrossing:
        return word + ": no upper crossing";
    case VerdictReason::CutShort:
        if (v.stepsPlanned > 0) {
            return Format("%s: %d of %d steps measured, not judged", word.c_str(), v.stepsMeasured,
                          v.stepsPlanned);
        }
        return Format("%s: %d steps measured, not judged", word.c_str(), v.stepsMeasured);
    }
    return word;
}
