/*
 * Turns the tests of a lot into yields, failure causes and dynamic range figures, and measured
 * curve points into percentile bands. ComputeLotStats walks rows held in memory and ReadLotStats
 * walks a database cursor; both fill a LotStats and hand each test to a FirstTests collector,
 * which keeps what counts once per unit. DynamicRangeFigures has to come last: it reads the sample
 * the collector left in s.dynamicRanges, the required range, and the mixed flag that Finish sets.
 * Absent figures stay empty optionals instead of zeros, so an empty lot is not shown as a lot with
 * a yield of 0.
 */
#include "store/LotStats.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The most frequent value (given with the counts), the smallest of equals.
std::optional<double> Mode(const std::map<double, int>& counts) {
    std::optional<double> best;
    int bestCount = 0;
    for (const auto& [v, n] : counts) {
        // The map runs from the smallest value up, so the strict comparison keeps the smaller of
        // two equally frequent values: {40: 2, 45: 2} gives 40. With >= it would give 45. No
        // counts at all leaves the result empty.
        if (n > bestCount) {
            best = v;
            bestCount = n;
        }
    }
    return best;
}

std::optional<double> Mode(const std::vector<double>& values) {
    std::map<double, int> counts;
    for (double v : values) {
        ++counts[v];
    }
    return Mode(counts);
}

// The result has the map's key order, and only the GroupYield is copied, so whoever fills the map
// must also set each entry's own key.
std::vector<GroupYield> Groups(const std::map<std::string, GroupYield>& m) {
    std::vector<GroupYield> out;
    for (const auto& [k, g] : m) {
        out.push_back(g);
    }
    return out;
}

// The distribution of the first tests' dynamic ranges (s.dynamicRanges) against the required
// range (none when the lot mixes models or required ranges: s.groups has their figures).
void DynamicRangeFigures(LotStats& s, bool mixed) {
    // Sorts a copy, which leaves s.dynamicRanges in the order the tests came. Percentile needs the
    // sorted values, and summing them in sorted order makes the mean independent of the order in
    // which the two readers deliver the tests.
    std::vector<double> dr = s.dynamicRanges;
    s.drCount = static_cast<int>(dr.size());
    if (dr.empty()) {
        return;
    }
    std::sort(dr.begin(), dr.end());
    double sum = 0;
    for (double v : dr) {
        sum += v;
    }
    const double mean = sum / static_cast<double>(dr.size());
    s.drMean = mean;
    s.drMin = dr.front();
    s.drMax = dr.back();
    s.drP5 = Percentile(dr, 5);
    s.drP25 = Percentile(dr, 25);
    s.drMedian = Percentile(dr, 50);
    s.drP75 = Percentile(dr, 75);
    s.drP95 = Percentile(dr, 95);
    // A single value has no spread, so drSd stays absent, and the capability with it. The divisor
    // is n - 1, as for a sample: 10, 12 and 14 have the mean 12 and squared deviations of 8 in
    // all, so the deviation is sqrt(8 / 2) = 2.
    if (dr.size() >= 2) {
        double sq = 0;
        for (double v : dr) {
            sq += (v - mean) * (v - mean);
        }
        s.drSd = std::sqrt(sq / static_cast<double>(dr.size() - 1));
    }
    if (s.requiredRange && !mixed) {
        s.margin = mean - *s.requiredRange;
        // Equal values give a deviation of 0, which must not become a divisor. With mean 12,
        // deviation 2 and a required range of 6, the margin is 6 and the capability 6 / (3 * 2) =
        // 1. A mean below the required range makes both negative.
        if (s.drSd && *s.drSd > 0) {
            s.capability = *s.margin / (3.0 * *s.drSd);
        }
    }
}

// Mean, standard deviation, margin over the required range and capability of a sample.
void Capability(const std::vector<double>& dr, std::optional<double> required,
                std::optional<double>& mean, std::optional<double>& sd,
                std::optional<double>& margin, std::optional<double>& capability) {
    // An empty sample leaves the four results untouched, so they stay absent only if the caller
    // passes them empty, as the fields of a new LotGroup are.
    if (dr.empty()) {
        return;
    }
    double sum = 0;
    for (double v : dr) {
        sum += v;
    }
    mean = sum / static_cast<double>(dr.size());
    if (dr.size() >= 2) {
        double sq = 0;
        for (double v : dr) {
            sq += (v - *mean) * (v - *mean);
        }
        sd = std::sqrt(sq / static_cast<double>(dr.size() - 1));
    }
    if (required) {
        margin = *mean - *required;
        if (sd && *sd > 0) {
            capability = *margin / (3.0 * *sd);
        }
    }
}

