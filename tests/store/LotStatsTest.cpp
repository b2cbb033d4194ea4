// The lot figures from test rows: units with retests, yields, causes, the dynamic range's
// distribution against the required range, per day and per station.

#include "store/LotStats.h"

#include <gtest/gtest.h>

namespace {

TestRow Row(std::int64_t id, const std::string& serial, const std::string& savedAt,
            const std::string& station, Verdict v, const std::string& cause, double dr) {
    TestRow r;
    r.id = id;
    r.serial = serial;
    r.savedAt = savedAt;
    r.station = station;
    r.verdict = v;
    r.failureCause = cause;
    r.dynamicRange = dr;
    r.rangeLimit = 10;
    r.specLimit = 40;
    return r;
}

TEST(LotStats, CountsUnitsYieldsCausesAndTheDynamicRange) {
    const std::vector<TestRow> rows = {
        Row(1, "A", "2026-12-14T08:00:00Z", "bay-1", Verdict::Fail, FailureCause::kRangeTooNarrow,
            8),
        Row(2, "B", "2026-12-14T09:00:00Z", "bay-2", Verdict::Pass, "", 14),
        Row(3, "A", "2026-12-15T08:00:00Z", "bay-2", Verdict::Pass, "", 12),
        Row(4, "C", "2026-12-15T09:00:00Z", "bay-1", Verdict::Fail, FailureCause::kNoLowerCrossing,
            0),
        Row(5, "", "2026-12-15T10:00:00Z", "bay-1", Verdict::Incomplete, FailureCause::kIncomplete,
            30),
        Row(6, "", "2026-12-15T11:00:00Z", "bay-1", Verdict::Pass, "", 20),
    };
    const LotStats s = ComputeLotStats(rows);
    EXPECT_EQ(s.tests, 6);
    EXPECT_EQ(s.pass, 3);
    EXPECT_EQ(s.fail, 2);
    EXPECT_EQ(s.incomplete, 1);
    // A (retested), B, C and the two tests without a serial number, each a unit of its own.
    EXPECT_EQ(s.units, 5);
    EXPECT_DOUBLE_EQ(*s.firstPassYield, 2.0 / 5); // B and the last test without a serial
    EXPECT_DOUBLE_EQ(*s.finalYield, 3.0 / 5);     // A passes on its retest
    EXPECT_EQ(s.causes.at(FailureCause::kRangeTooNarrow), 1);
    EXPECT_EQ(s.causes.at(FailureCause::kNoLowerCrossing), 1);
    EXPECT_EQ(s.causes.at(FailureCause::kIncomplete), 1);
    EXPECT_EQ(s.causes.at(FailureCause::kNprBelowLimit), 0);
    // The dynamic range of each unit's complete first test: 8, 14, 0, 20 (not A's retest).
    EXPECT_EQ(s.drCount, 4);
    EXPECT_EQ(s.neverReached, 0);
    EXPECT_DOUBLE_EQ(*s.drMean, 10.5);
    EXPECT_NEAR(*s.drSd, 8.54400, 1e-4);
    EXPECT_DOUBLE_EQ(*s.drMin, 0);
    EXPECT_DOUBLE_EQ(*s.drMax, 20);
    EXPECT_DOUBLE_EQ(*s.drMedian, 11);
    EXPECT_DOUBLE_EQ(*s.drP25, 6);
    EXPECT_DOUBLE_EQ(*s.requiredRange, 10);
    EXPECT_NEAR(*s.margin, 0.5, 1e-12);
    EXPECT_NEAR(*s.capability, 0.5 / (3 * 8.54400), 1e-4);
    EXPECT_TRUE(s.groups.empty()); // one model, one required range
    ASSERT_EQ(s.perDay.size(), 2u);
    EXPECT_EQ(s.perDay[0].key, "2026-12-14");
    EXPECT_EQ(s.perDay[1].tests, 4);
    EXPECT_EQ(s.perDay[1].pass, 2);
    // First-pass yield by the day of each unit's first test, with the number of units.
    ASSERT_EQ(s.perDayFirstPass.size(), 2u);
    EXPECT_EQ(s.perDayFirstPass[0].tests, 2);
    EXPECT_EQ(s.perDayFirstPass[0].pass, 1);
    EXPECT_EQ(s.perDayFirstPass[1].tests, 3);
    EXPECT_EQ(s.perDayFirstPass[1].pass, 1);
    ASSERT_EQ(s.perStation.size(), 2u);
    EXPECT_EQ(s.perStation[0].key, "bay-1");
    EXPECT_DOUBLE_EQ(s.perStation[0].Yield(), 0.25);
    ASSERT_EQ(s.failed.size(), 3u);
    EXPECT_EQ(s.failed[0].id, 1);
}

// Two models with their own required ranges: each judged against its own, the lot's margin and
// capability left out (one figure for both would mislead), the tests whose NPR never reached
// the limit counted apart instead of as a dynamic range of 0.
TEST(LotStats, AMixedLotIsSplitByModelAndRequiredRange) {
    std::vector<TestRow> rows;
    const struct {
        const char* serial;
        const char* model;
        double required, dr;
        Verdict v;
        const char* cause;
    } tests[] = {
        {"A1", "AMP-7", 10, 12, Verdict::Pass, ""},
        {"A2", "AMP-7", 10, 14, Verdict::Pass, ""},
        {"A3", "AMP-7", 10, 0, Verdict::Fail, FailureCause::kNprBelowLimit},
        {"B1", "AMP-9", 20, 22, Verdict::Pass, ""},
        {"B2", "AMP-9", 20, 26, Verdict::Pass, ""},
        {"B3", "AMP-9", 20, 18, Verdict::Fail, FailureCause::kRangeTooNarrow},
    };
    std::int64_t id = 0;
    for (const auto& t : tests) {
        TestRow r = Row(++id, t.serial, "2026-12-14T08:00:00Z", "bay-1", t.v, t.cause, t.dr);
        r.model = t.model;
        r.rangeLimit = t.required;
        rows.push_back(r);
    }
    const LotStats s = ComputeLotStats(rows);
    EXPECT_FALSE(s.margin.has_value());
    EXPECT_FALSE(s.capability.has_value());
    EXPECT_EQ(s.neverReached, 1);
    EXPECT_EQ(s.drCount, 5);
    ASSERT_EQ(s.groups.size(), 2u);
    const LotGroup& a = s.groups[0];
    EXPECT_EQ(a.model + " " + std::to_string(a.units) + " " + std::to_string(a.drCount) + " " +
                  std::to_string(a.neverReached),
              "AMP-7 3 2 1");
    EXPECT_DOUBLE_EQ(*a.drMean, 13);
    EXPECT_DOUBLE_EQ(*a.margin, 3);
    const LotGroup& b = s.groups[1];
    EXPECT_EQ(b.model, "AMP-9");
    EXPECT_DOUBLE_EQ(b.requiredRange, 20);
    EXPECT_DOUBLE_EQ(*b.firstPassYield, 2.0 / 3);
    EXPECT_DOUBLE_EQ(*b.drMean, 22);
    EXPECT_DOUBLE_EQ(*b.margin, 2);
    EXPECT_NEAR(*b.capability, 2.0 / (3 * 4), 1e-12);
}

TEST(LotStats, AnEmptyLotHasNoFigures) {
    const LotStats s = ComputeLotStats({});
    EXPECT_EQ(s.tests, 0);
    EXPECT_FALSE(s.firstPassYield);
    EXPECT_FALSE(s.drMean);
    EXPECT_FALSE(s.capability);
}

TEST(LotStats, CurveBandsGiveMedianAndPercentilesPerInput) {
    std::vector<CurvePoint> points;
    for (int i = 0; i <= 100; ++i) {
        points.push_back({-10.1, static_cast<double>(i)}); // rounds to -10
        points.push_back({-9.4, 50.0});                    // rounds to -9.5
    }
    const auto bands = ComputeCurveBands(points, 0.5);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_DOUBLE_EQ(bands[0].input, -10);
    EXPECT_DOUBLE_EQ(bands[0].median, 50);
    EXPECT_DOUBLE_EQ(bands[0].p5, 5);
    EXPECT_DOUBLE_EQ(bands[0].p95, 95);
    EXPECT_EQ(bands[1].n, 101);
}

} // namespace
