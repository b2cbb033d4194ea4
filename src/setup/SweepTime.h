#pragma once
// How long a sweep takes: the estimate from the number of steps and the line speed (the editor
// shows it for a definition, the sweep dialog before its first step is measured), and the text
// of a duration. Depends on nothing but the platform layer, so any layer above it may include it.

#include "platform/LineRate.h"

#include <cmath>
#include <cstdio>
#include <string>

// The sweep runs about 23 steps a second over a 9600-baud line (one level command and its
// measurement reply per step); the rate scales with the line speed.
constexpr double kStepsPerSecondAt9600 = 23.0;

// Seconds that `steps` steps take over a line of the "Baud" setting `baud`.
inline double EstimatedSweepSeconds(long long steps, int baud) {
    const double rate = static_cast<double>(SerialLineRate(baud));
    return static_cast<double>(steps) / (kStepsPerSecondAt9600 * rate / 9600.0);
}

// "42 s", "3 min 05 s", "2 h 07 min".
inline std::string FormatDuration(double seconds) {
    const long long total = std::llround(seconds);
    char text[48];
    if (total < 60) {
        std::snprintf(text, sizeof text, "%lld s", total);
    } else if (total < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", total / 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", total / 3600, (total % 3600) / 60);
    }
    return text;
}
