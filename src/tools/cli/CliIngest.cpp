// vorlane-cli ingest [--db DB] FILE|DIR...   records results files (any version) in the
// results database: a file already recorded stays one record, a file that is not a results
// file is refused with a line of its own and the rest go on. Tests that wait in the queue of
// the data directory (saved while the database could not be written) are recorded first.

#include "CliCommands.h"
#include "CliSupport.h"
#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"
#include "store/Recorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int RunIngest(const CliContext& context, const std::vector<std::string>& args);

} // namespace

namespace {
constexpr std::size_t kBatch = 200;
} // namespace

const CliCommand kIngest{"ingest", "[--db SQLITE-FILE|postgresql://...] FILE|DIR...", &RunIngest};

namespace {

// The safety copies of Save As hold a test that is (or will be) saved under its own name.
bool IsSafetyCopy(const fs::path& p) {
    const std::string name = p.filename().string();
    return name == "temporary.txt" || name == "TempErrorFile.txt";
}

// The results files a directory holds, at any depth, in name order.
void CollectFiles(const std::string& arg, std::vector<std::string>& files) {
    std::error_code ec;
    if (!fs::is_directory(arg, ec)) {
        files.push_back(arg);
        return;
    }
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(
             arg, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        const fs::path& p = it->path();
        if (it->is_regular_file(ec) && p.extension() == ".txt" && !IsSafetyCopy(p)) {
            found.push_back(p.string());
        }
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

class Progress {
public:
    explicit Progress(int total) : m_nTotal(total), m_bTty(isatty(fileno(stderr)) != 0) {}
    void Step(int done) {
        if (!m_bTty) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (done < m_nTotal && now - m_last < std::chrono::milliseconds(100)) {
            return;
        }
        m_last = now;
        const int width = 40;
        const int filled = m_nTotal > 0 ? done * width / m_nTotal : width;
        std::fprintf(stderr, "\r[%s%s] %d/%d",
                     std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(width - filled), ' ').c_str(), done, m_nTotal);
        if (done >= m_nTotal) {
            std::fprintf(stderr, "\n");
        }
        std::fflush(stderr);
    }

private:
    int m_nTotal;
    bool m_bTty;
    std::chrono::steady_clock::time_point m_last{};
};

int RunIngest(const CliContext& context, const std::vector<std::string>& args) {
    std::string db;
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--db" && i + 1 < args.size()) {
            db = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return CliUsageError(kIngest);
        } else {
            inputs.push_back(args[i]);
        }
    }
    if (inputs.empty()) {
        return CliUsageError(kIngest);
    }
    const StoreConfig config =
        StoreConfigFromSettings(context.m_settings, context.m_values.m_strDataDir, db);
    std::string error;
    std::unique_ptr<ResultsStore> store = OpenResultsStore(config.target, error);
    if (!store) {
        return CliInputError(error);
    }
    const ReplayCounts replayed = ReplayStationQueue(config, *store);
    if (replayed.recorded > 0) {
        std::printf("recorded %d queued test%s\n", replayed.recorded,
                    replayed.recorded == 1 ? "" : "s");
    }
    for (const SetAsideEntry& aside : replayed.setAside) {
        std::fprintf(stderr,
                     "vorlane-cli: the database refused the queued test of %s for good: %s (set "
                     "aside as %s)\n",
                     aside.serial.c_str(), aside.reason.c_str(), aside.entry.c_str());
    }

    std::vector<std::string> files;
    for (const std::string& in : inputs) {
        CollectFiles(in, files);
    }
    int imported = 0;
    int already = 0;
    int refused = 0;
    Progress progress(static_cast<int>(files.size()));
    int done = 0;
    auto refuse = [&](const std::string& path, const std::string& why) {
        if (isatty(fileno(stderr))) {
            std::fprintf(stderr, "\r\033[K");
        }
        std::fprintf(stderr, "vorlane-cli: refused %s: %s\n", path.c_str(), why.c_str());
        ++refused;
    };
    // Files are recorded in batches, one transaction (one flush to the disk) for each.
    std::vector<TestRecord> batch;
    std::vector<std::string> batchPaths;
    auto flush = [&]() {
        if (batch.empty()) {
            return;
        }
        std::vector<std::string> errors;
        const std::vector<RecordOutcome> outcomes = store->RecordBatch(batch, errors);
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            switch (outcomes[i]) {
            case RecordOutcome::Inserted:
            case RecordOutcome::Updated:
                ++imported;
                break;
            case RecordOutcome::AlreadyThere:
                ++already;
                break;
            case RecordOutcome::Failed:
            case RecordOutcome::Refused:
                refuse(batchPaths[i], "the database refused it: " + errors[i]);
                break;
            }
        }
        done += static_cast<int>(batch.size());
        progress.Step(done);
        batch.clear();
        batchPaths.clear();
    };
    for (const std::string& path : files) {
        std::string bytes;
        CVorlaneDoc doc(context.m_settings);
        bool recognised = false;
        bool read = false;
        if (!ReadWholeFile(path, bytes)) {
            refuse(path, "cannot be read");
        } else if (bytes.empty()) {
            refuse(path, "the file is empty");
        } else if (!OpenResultsFile(path, doc, &recognised, &read) || !read) {
            refuse(path, "cannot be read");
        } else if (!recognised) {
            refuse(path, "not a results file (its first line has no \"Version\")");
        } else {
            RecordContext rc;
            rc.station = config.station;
            rc.savedAt = FileTimeUtcIso(path);
            std::error_code ec;
            const fs::path absolute = fs::absolute(path, ec);
            batch.push_back(
                MakeTestRecord(doc, ec ? path : absolute.lexically_normal().string(), bytes, rc));
            batchPaths.push_back(path);
            if (batch.size() >= kBatch) {
                flush();
            }
            continue;
        }
        progress.Step(++done);
    }
    flush();
    std::printf("imported %d, already there %d, refused %d (%s)\n", imported, already, refused,
                store->Describe().c_str());
    return refused > 0 ? 1 : 0;
}

} // namespace
