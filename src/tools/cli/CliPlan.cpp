// vorlane-cli plan FILE.swp [--json] [--max-input DBM]
//                                           what a sweep definition holds, the steps it runs
//                                           and the levels a station's input limit refuses
// vorlane-cli plan-convert IN.swp OUT.swp   any sweep definition version to version 4

#include "CliCommands.h"
#include "CliJson.h"
#include "CliSupport.h"
#include "fileformat/PowerUnits.h"
#include "platform/Text.h"
#include "setup/NprSetup.h"
#include "setup/SetupFile.h"
#include "setup/SweepLevels.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Prints a sweep definition as text or JSON together with the steps an input limit refuses, and
// rewrites a definition through the shared convert command. RunPlan settles the arguments and the
// limit first, then loads the setup, then hands both to the printing functions, so no part of a
// plan is printed before its file has been accepted. The text and the JSON side each call
// SurveyLevels for themselves, so a change to the refusal rules has to be made in both. Segments
// and steps count from 0 inside and from 1 where they are printed.
int RunPlan(const CliContext& context, const std::vector<std::string>& args);
int RunPlanConvert(const CliContext& context, const std::vector<std::string>& args);

} // namespace

// The entry takes the function's address while RunPlan in turn names kPlan in its usage errors,
// which is why the function is declared above and defined further down.
const CliCommand kPlan{"plan", "FILE.swp [--json] [--max-input DBM]", &RunPlan};
const CliCommand kPlanConvert{"plan-convert", "IN.swp OUT.swp", &RunPlanConvert};

