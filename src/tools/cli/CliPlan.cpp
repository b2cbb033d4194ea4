// vorlane-cli plan FILE.swp [--json]        what a sweep definition holds and the steps it runs
// vorlane-cli plan-convert IN.swp OUT.swp   any sweep definition version to version 4

#include "CliCommands.h"
#include "CliJson.h"
#include "CliSupport.h"
#include "fileformat/PowerUnits.h"
#include "platform/Text.h"
#include "setup/NprSetup.h"
#include "setup/SetupFile.h"

#include <cstdio>

namespace {

int RunPlan(const CliContext& context, const std::vector<std::string>& args);
int RunPlanConvert(const CliContext& context, const std::vector<std::string>& args);

} // namespace

const CliCommand kPlan{"plan", "FILE.swp [--json]", &RunPlan};
const CliCommand kPlanConvert{"plan-convert", "IN.swp OUT.swp", &RunPlanConvert};

namespace {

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
    const int segments = s.SegmentsInTable();
    if (segments > 0) {
        std::printf("  #   Min dBm   Max dBm   Step dB   Min %-8s Max %-8s Steps\n", units, units);
    }
    for (int i = 0; i < segments; ++i) {
        const SweepSegment& seg = s.m_Segments[static_cast<size_t>(i)];
        const int steps = SweepStepCount(s, i);
        sweepTotal += steps;
        std::printf("%3d %9.2f %9.2f %9.2f %12.2f %12.2f %6d\n", i + 1, D(seg.fMin), D(seg.fMax),
                    D(seg.fStep), D(s.GetMinPower(i)), D(s.GetMaxPower(i)), steps);
    }
    std::printf("Total steps:       %d (sweep runs %lld)\n", s.m_nTotalSteps, sweepTotal);
}

void PrintJson(const CNprSetup& s) {
    std::string out = "{";
    auto field = [&out](const char* key, const std::string& value) {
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
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

CNprSetup NewPlan(const CliContext& context) {
    return CNprSetup(context.m_settings, context.OptionsSettings());
}

int RunPlan(const CliContext& context, const std::vector<std::string>& args) {
    return RunShowCommand<CNprSetup>(context, args, kPlan, &NewPlan, &LoadPlan, &PrintJson,
                                     &PrintText);
}

int RunPlanConvert(const CliContext& context, const std::vector<std::string>& args) {
    return RunConvertCommand<CNprSetup>(context, args, kPlanConvert, &NewPlan, &LoadPlan,
                                        &SaveSetupFile);
}

} // namespace
