#pragma once
// One table of tests, each a results file (version 6) with what every reader must say of it:
// the page, the summary line and exit status, the database row, the lot figures, vorlane-cli's
// analysis. The curve rises 1 dB of NPR per dB of input up to its peak at -20 dBm and falls
// 2 dB per dB after it, so with the limit of 40 dB the passing range is 1.5 * (peak - 40) dB,
// from -20 - (peak - 40) to -20 + (peak - 40) / 2 dBm.

#include "fileformat/LineArchive.h"
#include "results/VorlaneDoc.h"

#include <cstdio>
#include <string>
#include <vector>

struct VerdictCase {
    const char* name;
    double peak = 53.2;      // dB
    double firstInput = -40; // dBm, the points 1 dB apart
    int points = 51;
    double range = 15.0; // required range, dB
    const char* notes = "";
    int plannedSteps = 0; // given to the document after reading (a sweep the program saw)
    // What every reader says.
    const char* verdict;  // "PASS", "FAIL", "INCOMPLETE"
    const char* cause;    // the database's key, "" for a pass
    const char* sentence; // the page's line, UTF-8
    const char* margin;   // "+4.8" in the summary line; "" when there is none
    int exitStatus;       // of an unattended run that saved this test
};

inline const std::vector<VerdictCase>& VerdictCases() {
    static const std::vector<VerdictCase> cases = {
        {"complete pass", 53.2, -40, 51, 15.0, "", 0, "PASS", "",
         "PASS: dynamic range 19.8 dB \u2265 15.0 dB required (margin +4.8 dB)", "+4.8", 0},
        {"fail below limit", 33.8, -40, 51, 15.0, "", 0, "FAIL", "npr_below_limit",
         "FAIL: NPR peaked at 33.8 dB, below the 40.0 dB limit", "", 1},
        {"fail narrow range", 49.94, -40, 51, 15.0, "", 0, "FAIL", "range_too_narrow",
         "FAIL: dynamic range 14.9 dB < 15.0 dB required (margin \u22120.1 dB)", "-0.1", 1},
        // Rising to the limit only at the last point, -20 dBm.
        {"no lower crossing", 40.5, -40, 21, 15.0, "", 0, "FAIL", "no_lower_crossing",
         "FAIL: no lower crossing", "", 1},
        {"cut short, planned count known", 53.2, -40, 25, 15.0, "", 51, "INCOMPLETE", "incomplete",
         "INCOMPLETE: 25 of 51 steps measured, not judged", "", 2},
        {"cut short, planned count unknown", 53.2, -40, 25, 15.0, "INCOMPLETE - stopped", 0,
         "INCOMPLETE", "incomplete", "INCOMPLETE: 25 steps measured, not judged", "", 2},
        {"recovered", 53.2, -45, 30, 15.0, "INCOMPLETE - Range 5:42 MHz Notch 20 MHz", 0,
         "INCOMPLETE", "incomplete", "INCOMPLETE: 30 steps measured, not judged", "", 2},
        {"required range 0", 53.2, -40, 51, 0.0, "", 0, "PASS", "",
         "PASS: dynamic range 19.8 dB \u2265 0.0 dB required (margin +19.8 dB)", "+19.8", 0},
    };
    return cases;
}

inline std::string VerdictCaseText(const VerdictCase& c, const std::string& serial = "SN1") {
    char line[200];
    std::string t = "Version:\t6\r\nDateSaved:\t12/14/26\r\nTestName:\tAmp sweep\r\nModel:\t"
                    "AMP-7\r\nSerial:\t" +
                    serial + "\r\nTechnician:\tAda\r\nNotes:\t" + c.notes +
                    "\r\nFreqRange:\t5:42 MHz\r\nNotchFreq:\t21.4 MHz\r\n";
    std::snprintf(line, sizeof line, "Samples:\t %d\r\n", c.points);
    t += line;
    t += "Floor:\t -70.0\r\nMinimum:\t -1\r\nMaximum:\t -1\r\nPeak:\t -1\r\n"
         "GraphX:\t -50.00\t 10.00\r\nGraphY:\t 0.00\t 80.00\r\nSpecLimit:\t40.00\r\n";
    std::snprintf(line, sizeof line, "RangeLimit:\t%.2f\r\n", c.range);
    t += line;
    t += "MinSpecInput:\t0.00\r\nMaxSpecInput:\t0.00\r\nDynamicRange:\t0.00\r\nUnits:\tdBm\r\n"
         "Input\tCarrier\tNoise\tNPR\r\n";
    for (int i = 0; i < c.points; ++i) {
        const double x = c.firstInput + i;
        const double npr = x < -20.0 ? c.peak - (-20.0 - x) : c.peak - 2.0 * (x + 20.0);
        std::snprintf(line, sizeof line, "%.2f\t%.2f\t%.2f\t%.2f\r\n", x, x + 15.0, x + 15.0 - npr,
                      npr);
        t += line;
    }
    return t;
}

// A case read into a document as a results file is (the reader analyses it), with the planned
// steps of a sweep the program saw.
inline bool LoadVerdictCase(const VerdictCase& c, CVorlaneDoc& doc,
                            const std::string& path = "/data/case.txt") {
    LineArchive ar = LineArchive::ForLoading(VerdictCaseText(c), path);
    const bool read = doc.Serialize(ar);
    doc.m_nPlannedSteps = c.plannedSteps;
    return read;
}
