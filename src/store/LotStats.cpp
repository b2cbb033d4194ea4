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

std::vector<GroupYield> Groups(const std::map<std::string, GroupYield>& m) {
    std::vector<GroupYield> out;
    for (const auto& [k, g] : m) {
        out.push_back(g);
    }
    return out;
}

// The distribution of the complete tests' dynamic ranges (s.dynamicRanges) against the
// required range.
void DynamicRangeFigures(LotStats& s) {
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
    if (dr.size() >= 2) {
        double sq = 0;
        for (double v : dr) {
            sq += (v - mean) * (v - mean);
        }
        s.drSd = std::sqrt(sq / static_cast<double>(dr.size() - 1));
    }
    if (s.requiredRange) {
        s.margin = mean - *s.requiredRange;
        if (s.drSd && *s.drSd > 0) {
            s.capability = *s.margin / (3.0 * *s.drSd);
        }
    }
}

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
            ++s.causes[r.failureCause.empty() ? std::string(FailureCause::kIncomplete)
                                              : r.failureCause];
            s.failed.push_back(r);
        }
        const std::string unitKey = r.serial.empty() ? "\x01" + std::to_string(r.id) : r.serial;
        auto [it, inserted] = units.try_emplace(unitKey, Unit{r.verdict, r.verdict});
        if (!inserted) {
            it->second.last = r.verdict;
        }
        const std::string day = r.savedAt.substr(0, 10);
        GroupYield& d = days[day];
        d.key = day;
        ++d.tests;
        d.pass += pass ? 1 : 0;
        GroupYield& st = stations[r.station];
        st.key = r.station;
        ++st.tests;
        st.pass += pass ? 1 : 0;
        if (r.verdict != Verdict::Incomplete) {
            s.dynamicRanges.push_back(r.dynamicRange);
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
    DynamicRangeFigures(s);
    return s;
}

bool ReadLotStats(ResultsStore& store, const LotFilter& filter, LotStats& s, std::string& error) {
    s = LotStats();
    ZeroCauses(s);
    // Every selected test's figures in one pass over the index that holds them, in serial
    // number order (no sort): a unit's tests come together, its first test first. A test
    // without a serial number is a unit of its own.
    using Groups = std::map<std::string, GroupYield, std::less<>>;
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
    const bool ok = store.QueryFiltered(
        "SELECT serial, verdict, failure_cause, dynamic_range, range_limit, spec_limit, "
        "saved_at, station FROM tests{WHERE} ORDER BY serial, saved_at, id",
        filter,
        [&](const SqlCursor& row) {
            const std::string_view serial = row.Text(0);
            Verdict verdict = Verdict::Fail;
            ParseVerdict(std::string(row.Text(1)), verdict);
            const bool pass = verdict == Verdict::Pass;
            const bool newUnit = serial.empty() || !previous || serial != previousSerial;
            // The unit before this one has seen its last test.
            if (previous && (previousSerial.empty() || newUnit)) {
                s.unitsFinalPass += previousPass ? 1 : 0;
            }
            if (newUnit) {
                ++s.units;
                s.unitsFirstPass += pass ? 1 : 0;
            }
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
                s.dynamicRanges.push_back(row.Double(3));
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
    if (previous) {
        s.unitsFinalPass += previousPass ? 1 : 0;
    }
    for (const auto& [cause, n] : causes) {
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
    DynamicRangeFigures(s);

    // The failed tests with their files, from the index of those alone.
    return store.QueryFiltered(
        "SELECT id, station, saved_at, file_path, serial, verdict, failure_cause FROM "
        "tests{WHERE} AND verdict <> 'PASS' ORDER BY saved_at, id",
        filter,
        [&](const SqlCursor& row) {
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
        if (std::isfinite(p.input) && std::isfinite(p.npr)) {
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