// What each unit's first test adds to a lot: the first-pass yield of its day, the dynamic
// range sample, and the figures of its model and required range. The same for the figures
// computed from rows and those the database counts.
class FirstTests {
public:
    // The caller decides `firstOfUnit` and must pass each unit's tests oldest first. A retest only
    // adds to the test count of its group; everything after the early return is counted once per
    // unit.
    void Test(std::string_view model, double required, bool firstOfUnit, Verdict verdict,
              std::string_view cause, double dynamicRange, std::string_view day, LotStats& s) {
        LotGroup& g = Group(model, required);
        ++g.tests;
        if (!firstOfUnit) {
            return;
        }
        const bool pass = verdict == Verdict::Pass;
        ++g.units;
        g.unitsFirstPass += pass ? 1 : 0;
        auto it = m_days.find(day);
        if (it == m_days.end()) {
            it = m_days.emplace(std::string(day), GroupYield{std::string(day), 0, 0}).first;
        }
        ++it->second.tests;
        it->second.pass += pass ? 1 : 0;
        // An incomplete first test has already counted as a unit and as a test of its day, so it
        // lowers the first-pass yield, but it gives no dynamic range to the sample.
        if (verdict == Verdict::Incomplete) {
            return;
        }
        if (cause == FailureCause::kNprBelowLimit) {
            ++s.neverReached;
            ++g.neverReached;
            return;
        }
        s.dynamicRanges.push_back(dynamicRange);
        m_ranges[{g.model, g.requiredRange}].push_back(dynamicRange);
    }

    // To be called once, after the last Test: it appends to the lists in `s`, so a second call
    // would enter the days and groups twice.
    void Finish(LotStats& s) {
        for (const auto& [day, g] : m_days) {
            s.perDayFirstPass.push_back(g);
        }
        std::map<double, int> required;
        for (auto& [key, g] : m_groups) {
            required[g.requiredRange] += g.tests;
        }
        if (m_groups.size() > 1) {
            for (auto& [key, g] : m_groups) {
                // A group can have tests but no units, when its tests are all retests of units
                // first tested under another model or required range. Its yield then stays absent
                // instead of dividing by zero.
                if (g.units > 0) {
                    g.firstPassYield = static_cast<double>(g.unitsFirstPass) / g.units;
                }
                // The lookup creates an empty sample for a group that has none, which gives a
                // count of 0 and no figures.
                const std::vector<double>& dr = m_ranges[key];
                g.drCount = static_cast<int>(dr.size());
                Capability(dr, g.requiredRange, g.drMean, g.drSd, g.margin, g.capability);
                s.groups.push_back(g);
            }
        }
        m_mixed = m_groups.size() > 1;
    }
    // More than one model or required range: no margin or capability for the lot as a whole.
    bool Mixed() const { return m_mixed; }

private:
    LotGroup& Group(std::string_view model, double required) {
        // The required range is part of the key and compared exactly, so two limits that differ in
        // the last digit form two groups and make the lot a mixed one.
        auto it = m_groups.find({std::string(model), required});
        if (it == m_groups.end()) {
            LotGroup g;
            g.model = model;
            g.requiredRange = required;
            it = m_groups.emplace(std::make_pair(g.model, required), g).first;
        }
        return it->second;
    }

    // Ordered by the day's text, which for YYYY-MM-DD is the order of the dates. The std::less<>
    // comparator lets a string_view be looked up without building a string for each test.
    std::map<std::string, GroupYield, std::less<>> m_days;
    std::map<std::pair<std::string, double>, LotGroup> m_groups;
    std::map<std::pair<std::string, double>, std::vector<double>> m_ranges;
    // False until Finish has run, whatever the groups hold.
    bool m_mixed = false;
};

// Has to run before any cause is counted, since it overwrites the entries. It makes the known
// causes appear with 0 when no test has them; a cause outside this list gets its entry when it is
// first counted.
void ZeroCauses(LotStats& s) {
    for (const char* c :
         {FailureCause::kNoLowerCrossing, FailureCause::kNoUpperCrossing,
          FailureCause::kRangeTooNarrow, FailureCause::kNprBelowLimit, FailureCause::kIncomplete}) {
        s.causes[c] = 0;
    }
}

} // namespace

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return 0.0;
    }
    // The position lies between the first and last index, so `p` must be within 0 to 100. For 10,
    // 20, 30, 40 and p = 25 it is 0.75, which gives 10 + (20 - 10) * 0.75 = 17.5. At p = 100 the
    // lower index is already the last one, and the min keeps the upper one inside the vector.
    const double pos = p / 100.0 * static_cast<double>(sorted.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    const double frac = pos - static_cast<double>(lo);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * frac;
}

