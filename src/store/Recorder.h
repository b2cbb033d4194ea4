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

#include "platform/Profile.h"
#include "store/RecordQueue.h"
#include "store/ResultsStore.h"

#include <memory>
#include <string>

class CVorlaneDoc;

struct StoreConfig {
    std::string target;   // SQLite file path or PostgreSQL connection string
    std::string station;  // this station's name
    std::string queueDir; // where unrecorded tests wait
};

// Whether saved tests are recorded (and the database asked) at all: [Database] Record, on
// unless 0.
bool RecordingEnabled(const Profile& settings);

// `dbOverride` (a command line's --db) replaces the settings' connection when not empty.
StoreConfig StoreConfigFromSettings(const Profile& settings, const std::string& dataDir,
                                    const std::string& dbOverride = {});

struct RecordResult {
    RecordOutcome outcome = RecordOutcome::Failed;
    bool queued = false;  // not recorded now; waits in the queue
    std::string message;  // why it was not recorded (empty when it was)
    std::string database; // the database's description (when it was reached)
    // The database, still open, when the test was recorded: a caller that asks it more (the
    // day's count on a station) needs no second connection.
    std::unique_ptr<ResultsStore> store;
};

// Records a results file just saved from `doc` (its bytes are read back from `path`): opens
// the database, replays what waits in the queue, records the test; when anything fails the
// test goes into the queue instead.
RecordResult RecordSavedTest(const StoreConfig& config, const CVorlaneDoc& doc,
                             const std::string& path, RecordContext context);

// The whole contents of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
