#pragma once
// The figures of a lot, from its tests' rows (never their points): counts, yields per unit,
// failure causes, the distribution of the passing dynamic range against the required range,
// and counts and yields per day and per station.
//
// A unit is a serial number: a retest counts once. Its first test decides the first-pass
// yield and its last test the final yield. A test without a serial number cannot be told from
// others and counts as a unit of its own.

#include "store/ResultsStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct GroupYield {
    std::string key; // the day (YYYY-MM-DD, UTC) or the station
    int tests = 0;
    int pass = 0;
    double Yield() const { return tests > 0 ? static_cast<double>(pass) / tests : 0.0; }
};

// The figures of the tests of one model and required range, when a lot mixes them: each judged
// against its own required range.
struct LotGroup {
    std::string model;
    double requiredRange = 0;
    int tests = 0, units = 0, unitsFirstPass = 0;
    std::optional<double> firstPassYield;
    int drCount = 0;      // units whose first test is complete and reached the NPR limit
    int neverReached = 0; // units whose first test never reached the NPR limit
    std::optional<double> drMean, drSd, margin, capability;
};

struct LotStats {
    int tests = 0, pass = 0, fail = 0, incomplete = 0;
    int units = 0, unitsFirstPass = 0, unitsFinalPass = 0;
    std::optional<double> firstPassYield, finalYield; // absent for an empty lot
    // Every cause (FailureCause::…) with its number of tests, zeros included.
    std::map<std::string, int> causes;

    // Dynamic range of each unit's first test, when it is complete (PASS or FAIL) and its NPR
    // reached the limit (a retest is not a second sample of the process; a test whose NPR never
    // reached the limit has no range to speak of, and is counted apart): the figures are
    // absent when there is none.
    int drCount = 0;
    int neverReached = 0;
    std::optional<double> drMean, drSd, drMin, drMax, drP5, drP25, drMedian, drP75, drP95;
    // The lot's required range: the most common one; margin and capability only when the lot
    // has one model and one required range (`groups` holds them otherwise).
    std::optional<double> requiredRange;
    std::optional<double> specLimit; // the lot's NPR limit (the most common one)
    std::optional<double> margin;    // mean dynamic range less the required range
    // Capability against the required range as a lower limit: margin / (3 sd).
    std::optional<double> capability;
    std::vector<double> dynamicRanges; // for the histogram

    std::vector<GroupYield> perDay; // by day, oldest first
    // First-pass yield by the day of each unit's first test: `tests` is the number of units.
    std::vector<GroupYield> perDayFirstPass;
    // Per model and required range, when the lot has more than one (empty otherwise).
    std::vector<LotGroup> groups;
    std::vector<GroupYield> perStation; // by station name
    std::vector<TestRow> failed;        // every FAIL and INCOMPLETE test, oldest first
};

// `rows` oldest first (ResultsStore::SelectTests).
LotStats ComputeLotStats(const std::vector<TestRow>& rows);

// The same figures from the database, without fetching every test: the database counts by
// day, station, verdict and cause, finds each unit's first and last test, and sends only the
// dynamic ranges and the failed tests. A lot of 100,000 tests is read in a fraction of a
// second where fetching every row took seconds.
bool ReadLotStats(ResultsStore& store, const LotFilter& filter, LotStats& stats,
                  std::string& error);

// The p-th percentile (0 to 100) of sorted values, interpolating between neighbours.
double Percentile(const std::vector<double>& sorted, double p);

// One input power's NPR across the lot: median and the 5 % and 95 % percentiles.
struct CurveBand {
    double input = 0;
    double p5 = 0, median = 0, p95 = 0;
    int n = 0;
};
// The points grouped by input power rounded to `step` dB, lowest input first.
std::vector<CurveBand> ComputeCurveBands(const std::vector<CurvePoint>& points, double step = 0.5);
