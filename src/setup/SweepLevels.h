#pragma once
// The levels a sweep definition sends to the instrument, step by step, computed exactly as the
// sweep computes them: each segment from its start power, adding the step as a float, each
// power converted to dBm and rounded to hundredths (the level command's unit), held to what
// the command's 16-bit field carries. The station's input limit is checked against these.

#include "fileformat/InputLimit.h"
#include "setup/NprSetup.h"

#include <cstdint>
#include <vector>

// The level field of a level command: a power beyond +-327.67 dBm is sent as the nearest level
// the field holds rather than wrapping round to one of the opposite sign.
std::int16_t LevelField(int level);

// The level command of a step at `power`, in the definition's units (and the bandwidth of its
// frequency range text for per-hertz units).
int SweepLevel(const CNprSetup& setup, float power);

// Steps of one segment, in a row, whose levels the limit refuses. Segments and steps count
// from 0.
struct LevelRun {
    int segment = 0;
    long long firstStep = 0;
    long long lastStep = 0;
    int firstLevel = 0;
    int lastLevel = 0;
};

struct PlanLevels {
    bool any = false;        // at least one step
    int highest = 0;         // the highest level sent, hundredths of a dBm
    int highestSegment = -1; // the first segment that sends it
    long long steps = 0;
    long long stepsAbove = 0;    // steps whose levels the limit refuses
    std::vector<LevelRun> above; // the same steps, as runs
    bool Allowed() const { return stepsAbove == 0; }
};

// Every level of the definition's segments in the table, against `limit`.
PlanLevels SurveyLevels(const CNprSetup& setup, const InputLimit& limit);
