/*
 * Converts powers between dBm and the display units, and maps unit indexes to names and back. The
 * two conversions mirror each other case by case, so an offset changed in one must change in the
 * other. The per-hertz units also need the bandwidth, which BandwidthOfFreqRange takes from a
 * range text.
 */
#include "fileformat/PowerUnits.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const char* const kUnitNames[kPowerUnitCount] = {"dBm", "dBmV", "dBuV", "dBmV/Hz", "dBuV/Hz"};

// dBm to dBmV (75-ohm system) and to dBuV.
constexpr double kDbmToDbmv = 48.75;
// A millivolt is 1000 microvolts, 20 log10(1000) = 60 dB, hence 60 more than the dBmV offset.
constexpr double kDbmToDbuv = 108.75;

// The bandwidth in Hz, in dB.
double BandwidthDb(float bandwidthMHz) {
    return 10.0 * std::log10(static_cast<double>(bandwidthMHz) * 1000000.0);
}

} // namespace

const char* PowerUnitName(int units) {
    if (units < 0 || units >= kPowerUnitCount) {
        return kUnitNames[0];
    }
    return kUnitNames[units];
}

int PowerUnitsFromName(std::string_view name) {
    // Index 4 is not compared because it is the result for every unmatched name anyway.
    for (int i = 0; i < 4; ++i) {
        if (name == kUnitNames[i]) {
            return i;
        }
    }
    return 4;
}

float BandwidthOfFreqRange(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return 37.0f;
    }
    // sscanf needs terminated strings; an embedded NUL simply ends a number early.
    std::string lowerText(text.substr(0, colon));
    std::string upperText(text.substr(colon + 1));
    float lower = 0.0f;
    float upper = 0.0f;
    if (std::sscanf(lowerText.c_str(), "%f", &lower) != 1 ||
        std::sscanf(upperText.c_str(), "%f", &upper) != 1) {
        return 37.0f;
    }
    // "5:42 MHz" gives 42 - 5 = 37; "%f" stops before the unit.
    return upper - lower;
}

float ToPowerUnits(int units, float bandwidthMHz, float dBm) {
    const double x = static_cast<double>(dBm);
    switch (units) {
    case 1:
        return static_cast<float>(x + kDbmToDbmv);
    case 2:
        return static_cast<float>(x + kDbmToDbuv);
    case 3:
        // At 37 MHz the bandwidth term is about 75.68 dB, so 0 dBm becomes 48.75 - 75.68 = -26.93
        // dBmV/Hz.
        return static_cast<float>((x + kDbmToDbmv) - BandwidthDb(bandwidthMHz));
    case 4:
        return static_cast<float>((x + kDbmToDbuv) - BandwidthDb(bandwidthMHz));
    default:
        return dBm;
    }
}

float FromPowerUnits(int units, float bandwidthMHz, float value) {
    const double y = static_cast<double>(value);
    switch (units) {
    case 1:
        return static_cast<float>(y - kDbmToDbmv);
    case 2:
        return static_cast<float>(y - kDbmToDbuv);
    case 3:
        return static_cast<float>(BandwidthDb(bandwidthMHz) + y - kDbmToDbmv);
    case 4:
        return static_cast<float>(BandwidthDb(bandwidthMHz) + y - kDbmToDbuv);
    default:
        return value;
    }
}