namespace {

// Tells two failures apart: false from LoadSetupFile means the file could not be read, while true
// with recognised still false means it was read but is no definition. The flag is therefore looked
// at after a successful return. RunPlan turns either failure into exit status 1.
bool LoadPlan(const std::string& path, CNprSetup& setup) {
    bool recognised = false;
    if (!LoadSetupFile(path, setup, &recognised)) {
        CliInputError("cannot read " + path);
        return false;
    }
    if (!recognised) {
        CliInputError(path + " is not a sweep definition (its first line has no \"Version\")");
        return false;
    }
    return true;
}

// The station's input limit the plan is shown against: --max-input, else "MaxInput" of
// section "Sweep" in the settings (what Vorlane on this station would apply).
struct PlanLimit {
    InputLimit limit;
    // Borrowed text, not owned: RunPlan assigns string literals, which stay valid for the whole
    // run.
    const char* source = "";
};

// Takes steps counted from 0 and shows them from 1: 4 and 4 give "step 5", 4 and 6 give "steps 5
// to 7".
std::string StepsText(long long first, long long last) {
    return first == last ? Format("step %lld", first + 1)
                         : Format("steps %lld to %lld", first + 1, last + 1);
}

void PrintLimitText(const CNprSetup& s, const PlanLimit& station) {
    // Surveyed before the limit is known to be set, because the highest level is shown for a
    // station without a limit too.
    const PlanLevels plan = SurveyLevels(s, station.limit);
    if (plan.any) {
        std::printf("Highest level:     %s (segment %d)\n", LevelText(plan.highest).c_str(),
                    plan.highestSegment + 1);
    }
    if (!station.limit.m_bSet) {
        return;
    }
    std::printf("Input limit:       %s (%s)\n", station.limit.Describe().c_str(), station.source);
    // An unreadable limit refuses the whole plan rather than none of it. Here it can come from the
    // settings alone, as RunPlan rejects a --max-input of that kind.
    if (!station.limit.m_bReadable) {
        std::printf("Refused:           every step (the limit is not a level in dBm)\n");
        return;
    }
    if (plan.Allowed()) {
        std::printf("Refused:           none; a station with this limit sweeps it\n");
        return;
    }
    std::printf("Refused:           %lld of %lld steps; a station with this limit refuses the "
                "plan\n",
                plan.stepsAbove, plan.steps);
    // A run lies within one segment, so a plan that passes the limit in two segments gets at least
    // two lines.
    for (const LevelRun& run : plan.above) {
        std::printf("  segment %d, %s: %s to %s\n", run.segment + 1,
                    StepsText(run.firstStep, run.lastStep).c_str(),
                    LevelText(run.firstLevel).c_str(), LevelText(run.lastLevel).c_str());
    }
}

void PrintText(const CNprSetup& s) {
    const char* units = PowerUnitName(s.m_nUnits);
    std::printf("File:              %s\n", s.m_strFileName.c_str());
    std::printf("Version:           %d\n", s.m_nVersion);
    std::printf("Title:             %s\n", s.m_strTitle.c_str());
    std::printf("Units:             %s\n", units);
    std::printf("Spec limit:        %.1f dB\n", D(s.m_fSpecLimit));
    std::printf("Range limit:       %.1f dB\n", D(s.m_fRangeLimit));
    std::printf("Graph NPR axis:    %.2f to %.2f dB\n", D(s.m_fGraphMin), D(s.m_fGraphMax));
    std::printf("Graph input axis:  %.2f to %.2f dBm (%.2f to %.2f %s)%s\n", D(s.m_fXMin),
                D(s.m_fXMax), D(s.GetXMin()), D(s.GetXMax()), units, s.m_bAuto ? ", auto" : "");
    std::printf("Frequency range:   %s\n", s.m_strFreqRange.c_str());
    std::printf("Notch frequency:   %s\n", s.m_strNotchFreq.c_str());
    std::printf("Segments:          %d\n", s.m_nSegments);
    long long sweepTotal = 0;
    // The count above is shown as the setup states it; the table goes by SegmentsInTable(), which
    // bounds the index into m_Segments here and in PrintJson.
    const int segments = s.SegmentsInTable();
    if (segments > 0) {
        // The unit name is padded to 8 characters, so that "Min " plus the name fills the 12
        // columns that %12.2f takes in the rows below.
        std::printf("  #   Min dBm   Max dBm   Step dB   Min %-8s Max %-8s Steps\n", units, units);
    }
    for (int i = 0; i < segments; ++i) {
        const SweepSegment& seg = s.m_Segments[static_cast<size_t>(i)];
        const int steps = SweepStepCount(s, i);
        sweepTotal += steps;
        std::printf("%3d %9.2f %9.2f %9.2f %12.2f %12.2f %6d\n", i + 1, D(seg.fMin), D(seg.fMax),
                    D(seg.fStep), D(s.GetMinPower(i)), D(s.GetMaxPower(i)), steps);
    }
    // Two counts that may differ: the total held in the setup, and the sum of SweepStepCount over
    // the segments listed. Segments of 5 and 11 steps give a sweep of 16, whatever m_nTotalSteps
    // says.
    std::printf("Total steps:       %d (sweep runs %lld)\n", s.m_nTotalSteps, sweepTotal);
}

// Levels in dBm for JSON: hundredths as the level command carries them.
std::string JsonLevel(int level) {
    // Dividing by 100.0 keeps the fraction: -1250 becomes -12.50, where an integer division would
    // leave -12.
    return Format("%.2f", static_cast<double>(level) / 100.0);
}

// Builds a fragment, not an object: it begins with a comma because PrintJson appends it after its
// last field and before the closing brace.
std::string LimitJson(const CNprSetup& s, const PlanLimit& station) {
    const PlanLevels plan = SurveyLevels(s, station.limit);
    std::string out = ", \"highest_level\": " + (plan.any ? JsonLevel(plan.highest) : "null");
    if (!station.limit.m_bSet) {
        return out;
    }
    out += ", \"max_input\": " +
           (station.limit.m_bReadable ? JsonLevel(station.limit.m_nLevel) : std::string("null"));
    if (!station.limit.m_bReadable) {
        out += ", \"max_input_text\": " + JsonString(station.limit.m_strText);
    }
    // For an unreadable limit the count is the whole plan, in line with "every step" in the text
    // output; max_input is then null and the text as given stands in max_input_text.
    out += ", \"refused_steps\": " +
           std::to_string(station.limit.m_bReadable ? plan.stepsAbove : plan.steps);
    out += ", \"refused\": [";
    for (std::size_t i = 0; i < plan.above.size(); ++i) {
        const LevelRun& run = plan.above[i];
        out += Format("%s{\"segment\": %d, \"first_step\": %lld, \"last_step\": %lld, "
                      "\"first_level\": %s, \"last_level\": %s}",
                      i > 0 ? ", " : "", run.segment + 1, run.firstStep + 1, run.lastStep + 1,
                      JsonLevel(run.firstLevel).c_str(), JsonLevel(run.lastLevel).c_str());
    }
    return out + "]";
}

void PrintJson(const CNprSetup& s, const std::string& limit) {
    std::string out = "{";
    auto field = [&out](const char* key, const std::string& value) {
        // The text starts as "{", so a size above 1 means a field is there already and a comma is
        // due.
        if (out.size() > 1) {
            out += ", ";
        }
        out += JsonString(key);
        out += ": ";
        out += value;
    };
    field("version", JsonNumber(s.m_nVersion));
    field("title", JsonString(s.m_strTitle));
    field("units", JsonString(PowerUnitName(s.m_nUnits)));
    field("spec_limit", JsonNumber(s.m_fSpecLimit));
    field("range_limit", JsonNumber(s.m_fRangeLimit));
    field("graph_min", JsonNumber(s.m_fGraphMin));
    field("graph_max", JsonNumber(s.m_fGraphMax));
    field("xmin", JsonNumber(s.m_fXMin));
    field("xmax", JsonNumber(s.m_fXMax));
    field("auto", JsonNumber(s.m_bAuto ? 1 : 0));
    field("freq_range", JsonString(s.m_strFreqRange));
    field("notch_freq", JsonString(s.m_strNotchFreq));
    // Both arrays are filled in one pass, so entry i of sweep_steps belongs to entry i of
    // segments: two segments of 5 and 11 steps give [5, 11].
    std::string segments = "[";
    std::string steps = "[";
    for (int i = 0; i < s.SegmentsInTable(); ++i) {
        const SweepSegment& seg = s.m_Segments[static_cast<size_t>(i)];
        if (i > 0) {
            segments += ", ";
            steps += ", ";
        }
        segments += "[" + JsonNumber(seg.fMin) + ", " + JsonNumber(seg.fMax) + ", " +
                    JsonNumber(seg.fStep) + "]";
        steps += JsonNumber(SweepStepCount(s, i));
    }
    field("segments", segments + "]");
    field("total_steps", JsonNumber(s.m_nTotalSteps));
    field("sweep_steps", steps + "]");
    out += limit;
    out += "}\n";
    // Written by length and not through printf, so a percent sign in a title is not taken for a
    // format.
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// A function of its own because RunConvertCommand takes it as an argument; both commands thus
// start from a setup made in the same way.
CNprSetup NewPlan(const CliContext& context) {
    return CNprSetup(context.m_settings, context.OptionsSettings());
}

int RunPlan(const CliContext& context, const std::vector<std::string>& args) {
    // "--max-input DBM" or "--max-input=DBM" anywhere; the rest is "FILE [--json]".
    std::vector<std::string> rest;
    std::optional<std::string> maxInput;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--max-input" || arg.rfind("--max-input=", 0) == 0) {
            // A second --max-input, in either spelling, is a usage error and does not override the
            // first.
            if (maxInput) {
                return CliUsageError(kPlan);
            }
            if (arg == "--max-input") {
                if (i + 1 >= args.size()) {
                    return CliUsageError(kPlan);
                }
                // Stepping over the value keeps it out of rest, so a negative level such as -10 is
                // not parsed as a file name or an option.
                maxInput = args[++i];
            } else {
                maxInput = arg.substr(std::strlen("--max-input="));
            }
        } else {
            rest.push_back(arg);
        }
    }
    std::string path;
    bool json = false;
    if (!ParseFileArguments(rest, path, json)) {
        return CliUsageError(kPlan);
    }
    PlanLimit station;
    if (maxInput) {
        station.limit = InputLimitFromText(*maxInput);
        station.source = "--max-input";
        // A limit given by hand has to be usable, so a bad one ends the command before the file is
        // opened. An unset or unreadable limit from the settings is accepted below and dealt with
        // when the plan is printed.
        if (!station.limit.m_bSet || !station.limit.m_bReadable) {
            return CliInputError("--max-input " + *maxInput + ": not a level in dBm");
        }
    } else {
        station.limit = ReadInputLimit(context.m_settings);
        station.source = "MaxInput in section [Sweep] of the settings";
    }
    CNprSetup setup = NewPlan(context);
    if (!LoadPlan(path, setup)) {
        return 1;
    }
    if (json) {
        PrintJson(setup, station.limit.m_bSet ? LimitJson(setup, station) : std::string());
    } else {
        PrintText(setup);
        PrintLimitText(setup, station);
    }
    return 0;
}

int RunPlanConvert(const CliContext& context, const std::vector<std::string>& args) {
    // Passing LoadPlan gives this command the same two error messages as plan.
    return RunConvertCommand<CNprSetup>(context, args, kPlanConvert, &NewPlan, &LoadPlan,
                                        &SaveSetupFile);
}

} // namespace