LotStats ComputeLotStats(const std::vector<TestRow>& rows) {
    LotStats s;
    ZeroCauses(s);
    struct Unit {
        Verdict first;
        Verdict last;
    };
    std::map<std::string, Unit> units;
    std::map<std::string, GroupYield> days, stations;
    std::vector<double> ranges, specLimits;
    FirstTests first;
    for (const TestRow& r : rows) {
        ++s.tests;
        const bool pass = r.verdict == Verdict::Pass;
        switch (r.verdict) {
        case Verdict::Pass:
            ++s.pass;
            break;
        case Verdict::Fail:
            ++s.fail;
            break;
        case Verdict::Incomplete:
            ++s.incomplete;
            break;
        }
        if (!pass) {
            // A test that did not pass and names no cause is counted under kIncomplete, even when
            // its verdict is FAIL, so the causes add up to the number of failed and incomplete
            // tests.
            ++s.causes[r.failureCause.empty() ? std::string(FailureCause::kIncomplete)
                                              : r.failureCause];
            s.failed.push_back(r);
        }
        // A test without a serial number gets a key from its row id, so that each one is a unit of
        // its own. The leading control character keeps id 42 apart from a unit whose serial number
        // is "42".
        const std::string unitKey = r.serial.empty() ? "\x01" + std::to_string(r.id) : r.serial;
        // Only the first row of a unit is inserted, and later rows move `last` on. This is why the
        // rows must come oldest first.
        auto [it, inserted] = units.try_emplace(unitKey, Unit{r.verdict, r.verdict});
        if (!inserted) {
            it->second.last = r.verdict;
        }
        // Works for both forms of the time: "2026-12-07T14:03:00Z" and "2026-12-07" give the same
        // day. A shorter or empty text is taken whole and forms its own group.
        const std::string day = r.savedAt.substr(0, 10);
        first.Test(r.model, r.rangeLimit, inserted, r.verdict, r.failureCause, r.dynamicRange, day,
                   s);
        GroupYield& d = days[day];
        d.key = day;
        ++d.tests;
        d.pass += pass ? 1 : 0;
        GroupYield& st = stations[r.station];
        st.key = r.station;
        ++st.tests;
        st.pass += pass ? 1 : 0;
        if (r.verdict != Verdict::Incomplete) {
            // Each complete test counts here, retests included, so the lot's limits are the most
            // common by test and not by unit.
            ranges.push_back(r.rangeLimit);
            specLimits.push_back(r.specLimit);
        }
    }
    s.units = static_cast<int>(units.size());
    for (const auto& [k, u] : units) {
        s.unitsFirstPass += u.first == Verdict::Pass ? 1 : 0;
        s.unitsFinalPass += u.last == Verdict::Pass ? 1 : 0;
    }
    if (s.units > 0) {
        s.firstPassYield = static_cast<double>(s.unitsFirstPass) / s.units;
        s.finalYield = static_cast<double>(s.unitsFinalPass) / s.units;
    }
    s.perDay = Groups(days);
    s.perStation = Groups(stations);

    s.requiredRange = Mode(ranges);
    s.specLimit = Mode(specLimits);
    first.Finish(s);
    DynamicRangeFigures(s, first.Mixed());
    return s;
}

