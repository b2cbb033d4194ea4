#pragma once
// Results files (version 6) of a made-up but plausible sweep, for the results database tests
// and benchmarks: 51 points from -50 to 0 dBm; the NPR rises 1 dB per dB up to its peak at
// -20 dBm and falls 2 dB per dB after it. With the limit of 40 dB the passing dynamic range is
// 1.5 * (peak - 40) dB, and with the required range of 20 dB a peak of 54 dB or more passes.

#include <cstdio>
#include <string>

struct ResultsTextOptions {
    std::string serial = "SN1001";
    std::string model = "AMP-7";
    std::string technician = "Ada";
    std::string testName = "Lot test";
    std::string notes;
    std::string date = "12/14/26";
    double peak = 56.0; // dB
    int points = 51;    // fewer: a truncated sweep
    double noise = 0.0; // added to every NPR (keeps two files of one unit apart)
};

inline std::string ResultsText(const ResultsTextOptions& o) {
    std::string t = "Version:\t6\r\nDateSaved:\t" + o.date + "\r\nTestName:\t" + o.testName +
                    "\r\nModel:\t" + o.model + "\r\nSerial:\t" + o.serial + "\r\nTechnician:\t" +
                    o.technician + "\r\nNotes:\t" + o.notes +
                    "\r\nFreqRange:\t5:42 MHz\r\nNotchFreq:\t21.4 MHz\r\n";
    char line[160];
    std::snprintf(line, sizeof line, "Samples:\t %d\r\n", o.points);
    t += line;
    t += "Floor:\t -70.0\r\nMinimum:\t -1\r\nMaximum:\t -1\r\nPeak:\t -1\r\n"
         "GraphX:\t -50.00\t 0.00\r\nGraphY:\t 0.00\t 80.00\r\nSpecLimit:\t40.00\r\n"
         "RangeLimit:\t20.00\r\nMinSpecInput:\t0.00\r\nMaxSpecInput:\t0.00\r\n"
         "DynamicRange:\t0.00\r\nUnits:\tdBm\r\nInput\tCarrier\tNoise\tNPR\r\n";
    for (int i = 0; i < o.points; ++i) {
        const double x = -50.0 + i;
        const double npr = (x < -20.0 ? o.peak - (-20.0 - x) : o.peak - 2.0 * (x + 20.0)) + o.noise;
        std::snprintf(line, sizeof line, "%.2f\t%.2f\t%.2f\t%.2f\r\n", x, x + 15.0, x + 15.0 - npr,
                      npr);
        t += line;
    }
    return t;
}
