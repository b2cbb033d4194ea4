#include "store/Recorder.h"

#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"
#include "store/Sha256.h"
#include "store/StoreText.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

bool RecordingEnabled(const Profile& settings) {
    return settings.GetProfileInt("Database", "Record", 1) != 0;
}

StoreConfig StoreConfigFromSettings(const Profile& settings, const std::string& dataDir,
                                    const std::string& dbOverride) {
    StoreConfig config;
    std::string dir = dataDir;
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    config.target =
        !dbOverride.empty() ? dbOverride : settings.GetProfileString("Database", "Connection", "");
    if (config.target.empty()) {
        config.target = dir + "results.sqlite";
    }
    // The settings file is Windows-1252 text; the database's names are UTF-8.
    config.station = ToStoreText(settings.GetProfileString("Database", "Station", ""));
    if (config.station.empty()) {
        config.station = DefaultStationName();
    }
    config.queueDir = QueueDirectory(dataDir, config.target);
    if (dbOverride.empty() ||
        dbOverride == settings.GetProfileString("Database", "Connection", "")) {
        config.legacyQueueDir = LegacyQueueDirectory(dataDir);
    }
    return config;
}

std::string StationDataHome(const Profile& settings, const ProgramValues& values) {
    std::string home = settings.GetProfileString("Paths", "Data", "");
    if (home.empty() && !values.FolderBase().empty()) {
        home = values.FolderBase() + "Data/";
    }
    if (home.empty()) {
        home = values.m_strDataDir;
    }
    if (!home.empty() && home.back() != '/') {
        home += '/';
    }
    return home;
}

StoreConfig StationStoreConfig(const Profile& settings, const ProgramValues& values,
                               const std::string& dbOverride) {
    return StoreConfigFromSettings(settings, StationDataHome(settings, values), dbOverride);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    bytes = text.str();
    return true;
}

ReplayCounts ReplayStationQueue(const StoreConfig& config, ResultsStore& store,
                                const std::string& skip) {
    ReplayCounts counts = ReplayQueue(config.queueDir, store, skip);
    if (!config.legacyQueueDir.empty()) {
        ReplayCounts older = ReplayQueue(config.legacyQueueDir, store);
        counts.recorded += older.recorded;
        counts.stillQueued += older.stillQueued;
        counts.unreadable += older.unreadable;
        counts.setAside.insert(counts.setAside.end(), older.setAside.begin(), older.setAside.end());
    }
    return counts;
}

int QueuedCount(const StoreConfig& config) {
    return QueuedCount(config.queueDir) +
           (config.legacyQueueDir.empty() ? 0 : QueuedCount(config.legacyQueueDir));
}

namespace {

// An id no other save has: the station, the file, the time, the process and a counter.
std::string NewSaveId(const TestRecord& record) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return Sha256Hex(record.station + "\n" + record.filePath + "\n" + std::to_string(now) + "\n" +
                     std::to_string(::getpid()) + "\n" + std::to_string(counter++) + "\n" +
                     record.contentHash)
        .substr(0, 32);
}

} // namespace

PreparedRecord PrepareRecord(const StoreConfig& config, const CVorlaneDoc& doc,
                             const std::string& path, RecordContext context) {
    PreparedRecord prepared;
    std::string bytes;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (!ReadWholeFile(path, bytes)) {
        prepared.readError = "cannot read back " + path;
        return prepared;
    }
    if (context.station.empty()) {
        context.station = config.station;
    }
    prepared.record =
        MakeTestRecord(doc, ec ? path : absolute.lexically_normal().string(), bytes, context);
    prepared.record.saveId = NewSaveId(prepared.record);
    // Queued first: whatever happens from here on, the test is in the queue or in the
    // database. A queue that cannot be written does not stop the recording.
    QueueRecord(config.queueDir, config.target, prepared.record, prepared.entry,
                prepared.queueError);
    return prepared;
}

RecordResult CommitRecord(const StoreConfig& config, const PreparedRecord& prepared,
                          std::unique_ptr<ResultsStore>& store) {
    RecordResult result;
    if (!prepared.readError.empty()) {
        result.message = prepared.readError;
        return result;
    }
    result.queued = !prepared.entry.empty();
    std::string error;
    if (!store) {
        store = OpenResultsStore(config.target, error);
    }
    if (store) {
        result.database = store->Describe();
        result.replaySetAside = ReplayStationQueue(config, *store, prepared.entry).setAside;
        result.outcome = store->Record(prepared.record, error);
        if (IsRecorded(result.outcome)) {
            if (result.queued) {
                RemoveQueueEntry(prepared.entry);
            }
            result.queued = false;
            return result;
        }
        if (result.outcome == RecordOutcome::Failed) {
            store.reset(); // connect again for the next test
        }
    }
    result.message = error;
    if (result.outcome == RecordOutcome::Refused && result.queued) {
        result.setAside = SetQueueEntryAside(prepared.entry, error);
        result.queued = false;
        return result;
    }
    if (!result.queued) {
        result.message += "; " + prepared.queueError;
    }
    return result;
}

RecordResult RecordSavedTest(const StoreConfig& config, const CVorlaneDoc& doc,
                             const std::string& path, RecordContext context,
                             const RecordSeams& seams) {
    const PreparedRecord prepared = PrepareRecord(config, doc, path, std::move(context));
    if (seams.afterQueued && !seams.afterQueued()) {
        RecordResult result;
        result.queued = !prepared.entry.empty();
        return result;
    }
    std::unique_ptr<ResultsStore> store;
    RecordResult result = CommitRecord(config, prepared, store);
    result.store = std::move(store);
    return result;
}

RecordResult RecordRecoveredTest(const StoreConfig& config, const Profile& settings,
                                 const std::string& path, int totalSteps) {
    CVorlaneDoc doc(settings);
    bool recognised = false;
    if (!OpenResultsFile(path, doc, &recognised) || !recognised) {
        RecordResult result;
        result.message = "cannot read back " + path;
        return result;
    }
    doc.m_bIncomplete = true;
    RecordContext context;
    context.allSteps = false;
    if (totalSteps > 0) {
        context.steps = totalSteps;
    }
    return RecordSavedTest(config, doc, path, context);
}
