#pragma once
// The verdict of one test: decided in one place (JudgeTest) from the document's points, its
// analysis and whether its sweep measured every step, and said in one table of words. Every
// reader - the page, the legend, the window's verdict pane, the unattended summary line and
// exit status, the results database, the lot figures, vorlane-cli's analysis - takes it from
// here, so that none of them can say PASS where another says INCOMPLETE.
//
// A switch over Verdict or VerdictReason lists every value and has no default: a value added
// later is then a compile error at every place that must say something about it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CVorlaneDoc;

enum class Verdict { Pass, Fail, Incomplete };

// "PASS", "FAIL", "INCOMPLETE": the word of the page, the summary line and the database.
const char* VerdictName(Verdict verdict);
// The word back to the verdict (exactly as VerdictName writes it); false for any other text.
bool ParseVerdict(std::string_view text, Verdict& verdict);

// Why the verdict is what it is.
enum class VerdictReason {
    Passed,          // a passing range at least as wide as required
    NprBelowLimit,   // no measured point reached the acceptable NPR
    NoLowerCrossing, // the NPR passes from the first analysed point on: no lower end found
    NoUpperCrossing, // no upper end of the passing range found
    RangeTooNarrow,  // both ends found, the range narrower than required
    CutShort,        // the sweep ended before its last step: not judged
};

// The results database's key of a failure cause: "" for Passed, "npr_below_limit",
// "no_lower_crossing", "no_upper_crossing", "range_too_narrow", "incomplete" (CutShort).
const char* FailureCauseKey(VerdictReason reason);

// What the words of a verdict need. Powers are in the document's units (`units`), NPR and
// ranges in dB; the numbers are the analysis' own, unchanged.
struct TestVerdict {
    Verdict verdict = Verdict::Incomplete;
    VerdictReason reason = VerdictReason::CutShort;
    float dynamicRange = 0.0f;  // the analysis' passing dynamic range, dB
    float requiredRange = 0.0f; // dB
    float specLimit = 0.0f;     // the acceptable NPR, dB
    // Dynamic range minus required range, when the analysis found both ends of a range of a
    // judged test (none for INCOMPLETE).
    std::optional<float> margin;
    // The analysis' peak (it stops at the end of the first passing run) and the highest NPR
    // of all measured points, with their inputs; absent when no NPR exceeds 0.
    std::optional<float> peakNpr, peakInput;
    std::optional<float> highestNpr, highestInput;
    // The ends of the passing range, absent when not found; extrapolated when the end lies
    // outside the measured inputs (the straight line through two points carried beyond them).
    std::optional<float> minPassing, maxPassing;
    bool minExtrapolated = false;
    bool maxExtrapolated = false;
    // The analysis stopped at the first point below the limit after the passing run
    // (`dipInput`), while NPR is at or above the limit again at later points, from
    // `againFrom` to `againTo`.
    std::optional<float> dipInput, againFrom, againTo;
    int stepsMeasured = 0;
    int stepsPlanned = 0; // 0 when unknown
    std::string units;    // "dBm", ...
};

// The verdict of the document, or nothing while there is no result to judge: no points, not
// analysed (as during a sweep, before the analysis at its end). A sweep that ended before its
// last step (marked incomplete, or fewer points than it planned) is INCOMPLETE whatever its
// numbers; otherwise PASS exactly when the analysis passed it.
std::optional<TestVerdict> JudgeTest(const CVorlaneDoc& doc);
// The same where the caller knows more of the sweep than the document holds (the database's
// record of a sweep the program saw end, a definition's step count): `plannedSteps` replaces
// the document's own (0: unknown), and `cutShort` makes it INCOMPLETE as the document's own
// mark does.
std::optional<TestVerdict> JudgeTest(const CVorlaneDoc& doc, int plannedSteps, bool cutShort);

// The page's line, UTF-8: "PASS: dynamic range 19.8 dB ≥ 15.0 dB required (margin +4.8 dB)",
// "FAIL: NPR peaked at 33.8 dB, below the 40.0 dB limit", "FAIL: dynamic range 14.9 dB <
// 15.0 dB required (margin −0.1 dB)", "FAIL: no lower crossing", "INCOMPLETE: 25 of 51 steps
// measured, not judged" ("25 steps measured, not judged" when the plan is not known).
std::string VerdictSentence(const TestVerdict& verdict);

// What the page says under the verdict's line (UTF-8): why the passing range ends where it
// does when the curve comes back above the limit ("The passing range ends at the first point
// below 40.0 dB, −27.5 dBm; NPR is above the limit again from −26.0 to −12.2 dBm."), which ends
// are worked out beyond the measured inputs, and the highest measured NPR where the analysis'
// peak is another.
std::vector<std::string> VerdictNotes(const TestVerdict& verdict);

// The margin as a script reads it: "+4.8", "-0.1", "0.0" (ASCII, one decimal); empty when
// there is none.
std::string MarginText(const TestVerdict& verdict);

// One decimal as the page prints it, with "−" (U+2212, UTF-8) for a negative value and never
// "-0.0"; `sign` adds "+" before a positive value.
std::string DecimalText(float value, bool sign = false);
