// vorlane-cli ingest [--db DB] FILE|DIR...   records results files (any version) in the
// results database: a file already recorded stays one record (the same contents from a copied
// folder, a link or another station included), a file that is not a whole results file (torn,
// altered, not a regular file) is refused with a line of its own and the rest go on. Each test
// is dated by its own "DateSaved". Tests that wait in the queue of this database (saved while
// it could not be written) are recorded first.

#include "CliCommands.h"
#include "CliSupport.h"
#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"
#include "store/IngestChecks.h"
#include "store/Recorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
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

// The results files a directory holds, at any depth, in name order. Links to folders are not
// followed (a link to a parent would never end); links to files are taken as the files they
// name.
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
        // A ".txt" that is no regular file (a FIFO, a device node) is refused by name, not
        // passed over in silence.
        if (!it->is_directory(ec) && p.extension() == ".txt" && !IsSafetyCopy(p)) {
            found.push_back(p.string());
        }
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

// The most a results file can hold: a few hundred points of a few dozen bytes each. Anything far
// larger is another kind of file, and is not read into memory.
constexpr off_t kMaxResultsFileBytes = 16 * 1024 * 1024;

// Reads a regular file whole. A FIFO, a device or a socket is refused before it is read (opened
// without waiting, so a FIFO without a writer cannot hold the run), and so is a file too large
// to be results.
bool ReadRegularFile(const std::string& path, std::string& bytes, std::time_t& modified,
                     std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        why = std::string("cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode)    ? "is a folder"
              : S_ISFIFO(st.st_mode) ? "is not a regular file (a FIFO)"
              : S_ISSOCK(st.st_mode) ? "is not a regular file (a socket)"
                                     : "is not a regular file (a device)";
        ok = false;
    } else if (st.st_size > kMaxResultsFileBytes) {
        why = "is too large to be a results file (" + std::to_string(st.st_size) + " bytes)";
        ok = false;
    }
    if (ok) {
        modified = st.st_mtime;
        bytes.clear();
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                why = std::string("cannot be read: ") + std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > static_cast<std::size_t>(kMaxResultsFileBytes)) {
                why = "is too large to be a results file";
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    return ok;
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
    const StoreConfig config = StationStoreConfig(context.m_settings, context.m_values, db);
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
        std::string why;
        std::time_t modified = 0;
        std::string canonical;
        if (!ReadRegularFile(path, bytes, modified, why)) {
            refuse(path, why);
        } else if (bytes.empty()) {
            refuse(path, "the file is empty");
        } else if (!CheckResultsFileBytes(bytes, why)) {
            refuse(path, why);
        } else {
            // The file's own path, whatever link or relative name it was given by.
            std::error_code ec;
            canonical = fs::canonical(path, ec).string();
            if (ec) {
                canonical = fs::absolute(path, ec).lexically_normal().string();
            }
            CVorlaneDoc doc(context.m_settings);
            LineArchive in = LineArchive::ForLoading(bytes, canonical);
            ReadResults(doc, in);
            RecordContext rc;
            rc.station = config.station;
            rc.savedAt = SavedAtFromFile(doc.m_strDateSaved, modified);
            if (rc.savedAt.empty()) {
                rc.savedAt = FileTimeUtcIso(canonical); // a file without a readable date
            }
            batch.push_back(MakeTestRecord(doc, canonical, bytes, rc));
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
