#pragma once
// What Vorlane shows of the results database beside a test: a unit's earlier tests (the sweep
// dialog's hint) and the station's day (the status bar).

#include "store/ResultsStore.h"

#include <string>
#include <vector>

// "SN1001: tested 2 times, last FAIL on 2026-12-14" (the date in UTC); empty when the serial
// number is empty or was never tested, or the database cannot answer. The serial number, and
// the answer, are the window's file text (Windows-1252); the database's texts are UTF-8.
std::string SerialHistoryHint(ResultsStore& store, const std::string& serial);

// The Results History window's question (its texts UTF-8, as the database's): the recorded
// tests the filter selects (serial, model,
// dates), newest first, of one verdict when `verdict` is "PASS", "FAIL" or "INCOMPLETE" (empty:
// all), at most `limit`. False with `error` when the database cannot answer.
struct HistoryFilter {
    LotFilter tests;
    std::string verdict;
    int limit = 1000;
};
bool SelectHistory(ResultsStore& store, const HistoryFilter& filter, std::vector<TestRow>& rows,
                   std::string& error);

// "Today on bay-1: 12 tests, 11 PASS (91.7 %)"; `day` is the UTC date (YYYY-MM-DD). The
// station's name as the database has it (UTF-8), the answer as file text for the window.
std::string StationDaySummary(ResultsStore& store, const std::string& station,
                              const std::string& day);
