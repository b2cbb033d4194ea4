#pragma once
// Every test goes into a queue before the results database is asked, one file each, and leaves
// it once the database has committed it: a program killed at any moment leaves its test either
// recorded or queued (both, at worst, which the next replay finds "already there"). The queue
// is recorded at the next start of the program or by vorlane-cli ingest. Each entry holds the
// whole record, so it is recorded as it was made even when the results file has moved since.
// Recording is idempotent (the record's identity is its results file's contents), so an entry
// replayed by two programs at once is still one record.
//
// A queue belongs to one database: "unrecorded/KEY" in the data directory, KEY made from the
// database's connection (the file "database.txt" beside the entries names it, without a
// password). A test queued for the line's server is never emptied into a file somebody names
// on a command line. The entries of the older, single queue ("unrecorded" itself) belong to
// the station's own database.
//
// An entry the database refuses for good (not a connection failure: a value it cannot store)
// is set aside as "NAME.refused" with the reason in "NAME.refused.txt", and reported, instead
// of being offered again at every save.

#include "store/ResultsStore.h"

#include <string>
#include <vector>

// The queue folder of the database `target` in a data directory.
std::string QueueDirectory(const std::string& dataDir, const std::string& target);
// The single queue folder of the programs before each database had its own.
std::string LegacyQueueDirectory(const std::string& dataDir);

// Adds a record to the queue; `entry` is the file it went to. False with a message when it
// cannot be written either. `target` names the database in the folder's "database.txt".
bool QueueRecord(const std::string& queueDir, const std::string& target, const TestRecord& record,
                 std::string& entry, std::string& error);

// Removes an entry once its record is committed.
void RemoveQueueEntry(const std::string& entry);

// Puts an entry the database refused for good aside with the reason; returns the new name.
std::string SetQueueEntryAside(const std::string& entry, const std::string& reason);

struct SetAsideEntry {
    std::string entry;  // the entry as it is now named (".refused")
    std::string serial; // of its test, for the message
    std::string reason; // the database's answer
};

struct ReplayCounts {
    int recorded = 0;    // now in the database (new, updated or already there)
    int stillQueued = 0; // the database could not be asked; they wait
    int unreadable = 0;  // entries that are not records (left in place, renamed .bad)
    std::vector<SetAsideEntry> setAside; // refused for good
};

// Records every queued entry (but `skip`, an entry the caller records itself) and removes
// those that are recorded.
ReplayCounts ReplayQueue(const std::string& queueDir, ResultsStore& store,
                         const std::string& skip = {});

// The number of entries waiting.
int QueuedCount(const std::string& queueDir);

// The text form of a record (for the queue) and back.
std::string SerializeRecord(const TestRecord& record);
bool ParseRecord(const std::string& text, TestRecord& record);
