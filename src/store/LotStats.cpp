#include "store/LotStats.h"

#include <algorithm>
#include <cmath>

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
    // Counts by day, station, verdict and cause: a few hundred groups at most.
    std::vector<SqlRow> rows;
    if (!store.SelectFiltered("SELECT substr(saved_at, 1, 10), station, verdict, "
                              "coalesce(failure_cause, ''), count(*) FROM tests{WHERE} GROUP BY "
                              "substr(saved_at, 1, 10), station, verdict, "
                              "coalesce(failure_cause, '')",
                              filter, {}, rows, error)) {
        return false;
    }
    std::map<std::string, GroupYield> days, stations;
    for (const SqlRow& row : rows) {
        const std::string day = ToText(row[0]);
        const std::string station = ToText(row[1]);
        Verdict verdict = Verdict::Fail;
        ParseVerdict(ToText(row[2]), verdict);
        const std::string cause = ToText(row[3]);
        const int n = static_cast<int>(ToInt(row[4]));
        const int pass = verdict == Verdict::Pass ? n : 0;
        s.tests += n;
        s.pass += pass;
        s.fail += verdict == Verdict::Fail ? n : 0;
        s.incomplete += verdict == Verdict::Incomplete ? n : 0;
        if (verdict != Verdict::Pass) {
            s.causes[cause.empty() ? std::string(FailureCause::kIncomplete) : cause] += n;
        }
        for (auto [map, key] : {std::pair{&days, day}, std::pair{&stations, station}}) {
            GroupYield& g = (*map)[key];
            g.key = key;
            g.tests += n;
            g.pass += pass;
        }
    }
    s.perDay = Groups(days);
    s.perStation = Groups(stations);

    // The lot's limits: the most common among the complete tests.
    if (!store.SelectFiltered("SELECT coalesce(range_limit, 0), coalesce(spec_limit, 0), "
                              "count(*) FROM tests{WHERE} AND verdict <> 'INCOMPLETE' GROUP BY "
                              "coalesce(range_limit, 0), coalesce(spec_limit, 0)",
                              filter, {}, rows, error)) {
        return false;
    }
    std::map<double, int> ranges, specLimits;
    for (const SqlRow& row : rows) {
        const int n = static_cast<int>(ToInt(row[2]));
        ranges[ToDouble(row[0])] += n;
        specLimits[ToDouble(row[1])] += n;
    }
    s.requiredRange = Mode(ranges);
    s.specLimit = Mode(specLimits);

    // Units: a serial number's first and last test, read in the order of the serial number
    // index (no sort); a test without a serial number is a unit of its own. The same pass
    // brings the complete tests' dynamic ranges.
    if (!store.SelectFiltered("SELECT serial, verdict, coalesce(dynamic_range, 0) FROM "
                              "tests{WHERE} ORDER BY serial, saved_at, id",
                              filter, {}, rows, error)) {
        return false;
    }
    s.dynamicRanges.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string serial = ToText(rows[i][0]);
        const bool first = serial.empty() || i == 0 || ToText(rows[i - 1][0]) != serial;
        const bool last =
            serial.empty() || i + 1 == rows.size() || ToText(rows[i + 1][0]) != serial;
        Verdict verdict = Verdict::Fail;
        ParseVerdict(ToText(rows[i][1]), verdict);
        const bool pass = verdict == Verdict::Pass;
        s.units += first ? 1 : 0;
        s.unitsFirstPass += first && pass ? 1 : 0;
        s.unitsFinalPass += last && pass ? 1 : 0;
        if (verdict != Verdict::Incomplete) {
            s.dynamicRanges.push_back(ToDouble(rows[i][2]));
        }
    }
    if (s.units > 0) {
        s.firstPassYield = static_cast<double>(s.unitsFirstPass) / s.units;
        s.finalYield = static_cast<double>(s.unitsFinalPass) / s.units;
    }
    DynamicRangeFigures(s);

    // The failed tests with their files.
    if (!store.SelectFiltered("SELECT id, station, saved_at, file_path, serial, verdict, "
                              "failure_cause FROM tests{WHERE} AND verdict <> 'PASS' ORDER BY "
                              "saved_at, id",
                              filter, {}, rows, error)) {
        return false;
    }
    for (const SqlRow& row : rows) {
        TestRow t;
        t.id = ToInt(row[0]);
        t.station = ToText(row[1]);
        t.savedAt = ToText(row[2]);
        t.filePath = ToText(row[3]);
        t.serial = ToText(row[4]);
        ParseVerdict(ToText(row[5]), t.verdict);
        t.failureCause = ToText(row[6]);
        s.failed.push_back(std::move(t));
    }
    return true;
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
