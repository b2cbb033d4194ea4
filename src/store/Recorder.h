#pragma once
// Where a program records its tests, from the settings file:
//
//   [Database]
//   Connection=postgresql://station@dbhost/npr   ; empty or missing: results.sqlite in the
//                                                 ; data directory
//   Station=Line2-Bay3                           ; missing: the host name
//
// The connection string never holds a password: libpq takes it from ~/.pgpass (or the file
// PGPASSFILE names), a service file (PGSERVICEFILE) or its environment variables.
//
// Recording a saved test never changes the test's outcome: when the database cannot be
// written the record waits in the queue folder and the caller tells the user "saved but not
// recorded".

#include "core/ProgramValues.h"
#include "platform/Profile.h"
#include "store/RecordQueue.h"
#include "store/ResultsStore.h"

#include <functional>
#include <memory>
#include <string>

class CVorlaneDoc;

struct StoreConfig {
    std::string target;   // SQLite file path or PostgreSQL connection string
    std::string station;  // this station's name (UTF-8, as the database keeps it)
    std::string queueDir; // where this database's unrecorded tests wait
    // The older, single queue of the station, replayed into the station's own database only
    // (empty when the target is another, given on a command line).
    std::string legacyQueueDir;
};

// Whether saved tests are recorded (and the database asked) at all: [Database] Record, on
// unless 0.
bool RecordingEnabled(const Profile& settings);

// `dbOverride` (a command line's --db) replaces the settings' connection when not empty.
// `dataDir` holds the default SQLite file and the queues.
StoreConfig StoreConfigFromSettings(const Profile& settings, const std::string& dataDir,
                                    const std::string& dbOverride = {});

// The station's own data folder, where its database and queues live whatever folder a result
// is saved in (the data directory follows the user's Save As): the settings' [Paths] Data, or
// the Data/ folder of the program's layout; `current` (the data directory as it is now) only
// where neither is known.
std::string StationDataHome(const Profile& settings, const ProgramValues& values);

// The station's database as the programs use it: StoreConfigFromSettings in the station's data
// home.
StoreConfig StationStoreConfig(const Profile& settings, const ProgramValues& values,
                               const std::string& dbOverride = {});

struct RecordResult {
    RecordOutcome outcome = RecordOutcome::Failed;
    bool queued = false;  // not recorded now; waits in the queue
    std::string message;  // why it was not recorded (empty when it was)
    std::string setAside; // the entry a refused test was put aside as (Refused)
    // Earlier tests of the queue that the database refused for good, now set aside.
    std::vector<SetAsideEntry> replaySetAside;
    std::string database; // the database's description (when it was reached)
    // The database, still open, when the test was recorded: a caller that asks it more (the
    // day's count on a station) needs no second connection.
    std::unique_ptr<ResultsStore> store;
};

// Where a test may stop between its steps, as a killed program would: a test's seam returns
// false to end the recording there.
struct RecordSeams {
    std::function<bool()> afterQueued; // the entry is on the disk, the database not yet asked
};

// Records a results file just saved from `doc` (its bytes are read back from `path`): queues
// the record, opens the database, replays what else waits in the queue, records the test and
// takes it out of the queue once it is committed. A database out of reach leaves it queued; a
// database that refuses it for good has it set aside (outcome Refused).
RecordResult RecordSavedTest(const StoreConfig& config, const CVorlaneDoc& doc,
                             const std::string& path, RecordContext context,
                             const RecordSeams& seams = {});

// The two halves of RecordSavedTest, for a program whose window must not wait for the
// database: PrepareRecord reads the file back, makes the record and queues it (the local disk;
// on the window's thread, so the test is safe before anything else happens); CommitRecord asks
// the database (on the database's worker, store/StoreWorker.h), with `store` the worker's open
// connection (opened when null, dropped when the database could not be reached).
struct PreparedRecord {
    TestRecord record;
    std::string entry; // its queue entry; empty when the queue could not be written
    std::string queueError;
    std::string readError; // the file could not be read back: nothing to record
};
PreparedRecord PrepareRecord(const StoreConfig& config, const CVorlaneDoc& doc,
                             const std::string& path, RecordContext context);
RecordResult CommitRecord(const StoreConfig& config, const PreparedRecord& prepared,
                          std::unique_ptr<ResultsStore>& store);

// Records the results file a journal was recovered into (`path`, with `totalSteps` of the
// definition, 0 when unknown): the sweep did not end, so the test is INCOMPLETE whatever its
// points show.
RecordResult RecordRecoveredTest(const StoreConfig& config, const Profile& settings,
                                 const std::string& path, int totalSteps);

// Replays the station's queues (this database's and the older single one) into `store`.
ReplayCounts ReplayStationQueue(const StoreConfig& config, ResultsStore& store,
                                const std::string& skip = {});
int QueuedCount(const StoreConfig& config);

// The whole contents of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
