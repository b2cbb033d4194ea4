#pragma once
// Tests saved while the results database could not be written wait here, one file each, in a
// folder beside the results files ("unrecorded"), until the next start of the program or
// vorlane-cli ingest records them. Each entry holds the whole record, so it is recorded as it
// was made even when the results file has moved since. Recording is idempotent (the record's
// identity is its results file), so an entry replayed by two programs at once is still one
// record.

#include "store/ResultsStore.h"

#include <string>

// The queue folder of a data directory.
std::string QueueDirectory(const std::string& dataDir);

// Adds a record to the queue; false with a message when it cannot be written either.
bool QueueRecord(const std::string& queueDir, const TestRecord& record, std::string& error);

struct ReplayCounts {
    int recorded = 0;    // now in the database (new, updated or already there)
    int stillQueued = 0; // the database refused them again
    int unreadable = 0;  // entries that are not records (left in place, renamed .bad)
};

// Records every queued entry and removes those that are recorded.
ReplayCounts ReplayQueue(const std::string& queueDir, ResultsStore& store);

// The number of entries waiting.
int QueuedCount(const std::string& queueDir);

// The text form of a record (for the queue) and back.
std::string SerializeRecord(const TestRecord& record);
bool ParseRecord(const std::string& text, TestRecord& record);
