#include "store/Recorder.h"

#include "results/VorlaneDoc.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
    config.station = settings.GetProfileString("Database", "Station", "");
    if (config.station.empty()) {
        config.station = DefaultStationName();
    }
    config.queueDir = QueueDirectory(dataDir);
    return config;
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

RecordResult RecordSavedTest(const StoreConfig& config, const CVorlaneDoc& doc,
                             const std::string& path, RecordContext context) {
    RecordResult result;
    std::string bytes;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (!ReadWholeFile(path, bytes)) {
        result.message = "cannot read back " + path;
        return result;
    }
    if (context.station.empty()) {
        context.station = config.station;
    }
    const TestRecord record =
        MakeTestRecord(doc, ec ? path : absolute.lexically_normal().string(), bytes, context);
    std::string error;
    std::unique_ptr<ResultsStore> store = OpenResultsStore(config.target, error);
    if (store) {
        result.database = store->Describe();
        ReplayQueue(config.queueDir, *store);
        result.outcome = store->Record(record, error);
        if (result.outcome != RecordOutcome::Failed) {
            result.store = std::move(store);
            return result;
        }
    }
    result.message = error;
    std::string queueError;
    result.queued = QueueRecord(config.queueDir, record, queueError);
    if (!result.queued) {
        result.message += "; " + queueError;
    }
    return result;
}
