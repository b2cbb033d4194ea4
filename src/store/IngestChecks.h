#pragma once
// What vorlane-cli ingest asks of a file before it becomes a test in the results database: that
// it is whole (a results file torn by a copy or a full disk must not count as a test with zeros
// for its missing points), and the day it was made (its own "DateSaved", not the day a folder
// was copied).

#include <ctime>
#include <string>

// Whether `bytes` are a whole results file (versions 1 to 6): the header lines its version
// has, the column header, exactly as many point lines as its "Samples" count, each with four
// numbers, and a count that a sweep can have. False with the reason when not.
bool CheckResultsFileBytes(const std::string& bytes, std::string& reason);

// The UTC time a results file was saved, for the record's saved_at: its "DateSaved" text (the
// saving station's local date, in that station's date form) with the time of day of the file's
// modification time `mtime` when that falls on the same local day; otherwise the day alone
// ("2026-12-07", which marks it as a day without a time). Empty when the text is no date.
std::string SavedAtFromFile(const std::string& dateSaved, std::time_t mtime);
