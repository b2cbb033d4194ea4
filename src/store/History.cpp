/*
 * Answers questions about past tests from the results store: a one-line hint for a serial number,
 * a day's tally for a station, and a filtered list. Each function passes a filter to SelectTests
 * and shapes the rows it gets. The two text functions return an empty string when the query fails
 * and drop its error; SelectHistory passes the error on.
 */
#include "store/History.h"

#include "store/StoreText.h"

#include <cstdio>

std::string SerialHistoryHint(ResultsStore& store, const std::string& serial) {
    if (serial.empty()) {
        return {};
    }
    LotFilter filter;
    filter.serial = ToStoreText(serial);
    std::vector<TestRow> rows;
    std::string error;
    if (!store.SelectTests(filter, true, 0, rows, error) || rows.empty()) {
        return {};
    }
    const std::size_t n = rows.size();
    // The front row is reported as the last test, so the hint depends on the row order requested
    // with true above.
    return serial + ": tested " + std::to_string(n) + (n == 1 ? " time" : " times") + ", last " +
           VerdictName(rows.front().verdict) + " on " + rows.front().savedAt.substr(0, 10);
}

std::string StationDaySummary(ResultsStore& store, const std::string& station,
                              const std::string& day) {
    LotFilter filter;
    filter.station = station;
    filter.since = day;
    filter.until = day;
    std::vector<TestRow> rows;
    std::string error;
    if (!store.SelectTests(filter, false, 0, rows, error)) {
        return {};
    }
    int pass = 0;
    for (const TestRow& r : rows) {
        pass += r.verdict == Verdict::Pass ? 1 : 0;
    }
    char yield[32] = "";
    // Skipped for no rows, which would divide by zero; 7 PASS of 8 gives " (87.5 %)".
    if (!rows.empty()) {
        std::snprintf(yield, sizeof yield, " (%.1f %%)",
                      100.0 * pass / static_cast<double>(rows.size()));
    }
    return "Today on " + ToFileText(station) + ": " + std::to_string(rows.size()) +
           (rows.size() == 1 ? " test, " : " tests, ") + std::to_string(pass) + " PASS" + yield;
}

bool SelectHistory(ResultsStore& store, const HistoryFilter& filter, std::vector<TestRow>& rows,
                   std::string& error) {
    rows.clear();
    Verdict wanted = Verdict::Pass;
    const bool oneVerdict = !filter.verdict.empty();
    if (oneVerdict && !ParseVerdict(filter.verdict, wanted)) {
        error = "unknown verdict \"" + filter.verdict + "\"";
        return false;
    }
    // The verdict is chosen here, so the database is asked without a limit when it filters.
    std::vector<TestRow> all;
    // Asking for 2 rows and then filtering fail, pass, fail, pass would find one pass where two
    // exist.
    if (!store.SelectTests(filter.tests, true, oneVerdict ? 0 : filter.limit, all, error)) {
        return false;
    }
    for (TestRow& row : all) {
        if (filter.limit > 0 && static_cast<int>(rows.size()) >= filter.limit) {
            break;
        }
        if (!oneVerdict || row.verdict == wanted) {
            rows.push_back(std::move(row));
        }
    }
    return true;
}
