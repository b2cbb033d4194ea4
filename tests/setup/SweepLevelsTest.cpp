// The station's input limit as the settings give it, and the levels a definition sends against
// it, computed as the sweep computes them.

#include "setup/SweepLevels.h"

#include "fileformat/InputLimit.h"
#include "fileformat/PowerUnits.h"
#include "toolkit/SettingsFixture.h"
#include "toolkit/TempDir.h"

namespace {

TEST(InputLimitText, ANumberOfDbmOrNothingAtAll) {
    const struct {
        const char* text;
        bool set;
        bool readable;
        int level; // hundredths of a dBm
    } cases[] = {
        {"", false, true, 0},
        {"   ", false, true, 0},
        {"0", true, true, 0},
        {"-10.5", true, true, -1050},
        {" 5 dBm ", true, true, 500},
        {"5 DBM", true, true, 500},
        {"12.345", true, true, 1235}, // as the level command rounds: half away from zero
        {"1e1", true, true, 1000},
        // Anything else is no limit to guess at: it allows nothing.
        {"5O", true, false, 0},
        {"dBm", true, false, 0},
        {"5 dB", true, false, 0},
        {"nan", true, false, 0},
        {"inf", true, false, 0},
        {"0x10", true, false, 0},
        {"1e300", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const InputLimit limit = InputLimitFromText(c.text);
        EXPECT_EQ(limit.m_bSet, c.set);
        EXPECT_EQ(limit.m_bReadable, c.readable);
        if (c.set && c.readable) {
            EXPECT_EQ(limit.m_nLevel, c.level);
            EXPECT_TRUE(limit.Allows(c.level));
            EXPECT_FALSE(limit.Allows(c.level + 1));
        }
        if (c.set && !c.readable) {
            EXPECT_FALSE(limit.Allows(-32768));
        }
        if (!c.set) {
            EXPECT_TRUE(limit.Allows(32767));
        }
    }
}

using SweepLevels = SettingsTest;

// The station's site-wide limit holds whatever a user's own settings say: they may lower it,
// never raise or remove it.
TEST(InputLimitSettings, TheSiteWideLimitIsACeiling) {
    TempDir dir;
    const std::string site = dir.Write("site.ini", "[Sweep]\nMaxInput=5\n");
    struct Case {
        const char* mine;
        bool set;
        int level;
    } cases[] = {
        {"", true, 500},                          // only the site's
        {"[Sweep]\nMaxInput=20\n", true, 500},    // raised: the site's holds
        {"[Sweep]\nMaxInput=\n", true, 500},      // removed: the site's holds
        {"[Sweep]\nMaxInput=-3.5\n", true, -350}, // lowered: the user's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mine);
        const InputLimit limit = ReadInputLimit(Profile(dir.Write("mine.ini", c.mine), site));
        EXPECT_EQ(limit.m_bSet, c.set);
        EXPECT_EQ(limit.m_nLevel, c.level);
    }
    // Without site-wide defaults the user's file is the station's.
    EXPECT_EQ(ReadInputLimit(Profile(dir.Write("mine.ini", "[Sweep]\nMaxInput=20\n"))).m_nLevel,
              2000);
}

TEST_F(SweepLevels, EveryStepAsTheSweepSendsItAgainstTheLimit) {
    CNprSetup setup(m_settings, m_settings);
    setup.m_nSegments = 3;
    setup.m_Segments[0] = {-30.0f, -20.0f, 5.0f}; // -30, -25, -20
    setup.m_Segments[1] = {-10.0f, 0.5f, 0.25f};  // 43 steps up to 0.50
    setup.m_Segments[2] = {-5.0f, -15.0f, -2.0f}; // a falling segment: -5 first
    InputLimit limit = InputLimitFromText("0");
    PlanLevels plan = SurveyLevels(setup, limit);
    EXPECT_EQ(plan.steps, 3 + 43 + 6);
    EXPECT_EQ(plan.highest, 50);
    EXPECT_EQ(plan.highestSegment, 1);
    // Steps 41 and 42 of the second segment (0.25 and 0.50 dBm); 0.00 itself is allowed.
    EXPECT_EQ(plan.stepsAbove, 2);
    ASSERT_EQ(plan.above.size(), 1u);
    EXPECT_EQ(plan.above[0].segment, 1);
    EXPECT_EQ(plan.above[0].firstStep, 41);
    EXPECT_EQ(plan.above[0].lastStep, 42);
    EXPECT_EQ(plan.above[0].firstLevel, 25);
    EXPECT_EQ(plan.above[0].lastLevel, 50);

    // The falling segment's first steps lie above -8.00 dBm: a run at its start.
    plan = SurveyLevels(setup, InputLimitFromText("-8"));
    ASSERT_GE(plan.above.size(), 2u);
    EXPECT_EQ(plan.above.back().segment, 2);
    EXPECT_EQ(plan.above.back().firstStep, 0);
    EXPECT_EQ(plan.above.back().lastStep, 1);
    EXPECT_EQ(plan.above.back().firstLevel, -500);

    // In dBmV the same stored powers send the same levels: the check is in dBm.
    setup.SetUnits(1);
    EXPECT_EQ(SurveyLevels(setup, limit).highest, 50);
    EXPECT_FLOAT_EQ(setup.GetMaxPower(1), 49.25f);
}

TEST_F(SweepLevels, AStepTooSmallToMoveThePowerIsCountedWithoutSteppingThroughIt) {
    CNprSetup setup(m_settings, m_settings);
    setup.m_nSegments = 1;
    // 10^9 steps on paper; the float sum stops moving at once, so every level is -10.00 dBm.
    setup.m_Segments[0] = {-10.0f, 90.0f, 1e-7f};
    const PlanLevels plan = SurveyLevels(setup, InputLimitFromText("-20"));
    EXPECT_EQ(plan.steps, SweepStepCount(setup, 0));
    EXPECT_EQ(plan.highest, -1000);
    EXPECT_EQ(plan.stepsAbove, plan.steps);
    ASSERT_EQ(plan.above.size(), 1u);
    EXPECT_EQ(plan.above[0].lastStep, plan.steps - 1);
}

TEST_F(SweepLevels, LevelsBeyondTheSixteenBitFieldAreHeldToIt) {
    CNprSetup setup(m_settings, m_settings);
    EXPECT_EQ(SweepLevel(setup, 400.0f), 32767);
    EXPECT_EQ(SweepLevel(setup, -400.0f), -32768);
    EXPECT_EQ(SweepLevel(setup, -12.345f), -1235);
    setup.SetUnits(1);
    EXPECT_EQ(SweepLevel(setup, -12.345f), -6110);
}

} // namespace