bool ReadLotStats(ResultsStore& store, const LotFilter& filter, LotStats& s, std::string& error) {
    // Starts from nothing, so figures of an earlier call do not add up with these. When the
    // function returns false, `s` may be partly filled and must not be used.
    s = LotStats();
    ZeroCauses(s);
    // Every selected test's figures in one pass over the index that holds them, in serial
    // number order (no sort): a unit's tests come together, its first test first. A test
    // without a serial number is a unit of its own.
    using Groups = std::map<std::string, GroupYield, std::less<>>;
    // Within this function Groups is the map type, which hides the helper of the same name; the
    // lists per day and station are therefore copied out by a loop further down.
    Groups days, stations;
    std::map<std::string, int, std::less<>> causes;
    std::map<double, int> ranges, specLimits;
    auto count = [](Groups& groups, std::string_view key, bool pass) {
        auto it = groups.find(key);
        if (it == groups.end()) {
            it = groups.emplace(std::string(key), GroupYield{std::string(key), 0, 0}).first;
        }
        ++it->second.tests;
        it->second.pass += pass ? 1 : 0;
    };
    std::string previousSerial;
    bool previous = false;
    bool previousPass = false;
    FirstTests first;
    const bool ok = store.QueryFiltered(
        "SELECT serial, verdict, failure_cause, dynamic_range, range_limit, spec_limit, "
        "saved_at, station, model FROM tests{WHERE} ORDER BY serial, saved_at, id",
        filter,
        [&](const SqlCursor& row) {
            const std::string_view serial = row.Text(0);
            Verdict verdict = Verdict::Fail;
            ParseVerdict(std::string(row.Text(1)), verdict);
            const bool pass = verdict == Verdict::Pass;
            const bool newUnit = serial.empty() || !previous || serial != previousSerial;
            // The unit before this one has seen its last test.
            if (previous && (previousSerial.empty() || newUnit)) {
                // A unit's last test is known only once the next unit begins. Rows A FAIL, A PASS,
                // B PASS: at B, A's PASS is added to the final count, and B's own follows after
                // the query, giving 2 units, 1 first pass and 2 final passes.
                s.unitsFinalPass += previousPass ? 1 : 0;
            }
            if (newUnit) {
                ++s.units;
                s.unitsFirstPass += pass ? 1 : 0;
            }
            first.Test(row.Text(8), row.Double(4), newUnit, verdict, row.Text(2), row.Double(3),
                       row.Text(6).substr(0, 10), s);
            // Copied, because the view comes from the cursor's current row and the comparison is
            // made on the next one.
            previousSerial.assign(serial);
            previous = true;
            previousPass = pass;

            ++s.tests;
            s.pass += pass ? 1 : 0;
            s.fail += verdict == Verdict::Fail ? 1 : 0;
            s.incomplete += verdict == Verdict::Incomplete ? 1 : 0;
            if (!pass) {
                const std::string_view cause = row.Text(2);
                const std::string_view key =
                    cause.empty() ? std::string_view(FailureCause::kIncomplete) : cause;
                auto it = causes.find(key);
                if (it == causes.end()) {
                    it = causes.emplace(std::string(key), 0).first;
                }
                ++it->second;
            }
            if (verdict != Verdict::Incomplete) {
                ++ranges[row.Double(4)];
                ++specLimits[row.Double(5)];
            }
            count(days, row.Text(6).substr(0, 10), pass);
            count(stations, row.Text(7), pass);
        },
        error);
    if (!ok) {
        return false;
    }
    // No further row closes the last unit, so it is added here. Without rows `previous` is still
    // false and nothing is counted.
    if (previous) {
        s.unitsFinalPass += previousPass ? 1 : 0;
    }
    for (const auto& [cause, n] : causes) {
        // Added to the zeros set at the start, so causes without tests keep their entry.
        s.causes[cause] += n;
    }
    for (auto [groups, out] : {std::pair{&days, &s.perDay}, std::pair{&stations, &s.perStation}}) {
        for (const auto& [key, g] : *groups) {
            out->push_back(g);
        }
    }
    if (s.units > 0) {
        s.firstPassYield = static_cast<double>(s.unitsFirstPass) / s.units;
        s.finalYield = static_cast<double>(s.unitsFinalPass) / s.units;
    }
    // The lot's limits: the most common among the complete tests.
    s.requiredRange = Mode(ranges);
    s.specLimit = Mode(specLimits);
    first.Finish(s);
    DynamicRangeFigures(s, first.Mixed());

    // The failed tests with their files, from the index of those alone.
    return store.QueryFiltered(
        "SELECT id, station, saved_at, file_path, serial, verdict, failure_cause FROM "
        "tests{WHERE} AND verdict <> 'PASS' ORDER BY saved_at, id",
        filter,
        [&](const SqlCursor& row) {
            // Only the selected columns are filled; the other fields of the row, such as the
            // dynamic range, keep their defaults, unlike in ComputeLotStats, which copies the
            // whole row.
            TestRow t;
            t.id = row.Int(0);
            t.station = row.Text(1);
            t.savedAt = row.Text(2);
            t.filePath = row.Text(3);
            t.serial = row.Text(4);
            ParseVerdict(std::string(row.Text(5)), t.verdict);
            t.failureCause = row.Text(6);
            s.failed.push_back(std::move(t));
        },
        error);
}

std::vector<CurveBand> ComputeCurveBands(const std::vector<CurvePoint>& points, double step) {
    std::map<long long, std::vector<double>> bins;
    for (const CurvePoint& p : points) {
        // A NaN would break the ordering that the sort relies on, and a value that is not finite
        // has no bin to be rounded to.
        if (std::isfinite(p.input) && std::isfinite(p.npr)) {
            // The whole-number key puts inputs with small measuring differences into one bin: at a
            // step of 0.5, -20.3 gives -40.6, rounded to -41, which is the bin at -20.5. `step`
            // must not be 0.
            bins[std::llround(p.input / step)].push_back(p.npr);
        }
    }
    std::vector<CurveBand> out;
    for (auto& [k, v] : bins) {
        std::sort(v.begin(), v.end());
        CurveBand b;
        b.input = static_cast<double>(k) * step;
        b.p5 = Percentile(v, 5);
        b.median = Percentile(v, 50);
        b.p95 = Percentile(v, 95);
        b.n = static_cast<int>(v.size());
        out.push_back(b);
    }
    return out;
}
