// vorlane-cli analyse FILE.txt [--json]   the header, the analysis and the verdict of a results
// file vorlane-cli convert IN.txt OUT.txt      any results file version to version 6

#include "CliCommands.h"
#include "CliJson.h"
#include "CliSupport.h"
#include "platform/Encoding.h"
#include "platform/Text.h"
#include "results/ResultsFile.h"
#include "results/Verdict.h"
#include "results/VorlaneDoc.h"

#include <cstdio>

namespace {

// Declared ahead because the two need each other: the command records below take the addresses of
// these handlers, and each handler passes its own record on to the shared runner.
int RunAnalyse(const CliContext& context, const std::vector<std::string>& args);
int RunConvert(const CliContext& context, const std::vector<std::string>& args);

} // namespace

// The record holds the command's name, its argument form and its handler. The runner gives it back
// to CliUsageError when the arguments do not parse.
const CliCommand kAnalyse{"analyse", "FILE.txt [--json]", &RunAnalyse};
const CliCommand kConvert{"convert", "IN.txt OUT.txt", &RunConvert};

namespace {

// A passing-range end in the document's units, or "none" when the analysis found no such end;
// "(extrapolated)" after an end worked out beyond the measured inputs.
std::string PassingEnd(const CVorlaneDoc& doc, bool found, float shown, bool extrapolated) {
    // Returns before the value is looked at, so callers may pass whatever the document holds for
    // an end that was not found.
    if (!found) {
        return "none";
    }
    // A shown value of 12.5 that was extrapolated gives "12.50", the units and " (extrapolated)",
    // with one space between the parts.
    return Format("%.2f %s%s", D(shown), doc.GetUnitsName(), extrapolated ? " (extrapolated)" : "");
}

// The document keeps its texts in the encoding of the file, so each goes through FileTextToUtf8
// before printing; the path and the units are printed as they are. Labels are padded so that the
// values start in one column.
void PrintText(const CVorlaneDoc& doc) {
    const char* units = doc.GetUnitsName();
    std::printf("File:              %s\n", doc.m_strFilePath.c_str());
    std::printf("Version:           %d\n", doc.m_nVersion);
    std::printf("Date saved:        %s\n", FileTextToUtf8(doc.m_strDateSaved).c_str());
    std::printf("Test name:         %s\n", FileTextToUtf8(doc.m_strTestName).c_str());
    std::printf("Model:             %s\n", FileTextToUtf8(doc.m_strModel).c_str());
    std::printf("Serial:            %s\n", FileTextToUtf8(doc.m_strSerial).c_str());
    std::printf("Technician:        %s\n", FileTextToUtf8(doc.m_strTechnician).c_str());
    std::printf("Notes:             %s\n", FileTextToUtf8(doc.m_strNotes).c_str());
    std::printf("Frequency range:   %s\n", FileTextToUtf8(doc.m_strFreqRange).c_str());
    std::printf("Notch frequency:   %s\n", FileTextToUtf8(doc.m_strNotchFreq).c_str());
    std::printf("Units:             %s\n", units);
    std::printf("Points:            %d\n", doc.m_nCount.get());
    // The peak is an index into the points, counted from 0. An index that is negative or not below
    // the count is reported as "none" instead of being used to fetch a point.
    if (doc.m_nPeak >= 0 && doc.m_nPeak < doc.m_nCount) {
        std::printf("Peak:              point %d, input %.2f %s, NPR %.2f dB\n", doc.m_nPeak,
                    D(doc.GetInput(doc.m_nPeak)), units, D(doc.GetNpr(doc.m_nPeak)));
    } else {
        std::printf("Peak:              none\n");
    }
    std::printf("Spec limit:        %.2f dB\n", D(doc.m_fSpecLimit));
    const std::optional<TestVerdict> verdict = JudgeTest(doc);
    // Printed only when some point lies strictly above the peak: a highest NPR of 48.35 dB beside
    // a peak of 48.10 dB gets a line, equal values do not. The tests for presence stand first
    // because the comparison dereferences both.
    if (verdict && verdict->peakNpr && verdict->highestNpr && verdict->highestInput &&
        *verdict->highestNpr > *verdict->peakNpr) {
        std::printf("Highest NPR:       %.2f dB at input %.2f %s\n", D(*verdict->highestNpr),
                    D(*verdict->highestInput), units);
    }
    // Without a verdict the end counts as measured, since the short circuit keeps the empty
    // verdict from being read.
    std::printf("Minimum passing:   %s\n", PassingEnd(doc, doc.HasMinPassing(), doc.GetMinPassing(),
                                                      verdict && verdict->minExtrapolated)
                                               .c_str());
    std::printf("Maximum passing:   %s\n", PassingEnd(doc, doc.HasMaxPassing(), doc.GetMaxPassing(),
                                                      verdict && verdict->maxExtrapolated)
                                               .c_str());
    std::printf("Dynamic range:     %.2f dB\n", D(doc.m_fDynamicRange));
    std::printf("Required range:    %.2f dB\n", D(doc.m_fRangeLimit));
    // From here on the verdict is dereferenced freely, so a document without one must leave now.
    // The lines above are printed in either case.
    if (!verdict) {
        std::printf("Result:            none (no measured points)\n");
        return;
    }
    std::printf("Result:            %s\n", VerdictName(verdict->verdict));
    std::printf("Verdict:           %s\n", VerdictSentence(*verdict).c_str());
    if (const std::string margin = MarginText(*verdict); !margin.empty()) {
        std::printf("Margin:            %s dB\n", margin.c_str());
    }
    // A test that did not pass, an incomplete one included, gets its cause here.
    if (verdict->reason != VerdictReason::Passed) {
        std::printf("Cause:             %s\n", FailureCauseKey(verdict->reason));
    }
    for (const std::string& note : VerdictNotes(*verdict)) {
        std::printf("Note:              %s\n", note.c_str());
    }
}

// The object is collected in one string and written in one go. Keys appear in the order of the
// calls, and a value that is not known is written as null, so the set of keys stays the same for
// every document.
void PrintJson(const CVorlaneDoc& doc) {
    std::string out = "{";
    // The value must be finished JSON already; only the key is quoted here. A length above 1 means
    // that something follows the opening brace, so the first field gets no comma.
    auto field = [&out](const char* key, const std::string& value) {
        if (out.size() > 1) {
            out += ", ";
        }
        out += JsonString(key);
        out += ": ";
        out += value;
    };
    field("version", JsonNumber(doc.m_nVersion));
    field("date", JsonString(doc.m_strDateSaved));
    field("test_name", JsonString(doc.m_strTestName));
    field("model", JsonString(doc.m_strModel));
    field("serial", JsonString(doc.m_strSerial));
    field("technician", JsonString(doc.m_strTechnician));
    field("notes", JsonString(doc.m_strNotes));
    field("freq_range", JsonString(doc.m_strFreqRange));
    field("notch_freq", JsonString(doc.m_strNotchFreq));
    field("units", JsonString(doc.GetUnitsName()));
    field("count", JsonNumber(doc.m_nCount));
    // The indexes go out as stored, even when they point at nothing, because no point is looked up
    // with them here.
    field("peak", JsonNumber(doc.m_nPeak));
    field("minimum", JsonNumber(doc.m_nMinimum));
    field("maximum", JsonNumber(doc.m_nMaximum));
    field("min_spec_input", JsonNumber(doc.m_fMinSpecInput));
    field("max_spec_input", JsonNumber(doc.m_fMaxSpecInput));
    field("min_passing", JsonNumber(doc.m_fMinPassing));
    field("max_passing", JsonNumber(doc.m_fMaxPassing));
    field("dynamic_range", JsonNumber(doc.m_fDynamicRange));
    field("spec_limit", JsonNumber(doc.m_fSpecLimit));
    field("range_limit", JsonNumber(doc.m_fRangeLimit));
    field("floor", JsonNumber(doc.m_fFloor));
    const std::optional<TestVerdict> verdict = JudgeTest(doc);
    // False also when there is no verdict; a reader tells that case from a failed test by
    // "verdict" being null.
    field("pass", JsonBool(verdict && verdict->verdict == Verdict::Pass));
    field("verdict", verdict ? JsonString(VerdictName(verdict->verdict)) : "null");
    field("cause", verdict ? JsonString(FailureCauseKey(verdict->reason)) : "null");
    // The condition covers both tests, so a missing verdict and a verdict without a margin both
    // give null.
    field("margin", verdict && verdict->margin ? JsonNumber(*verdict->margin) : "null");
    // The sentence is UTF-8 already, as PrintText prints it unconverted, hence a different
    // function from the one used for the document's own texts.
    field("verdict_text", verdict ? JsonUtf8String(VerdictSentence(*verdict)) : "null");
    field("min_passing_extrapolated", JsonBool(verdict && verdict->minExtrapolated));
    field("max_passing_extrapolated", JsonBool(verdict && verdict->maxExtrapolated));
    field("steps_planned", doc.m_nPlannedSteps > 0 ? JsonNumber(doc.m_nPlannedSteps) : "null");
    std::string points = "[";
    // Bounded by the capacity as well as the count, so a count larger than the array does not read
    // past its end. In that case "points" holds fewer entries than "count" says.
    for (int i = 0; i < doc.m_nCount && i < doc.m_nCapacity; ++i) {
        const MeasurementPoint& p = doc.m_pPoints[static_cast<size_t>(i)];
        if (i > 0) {
            points += ", ";
        }
        // A point is a bare array, so its meaning rests on the order input, carrier, noise, NPR;
        // changing it breaks readers without any error.
        points += "[" + JsonNumber(p.input) + ", " + JsonNumber(p.carrier) + ", " +
                  JsonNumber(p.noise) + ", " + JsonNumber(p.npr) + "]";
    }
    points += "]";
    field("points", points);
    out += "}\n";
    // Written by length and not as a format string, so a percent sign in a note comes out
    // unchanged.
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Both commands start from this document, made with the settings of the context, and then load the
// file into it.
CVorlaneDoc NewResults(const CliContext& context) {
    return CVorlaneDoc(context.m_settings);
}

// The JSON printer comes before the text printer. Both have the same type, so swapping them would
// compile and reverse the meaning of --json.
int RunAnalyse(const CliContext& context, const std::vector<std::string>& args) {
    return RunShowCommand<CVorlaneDoc>(context, args, kAnalyse, &NewResults, &LoadResultsForCli,
                                       &PrintJson, &PrintText);
}

// Load comes before save, and the runner takes both with the same signature. Swapped, they would
// still compile, and the fresh document would be written over the input file.
int RunConvert(const CliContext& context, const std::vector<std::string>& args) {
    return RunConvertCommand<CVorlaneDoc>(context, args, kConvert, &NewResults, &LoadResultsForCli,
                                          &SaveResultsFile);
}

} // namespace
