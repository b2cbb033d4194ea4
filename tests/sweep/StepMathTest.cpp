// The sweep's rounding rules: levels in hundredths of a dBm, the automatic axis limits and the
// step count of a segment.

#include "fileformat/StepMath.h"

#include "setup/NprSetup.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(StepMathTest, RoundScaledInSinglePrecision) {
    const struct {
        float x;
        int n;
        int expected;
    } cases[] = {
        {-12.345f, 2, -1235},          // payload RFB2D
        {-12.345f - 48.75f, 2, -6110}, // the same power entered in dBmV
        {-10.0f, 2, -1000},            // RFC18
        {2.5f, 2, 250},                // R00FA
        {0.005f, 2, 1},                // halves away from zero
        {-0.005f, 2, -1},
        {0.0f, 2, 0},
        {1.25f, 1, 13},
        {-1.25f, 1, -13},
        {7.0f, 0, 7},
        {1e30f, 2, INT_MAX}, // beyond int: saturated, not undefined
        {-1e30f, 2, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundScaled(c.x, c.n), c.expected) << c.x << " x10^" << c.n;
    }
}

TEST(StepMathTest, AutoAxisLimits) {
    const struct {
        float min, max, step, floor, ceil;
    } cases[] = {
        {-32.3f, 7.2f, 5.0f, -35.0f, 10.0f},    // span 39.5
        {-0.4f, 0.35f, 0.1f, -0.4f, 0.4f},      // span 0.75
        {-35.0f, 10.0f, 10.0f, -40.0f, 10.0f},  // on a multiple already (span 45)
        {2.2f, 4.9f, 0.5f, 2.0f, 5.0f},         // both positive (span 2.7)
        {-9.5f, -1.2f, 1.0f, -10.0f, -1.0f},    // both negative (span 8.3)
        {-50.0f, -34.0f, 2.0f, -50.0f, -34.0f}, // span 16
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        EXPECT_FLOAT_EQ(AutoAxisStep(c.max - c.min), c.step);
        EXPECT_NEAR(FloorToStep(c.min, c.step), c.floor, 0.0001);
        EXPECT_NEAR(CeilToStep(c.max, c.step), c.ceil, 0.0001);
    }
    // The bounds of the span classes.
    EXPECT_FLOAT_EQ(AutoAxisStep(0.99f), 0.1f);
    EXPECT_FLOAT_EQ(AutoAxisStep(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(AutoAxisStep(4.0f), 1.0f);
    EXPECT_FLOAT_EQ(AutoAxisStep(9.0f), 2.0f);
    EXPECT_FLOAT_EQ(AutoAxisStep(17.0f), 5.0f);
    EXPECT_FLOAT_EQ(AutoAxisStep(41.0f), 10.0f);
}

TEST(StepMathTest, StepsOfASegmentAsTheSweepCountsThem) {
    const struct {
        float min, max, step;
        int steps;
    } cases[] = {
        {-30.0f, -10.0f, 1.0f, 21}, {-30.0f, -10.05f, 1.0f, 20},
        {-10.0f, -30.0f, 1.0f, 1}, // end below start
        {-30.0f, -10.0f, 0.0f, 1}, // step 0
        {-30.0f, 0.0f, 0.1f, 301}, // the 0.001 tolerance catches 299.99...
        {-20.0f, -20.0f, 1.0f, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SweepStepCount(c.min, c.max, c.step), c.steps)
            << c.min << " " << c.max << " " << c.step;
    }
}

} // namespace
