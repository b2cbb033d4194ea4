#include "store/RecordQueue.h"

#include "fileformat/LineReaders.h"
#include "platform/AtomicFile.h"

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

constexpr const char* kMagic = "VorlaneUnrecordedTest 1";

std::string Num(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}
std::string OptNum(const std::optional<double>& d) {
    return d ? Num(*d) : std::string();
}
std::string OptShort(const std::optional<std::int16_t>& v) {
    return v ? std::to_string(*v) : std::string();
}

std::optional<double> ParseOptNum(const std::string& s) {
    if (s.empty()) {
        return std::nullopt;
    }
    return std::strtod(s.c_str(), nullptr);
}
std::optional<std::int16_t> ParseOptShort(const std::string& s) {
    if (s.empty()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(std::strtol(s.c_str(), nullptr, 10));
}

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

std::string QueueDirectory(const std::string& dataDir) {
    std::string dir = dataDir;
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir + "unrecorded";
}

std::string SerializeRecord(const TestRecord& r) {
    std::ostringstream out;
    out << kMagic << "\n";
    auto kv = [&out](const char* key, const std::string& value) {
        out << key << '\t' << EscapeLineText(value) << '\n';
    };
    kv("station", r.station);
    kv("saved_at", r.savedAt);
    kv("file_path", r.filePath);
    kv("content_hash", r.contentHash);
    kv("file_version", std::to_string(r.fileVersion));
    kv("date_saved", r.dateSaved);
    kv("test_name", r.testName);
    kv("technician", r.technician);
    kv("model", r.model);
    kv("serial", r.serial);
    kv("notes", r.notes);
    kv("freq_range", r.freqRange);
    kv("notch_freq", r.notchFreq);
    kv("definition", r.definition);
    kv("steps", std::to_string(r.steps));
    kv("instrument_model", r.instrumentModel);
    kv("instrument_firmware", r.instrumentFirmware);
    kv("instrument_serial", r.instrumentSerial);
    kv("units", r.units);
    kv("spec_limit", Num(r.specLimit));
    kv("range_limit", Num(r.rangeLimit));
    kv("min_passing", OptNum(r.minPassing));
    kv("max_passing", OptNum(r.maxPassing));
    kv("dynamic_range", Num(r.dynamicRange));
    kv("max_npr", OptNum(r.maxNpr));
    kv("max_npr_input", OptNum(r.maxNprInput));
    kv("verdict", VerdictName(r.verdict));
    kv("failure_cause", r.failureCause);
    kv("all_steps", r.allSteps ? (*r.allSteps ? "1" : "0") : "");
    kv("software_version", r.softwareVersion);
    for (const RecordedPoint& p : r.points) {
        out << "point\t" << Num(p.input) << '\t' << Num(p.carrier) << '\t' << Num(p.noise) << '\t'
            << Num(p.npr) << '\t' << OptShort(p.nsTmp) << '\t' << OptShort(p.fsTmp) << '\t'
            << OptShort(p.rxTmp) << '\t' << OptShort(p.dnTmp) << '\t' << OptShort(p.txComp) << '\t'
            << OptShort(p.rxComp) << '\n';
    }
    out << "end\n";
    return out.str();
}

bool ParseRecord(const std::string& text, TestRecord& r) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) {
        return false;
    }
    r = {};
    bool ended = false;
    std::string verdict;
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        const std::vector<std::string> parts = SplitAtTabs(line);
        if (parts[0] == "point") {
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
        const std::string& k = parts[0];
        const std::string v = UnescapeLineText(parts[1]);
        if (k == "station") {
            r.station = v;
        } else if (k == "saved_at") {
            r.savedAt = v;
        } else if (k == "file_path") {
            r.filePath = v;
        } else if (k == "content_hash") {
            r.contentHash = v;
        } else if (k == "file_version") {
            r.fileVersion = std::atoi(v.c_str());
        } else if (k == "date_saved") {
            r.dateSaved = v;
        } else if (k == "test_name") {
            r.testName = v;
        } else if (k == "technician") {
            r.technician = v;
        } else if (k == "model") {
            r.model = v;
        } else if (k == "serial") {
            r.serial = v;
        } else if (k == "notes") {
            r.notes = v;
        } else if (k == "freq_range") {
            r.freqRange = v;
        } else if (k == "notch_freq") {
            r.notchFreq = v;
        } else if (k == "definition") {
            r.definition = v;
        } else if (k == "steps") {
            r.steps = std::atoi(v.c_str());
        } else if (k == "instrument_model") {
            r.instrumentModel = v;
        } else if (k == "instrument_firmware") {
            r.instrumentFirmware = v;
        } else if (k == "instrument_serial") {
            r.instrumentSerial = v;
        } else if (k == "units") {
            r.units = v;
        } else if (k == "spec_limit") {
            r.specLimit = std::strtod(v.c_str(), nullptr);
        } else if (k == "range_limit") {
            r.rangeLimit = std::strtod(v.c_str(), nullptr);
        } else if (k == "min_passing") {
            r.minPassing = ParseOptNum(v);
        } else if (k == "max_passing") {
            r.maxPassing = ParseOptNum(v);
        } else if (k == "dynamic_range") {
            r.dynamicRange = std::strtod(v.c_str(), nullptr);
        } else if (k == "max_npr") {
            r.maxNpr = ParseOptNum(v);
        } else if (k == "max_npr_input") {
            r.maxNprInput = ParseOptNum(v);
        } else if (k == "verdict") {
            verdict = v;
        } else if (k == "failure_cause") {
            r.failureCause = v;
        } else if (k == "all_steps") {
            if (!v.empty()) {
                r.allSteps = v == "1";
            }
        } else if (k == "software_version") {
            r.softwareVersion = v;
        }
    }
    return ended && ParseVerdict(verdict, r.verdict) && !r.filePath.empty() &&
           !r.contentHash.empty();
}

bool QueueRecord(const std::string& queueDir, const TestRecord& record, std::string& error) {
    static std::atomic<int> counter{0};
    std::error_code ec;
    fs::create_directories(queueDir, ec);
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
    return true;
}

ReplayCounts ReplayQueue(const std::string& queueDir, ResultsStore& store) {
    ReplayCounts counts;
    for (const fs::path& entry : Entries(queueDir)) {
        std::ifstream in(entry, std::ios::binary);
        if (!in) {
            continue; // another program replayed it just now
        }
        std::ostringstream text;
        text << in.rdbuf();
        TestRecord record;
        if (!ParseRecord(text.str(), record)) {
            std::error_code ec;
            fs::rename(entry, fs::path(entry).replace_extension(".bad"), ec);
            ++counts.unreadable;
            continue;
        }
        std::string error;
        if (store.Record(record, error) == RecordOutcome::Failed) {
            ++counts.stillQueued;
            continue;
        }
        std::error_code ec;
        fs::remove(entry, ec);
        ++counts.recorded;
    }
    return counts;
}

int QueuedCount(const std::string& queueDir) {
    return static_cast<int>(Entries(queueDir).size());
}
