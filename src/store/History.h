#pragma once
// What Vorlane shows of the results database beside a test: a unit's earlier tests (the sweep
// dialog's hint) and the station's day (the status bar).

#include "store/ResultsStore.h"

#include <string>

// "SN1001: tested 2 times, last FAIL on 2026-12-14" (the date in UTC); empty when the serial
// number is empty or was never tested, or the database cannot answer.
std::string SerialHistoryHint(ResultsStore& store, const std::string& serial);

// "Today on bay-1: 12 tests, 11 PASS (91.7 %)"; `day` is the UTC date (YYYY-MM-DD).
std::string StationDaySummary(ResultsStore& store, const std::string& station,
                              const std::string& day);
