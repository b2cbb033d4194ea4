/*
 * Walks a definition step by step to find the levels a sweep would send and which of them an input
 * limit refuses. SurveyLevels turns powers into levels through SweepLevel and collects the refused
 * steps into runs.
 */
#include "setup/SweepLevels.h"

#include "fileformat/StepMath.h"

#include <algorithm>

std::int16_t LevelField(int level) {
    return static_cast<std::int16_t>(std::clamp(level, -32768, 32767));
}

int SweepLevel(const CNprSetup& setup, float power) {
    return LevelField(RoundScaled(setup.FromUnits(power), 2));
}

PlanLevels SurveyLevels(const CNprSetup& setup, const InputLimit& limit) {
    PlanLevels plan;
    auto account = [&plan, &limit](int segment, long long step, long long count, int level) {
        // The first step has to count even when it lies below the initial highest of 0, as -1250
        // would; the strict comparison then keeps the earliest segment on a tie.
        if (!plan.any || level > plan.highest) {
            plan.highest = level;
            plan.highestSegment = segment;
        }
        plan.any = true;
        plan.steps += count;
        if (limit.Allows(level)) {
            return;
        }
        plan.stepsAbove += count;
        if (!plan.above.empty() && plan.above.back().segment == segment &&
            plan.above.back().lastStep == step - 1) {
            plan.above.back().lastStep = step + count - 1;
            plan.above.back().lastLevel = level;
        } else {
            plan.above.push_back({segment, step, step + count - 1, level, level});
        }
    };
    for (int s = 0; s < setup.SegmentsInTable(); ++s) {
        const long long steps = SweepStepCount(setup, s);
        const float step = setup.GetStepSize(s);
        float power = setup.GetMinPower(s);
        for (long long k = 0; k < steps; ++k) {
            // At 100 with a step of 0.000001 the float sum is 100 again, so the remaining steps
            // are accounted for in one call.
            const float next = power + step;
            // A step too small to move the power any more leaves every later level the same.
            const long long count = next == power ? steps - k : 1;
            account(s, k, count, SweepLevel(setup, power));
            if (count > 1) {
                break;
            }
            power = next;
        }
    }
    return plan;
}
