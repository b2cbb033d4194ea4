/*
 * Keeps test records as files in a folder until a database has taken them. QueueRecord writes the
 * text made by SerializeRecord to a new .rec file; ReplayQueue later lists these files, parses
 * each one, offers it to the store and then removes it, leaves it or renames it according to the
 * outcome. The extension is the entry's state: .rec waits, while .refused and .bad are no longer
 * picked up. No lock guards the folder, so the code relies on unique names and accepts that an
 * entry may vanish while it is being replayed.
 */
#include "store/RecordQueue.h"

#include "fileformat/LineReaders.h"
#include "platform/AtomicFile.h"
#include "store/RecordFields.h"
#include "store/Sha256.h"
#include "store/StoreText.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// ParseRecord compares the first line with this whole text, so changing it would make entries
// already waiting unreadable, and the next replay would rename them to .bad.
constexpr const char* kMagic = "VorlaneUnrecordedTest 1";

std::string Num(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}
std::string OptShort(const std::optional<std::int16_t>& v) {
    return v ? std::to_string(*v) : std::string();
}

// An empty cell is a missing reading, while "0" is a reading of zero; OptShort writes the two
// apart in the same way.
std::optional<std::int16_t> ParseOptShort(const std::string& s) {
    if (s.empty()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(std::strtol(s.c_str(), nullptr, 10));
}

// The list is complete before the caller renames or removes anything, so replaying does not
// disturb the directory walk. A folder that does not exist gives an empty list through the error
// code instead of an exception.
std::vector<fs::path> Entries(const std::string& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".rec") {
            out.push_back(e.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// "data" and "data/" both give "data/unrecorded"; an empty directory gives the relative
// "unrecorded".
std::string LegacyQueueDirectory(const std::string& dataDir) {
    std::string dir = dataDir;
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir + "unrecorded";
}

// The key depends on the exact text of the target, so the same database written in two ways gets
// two queues.
std::string QueueDirectory(const std::string& dataDir, const std::string& target) {
    // A name of the connection that holds none of its text (a path or a server's address has
    // characters a folder name cannot take, and nothing of a connection belongs in a name).
    return LegacyQueueDirectory(dataDir) + "/" + Sha256Hex(target).substr(0, 16);
}

// Writes the first line, then one "column, tab, value" line for each queued field, the points, and
// "end". Escaping the values keeps a tab or line break inside a note from being taken for the
// format's own.
std::string SerializeRecord(const TestRecord& r) {
    std::ostringstream out;
    out << kMagic << "\n";
    for (const RecordField& f : RecordFields()) {
        if (f.queued) {
            out << f.column << '\t' << EscapeLineText(SqlValueText(f.get(r))) << '\n';
        }
    }
    for (const RecordedPoint& p : r.points) {
        out << "point\t" << Num(p.input) << '\t' << Num(p.carrier) << '\t' << Num(p.noise) << '\t'
            << Num(p.npr) << '\t' << OptShort(p.nsTmp) << '\t' << OptShort(p.fsTmp) << '\t'
            << OptShort(p.rxTmp) << '\t' << OptShort(p.dnTmp) << '\t' << OptShort(p.txComp) << '\t'
            << OptShort(p.rxComp) << '\n';
    }
    // A file cut short lacks this line, which is how ParseRecord tells a partial record from a
    // complete one.
    out << "end\n";
    return out.str();
}

// Once the first line matches, the record is reset and filled as lines are read, so after a false
// return it may be half filled and must not be used.
bool ParseRecord(const std::string& text, TestRecord& r) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) {
        return false;
    }
    std::map<std::string, const RecordField*> byKey;
    for (const RecordField& f : RecordFields()) {
        if (f.queued) {
            byKey[f.column] = &f;
        }
    }
    // Fields the text does not mention keep the struct's defaults, and points left from an earlier
    // use do not mix with the new ones.
    r = {};
    bool ended = false;
    bool verdict = false;
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        const std::vector<std::string> parts = SplitAtTabs(line);
        if (parts[0] == "point") {
            // The word "point", four measurements and six optional readings make 11 parts. Missing
            // readings still take their place as empty cells, so the positions below hold.
            if (parts.size() != 11) {
                return false;
            }
            RecordedPoint p;
            p.input = std::strtod(parts[1].c_str(), nullptr);
            p.carrier = std::strtod(parts[2].c_str(), nullptr);
            p.noise = std::strtod(parts[3].c_str(), nullptr);
            p.npr = std::strtod(parts[4].c_str(), nullptr);
            p.nsTmp = ParseOptShort(parts[5]);
            p.fsTmp = ParseOptShort(parts[6]);
            p.rxTmp = ParseOptShort(parts[7]);
            p.dnTmp = ParseOptShort(parts[8]);
            p.txComp = ParseOptShort(parts[9]);
            p.rxComp = ParseOptShort(parts[10]);
            r.points.push_back(p);
            continue;
        }
        if (parts.size() != 2) {
            return false;
        }
        const auto field = byKey.find(parts[0]);
        if (field == byKey.end()) {
            continue; // a field of a newer program
        }
        // Entries queued before the database's text rule hold the file's Windows-1252.
        const std::string value = AsStoreText(UnescapeLineText(parts[1]));
        // Checked here because the field's setter would quietly turn an unknown verdict into Fail,
        // and a damaged entry would be recorded as a failed test.
        if (parts[0] == "verdict") {
            Verdict v = Verdict::Fail;
            if (!ParseVerdict(value, v)) {
                return false;
            }
            verdict = true;
        }
        field->second->set(r, value);
    }
    // The verdict, file path and content hash must be present; other fields may be missing, as in
    // an entry written before a column was added.
    return ended && verdict && !r.filePath.empty() && !r.contentHash.empty();
}

bool QueueRecord(const std::string& queueDir, const std::string& target, const TestRecord& record,
                 std::string& entry, std::string& error) {
    static std::atomic<int> counter{0};
    std::error_code ec;
    // The error code is ignored here: if the folder could not be made, writing the entry below
    // fails and reports it.
    fs::create_directories(queueDir, ec);
    const std::string about = queueDir + "/database.txt";
    if (!fs::exists(about, ec)) {
        WriteFileAtomically(about, "Tests waiting for " + RedactConnection(target) + "\n");
    }
    // Names sort by the time the test was queued; the process and a counter keep two programs
    // (or two tests in the same second) apart.
    std::string stamp = UtcNowIso();
    for (char& c : stamp) {
        if (c == ':') {
            c = '-';
        }
    }
    const std::string path = queueDir + "/" + stamp + "-" + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + ".rec";
    if (!WriteFileAtomically(path, SerializeRecord(record))) {
        error = "cannot write " + path;
        return false;
    }
    entry = path;
    return true;
}

void RemoveQueueEntry(const std::string& entry) {
    std::error_code ec;
    fs::remove(entry, ec);
}

// "a.rec" becomes "a.refused" with its reason in "a.refused.txt", and Entries lists neither. If
// the rename fails, the old name is returned and the entry stays in the queue.
std::string SetQueueEntryAside(const std::string& entry, const std::string& reason) {
    const std::string aside = fs::path(entry).replace_extension(".refused").string();
    // The reason first: an entry set aside always says why.
    WriteFileAtomically(aside + ".txt", reason + "\n");
    std::error_code ec;
    fs::rename(entry, aside, ec);
    return ec ? entry : aside;
}

ReplayCounts ReplayQueue(const std::string& queueDir, ResultsStore& store,
                         const std::string& skip) {
    ReplayCounts counts;
    for (const fs::path& entry : Entries(queueDir)) {
        // Paths are compared as written, not resolved, so skip should be spelled from the same
        // queueDir, as the entry name from QueueRecord is.
        if (!skip.empty() && entry == fs::path(skip)) {
            continue;
        }
        std::ifstream in(entry, std::ios::binary);
        if (!in) {
            continue; // another program replayed it just now
        }
        std::ostringstream text;
        text << in.rdbuf();
        TestRecord record;
        if (!ParseRecord(text.str(), record)) {
            std::error_code ec;
            // Renamed instead of deleted, so the contents can still be examined and the next
            // replay does not stumble over them again.
            fs::rename(entry, fs::path(entry).replace_extension(".bad"), ec);
            ++counts.unreadable;
            continue;
        }
        std::string error;
        const RecordOutcome outcome = store.Record(record, error);
        // Tested before IsRecorded, or a refused entry would be counted as still queued and
        // offered again at each replay.
        if (outcome == RecordOutcome::Refused) {
            counts.setAside.push_back(
                {SetQueueEntryAside(entry.string(), error), record.serial, error});
            continue;
        }
        // The entry keeps its .rec name for a later replay, and the loop goes on to try the ones
        // after it.
        if (!IsRecorded(outcome)) {
            ++counts.stillQueued;
            continue;
        }
        // Removed only after the store reports the record as taken; a stop between the two steps
        // leaves the entry to be offered once more.
        RemoveQueueEntry(entry.string());
        ++counts.recorded;
    }
    return counts;
}

// Counts .rec files without opening them, so an unreadable entry is included until a replay
// renames it.
int QueuedCount(const std::string& queueDir) {
    return static_cast<int>(Entries(queueDir).size());
}
