/*
 * Keeps a running sweep on the disk as tab-separated lines and turns what an ended program left
 * behind into a results file. Begin writes the header under an exclusive lock; points,
 * temperatures and the floor then go through WriteLine, which succeeds only after a flush.
 * Recovery runs the other way: FindInterruptedSweeps picks journals whose lock is free,
 * ReadJournal replays their lines into a document, and RecoverSweep saves it unless a results file
 * already holds the same points. RecoverSweep unlinks a journal only once its points are in such a
 * file.
 */
#include "results/SweepJournal.h"

#include "fileformat/FileIo.h"
#include "fileformat/LineReaders.h"
#include "platform/Text.h"
#include "results/ResultsFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ReadJournal compares a file's first bytes with this text, so changing it makes journals already
// on the disk unreadable.
constexpr const char* kMagic = "Vorlane sweep journal\t1";
constexpr const char* kExtension = ".journal";

// Nine significant digits are enough for a float to survive being written as text and read back.
std::string F(float value) {
    return Format("%.9g", static_cast<double>(value));
}

float ToFloat(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

int ToInt(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// A name fit for a file: "/" and controls become "_", nothing empty.
std::string FileNamePart(const std::string& name) {
    std::string out;
    // Replacing "/" keeps the name inside its directory: "A/B" becomes "A_B".
    for (char c : name) {
        out.push_back(c == '/' || static_cast<unsigned char>(c) < 0x20 ? '_' : c);
    }
    if (out.empty() || out == "." || out == "..") {
        out = "untitled";
    }
    // The cut leaves room for the process number and the endings added to the name.
    return out.substr(0, 200);
}

} // namespace

std::shared_ptr<SweepJournal> SweepJournal::Begin(const std::string& dataDir,
                                                  const JournalStart& start) {
    // The process number keeps two programs measuring under one name apart: "Run1" in process 4711
    // gives "Run1.4711.journal".
    const std::string path =
        dataDir + FileNamePart(start.strName) + "." + std::to_string(::getpid()) + kExtension;
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor and its lock,
    // which would make the journal look busy after this process has ended.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, and the caller learns the reason from it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    // The object owns the descriptor from here on, and the lock lasts as long as the descriptor
    // stays open.
    std::shared_ptr<SweepJournal> journal(new SweepJournal(path, fd));
    const SweepStartValues& s = start.start;
    std::string header = std::string(kMagic) + "\n";
    // Free texts are escaped because ReadJournal splits at line ends and tabs first and unescapes
    // afterwards.
    header += "Name\t" + EscapeLineText(start.strName) + "\n";
    header += "Definition\t" + EscapeLineText(start.strDefinition) + "\n";
    header +=
        Format("Range\t%d\nNotch\t%d\nSteps\t%d\n", start.nRange, start.nNotch, start.nTotalSteps);
    header += "FreqRange\t" + EscapeLineText(s.strFreqRange) + "\n";
    header += "NotchFreq\t" + EscapeLineText(s.strNotchFreq) + "\n";
    header += Format("Units\t%d\n", s.nUnits);
    header += "GraphX\t" + F(s.fGraphXMin) + "\t" + F(s.fGraphXMax) + "\n";
    header += "GraphY\t" + F(s.fGraphYMin) + "\t" + F(s.fGraphYMax) + "\n";
    header += "Limits\t" + F(s.fSpecLimit) + "\t" + F(s.fRangeLimit) + "\n";
    header += "TestName\t" + EscapeLineText(s.strTestName) + "\n";
    header += "Technician\t" + EscapeLineText(s.strTechnician) + "\n";
    header += "Model\t" + EscapeLineText(s.strModel) + "\n";
    header += "Serial\t" + EscapeLineText(s.strSerial) + "\n";
    header += "Notes\t" + EscapeLineText(s.strNotes) + "\n";
    // The day of the sweep, which a file recovered from the journal keeps as its date.
    header += "Date\t" + EscapeLineText(LocalDateText(std::time(nullptr))) + "\n";
    // The whole header is written and flushed in one call; if that fails, the file is removed so
    // that no partial journal is left to be found.
    if (!journal->WriteLine(header)) {
        journal->Remove();
        return nullptr;
    }
    return journal;
}

SweepJournal::~SweepJournal() {
    // After Remove the descriptor is -1, so it is not closed twice.
    if (m_nFd >= 0) {
        ::close(m_nFd); // the lock goes with it: the journal is now an interrupted sweep's
    }
}

bool SweepJournal::WriteLine(const std::string& line) {
    // A write after Remove fails here instead of reaching a descriptor number the system may have
    // given to another file.
    if (m_nFd < 0) {
        return false;
    }
    std::size_t done = 0;
    // write may take only part of the data, so the loop goes on from the first byte not yet
    // written.
    while (done < line.size()) {
        const ssize_t n = ::write(m_nFd, line.data() + done, line.size() - done);
        if (n < 0) {
            // A signal came before anything was written; the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // On the disk before the next step is measured: a power cut loses at most this one.
    return ::fdatasync(m_nFd) == 0;
}

bool SweepJournal::AddPoint(const MeasurementPoint& p) {
    return WriteLine("P\t" + F(p.input) + "\t" + F(p.carrier) + "\t" + F(p.noise) + "\t" +
                     F(p.npr) + "\n");
}

// The line carries no point number. It belongs to the point by its place in the file, so it has to
// follow that point's AddPoint.
bool SweepJournal::SetTemperatures(const TemperatureRecord& t) {
    return WriteLine(Format("T\t%d\t%d\t%d\t%d\t%d\t%d\n", t.NsTmp, t.FsTmp, t.RxTmp, t.DnTmp,
                            t.TxComp, t.RxComp));
}

std::string LocalDateText(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local)) {
        return {};
    }
    char buffer[128];
    // The date as the user's locale writes it, two-digit year or not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%x", &local);
#pragma GCC diagnostic pop
    return std::string(buffer, n);
}

// When the journal is read, a later floor line replaces an earlier one.
bool SweepJournal::SetFloor(float floor) {
    return WriteLine("Floor\t" + F(floor) + "\n");
}

// The name is unlinked while the lock is still held; closing first would let another program find
// an unlocked journal and recover it. A second call does nothing.
void SweepJournal::Remove() {
    if (m_nFd < 0) {
        return;
    }
    ::unlink(m_strPath.c_str());
    ::close(m_nFd);
    m_nFd = -1;
}

// Makes one pass over the lines. Header values collect in `start` and reach the document when the
// first point, temperature or floor line begins the sweep.
bool ReadJournal(const std::string& path, CVorlaneDoc& doc, RecoveredSweep* about) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes) || bytes.compare(0, std::string(kMagic).size(), kMagic) != 0) {
        return false;
    }
    RecoveredSweep info;
    info.strJournal = path;
    SweepStartValues start;
    std::string date;
    bool begun = false;
    // Runs BeginSweep once, however many lines ask for it. A value put into `start` after that no
    // longer reaches the document, so Begin writes the header before any point.
    auto begin = [&] {
        if (!begun) {
            doc.BeginSweep(start);
            begun = true;
        }
    };
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) {
            break; // a line cut by the crash is not taken
        }
        const std::vector<std::string> f = SplitAtTabs(bytes.substr(pos, end - pos));
        pos = end + 1;
        const std::string& key = f[0];
        const std::string value = f.size() > 1 ? UnescapeLineText(f[1]) : std::string();
        // A line with an unknown key matches no branch and is passed over, as are point,
        // temperature, axis and limit lines with too few fields.
        if (key == "Name") {
            info.strName = value;
        } else if (key == "Date") {
            date = value;
        } else if (key == "Steps") {
            info.nTotalSteps = ToInt(value);
        } else if (key == "FreqRange") {
            start.strFreqRange = value;
        } else if (key == "NotchFreq") {
            start.strNotchFreq = value;
        } else if (key == "Units") {
            start.nUnits = ToInt(value);
        } else if (key == "GraphX" && f.size() >= 3) {
            start.fGraphXMin = ToFloat(f[1]);
            start.fGraphXMax = ToFloat(f[2]);
        } else if (key == "GraphY" && f.size() >= 3) {
            start.fGraphYMin = ToFloat(f[1]);
            start.fGraphYMax = ToFloat(f[2]);
        } else if (key == "Limits" && f.size() >= 3) {
            start.fSpecLimit = ToFloat(f[1]);
            start.fRangeLimit = ToFloat(f[2]);
        } else if (key == "TestName") {
            start.strTestName = value;
        } else if (key == "Technician") {
            start.strTechnician = value;
        } else if (key == "Model") {
            start.strModel = value;
        } else if (key == "Serial") {
            start.strSerial = value;
        } else if (key == "Notes") {
            start.strNotes = value;
        } else if (key == "P" && f.size() >= 5) {
            begin();
            // Only points the document accepts are counted, so nSteps can be lower than the number
            // of "P" lines.
            if (doc.AddMeasurement(ToFloat(f[1]), ToFloat(f[2]), ToFloat(f[3]), ToFloat(f[4]))) {
                ++info.nSteps;
            }
        } else if (key == "T" && f.size() >= 7) {
            begin();
            doc.SetTemperatures(
                static_cast<std::int16_t>(ToInt(f[1])), static_cast<std::int16_t>(ToInt(f[2])),
                static_cast<std::int16_t>(ToInt(f[3])), static_cast<std::int16_t>(ToInt(f[4])),
                static_cast<std::int16_t>(ToInt(f[5])), static_cast<std::int16_t>(ToInt(f[6])));
        } else if (key == "Floor") {
            // The floor is not one of the start values but a field of the document, so the sweep
            // is begun before it is set.
            begin();
            doc.m_fFloor = ToFloat(value);
        }
    }
    // A journal that stops before its first point still gives a document with its header values.
    begin();
    if (date.empty()) {
        struct stat st {};
        date = ::stat(path.c_str(), &st) == 0 ? LocalDateText(st.st_mtime) : std::string();
    }
    // These are set after begin() has run on every path, so nothing BeginSweep does can replace
    // them.
    doc.m_strDateSaved = date;
    doc.m_nPlannedSteps = info.nTotalSteps;
    doc.m_bIncomplete = true;
    doc.SetModifiedFlag(true);
    // `about` is written only on success. `path` may refer to the string inside it, as in
    // RecoverSweep, and stays the same because info holds a copy.
    if (about) {
        *about = info;
    }
    return true;
}

std::vector<RecoveredSweep> FindInterruptedSweeps(const std::string& dataDir,
                                                  const std::string& onlyName) {
    std::vector<RecoveredSweep> found;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception. An empty dataDir means the current directory.
    for (const auto& entry :
         std::filesystem::directory_iterator(dataDir.empty() ? std::string(".") : dataDir, ec)) {
        const std::string file = entry.path().filename().string();
        // The length is tested first, as the subtraction below would wrap for a name shorter than
        // the extension.
        if (file.size() <= std::string(kExtension).size() ||
            file.compare(file.size() - std::string(kExtension).size(), std::string::npos,
                         kExtension) != 0 ||
            !entry.is_regular_file(ec)) {
            continue;
        }
        const std::string path = entry.path().string();
        // Opened only to test the lock: a shared lock is refused while Begin's exclusive one is
        // held, and closing gives it up at once.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // A journal whose sweep still runs is locked by its program.
        const bool interrupted = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        ::close(fd);
        if (!interrupted) {
            continue;
        }
        // The journal is read into a throwaway document, which shows that it is one and fills in
        // info.
        CVorlaneDoc probe{Profile()};
        RecoveredSweep info;
        if (!ReadJournal(path, probe, &info)) {
            continue;
        }
        // Compares the name stored in the journal, not the file's, in which FileNamePart may have
        // replaced characters.
        if (!onlyName.empty() && info.strName != onlyName) {
            continue;
        }
        found.push_back(info);
    }
    return found;
}

namespace {

// The points as a results file keeps them (two decimals), for comparing a journal with files.
std::string SavedPoints(const CVorlaneDoc& doc) {
    std::string out;
    const int n = std::min(doc.m_nCount.get(), doc.m_nCapacity.get());
    for (int i = 0; i < n; ++i) {
        const MeasurementPoint& p = doc.m_pPoints[static_cast<std::size_t>(i)];
        // Rounding makes the two sides comparable: a journal's 12.3456 and the 12.35 read back
        // from a results file both give "12.35".
        out += Format("%.2f %.2f %.2f %.2f\n", static_cast<double>(p.input),
                      static_cast<double>(p.carrier), static_cast<double>(p.noise),
                      static_cast<double>(p.npr));
    }
    return out;
}

// A results file in `dir` named after the sweep ("NAME.txt", "NAME_001.txt",
// "NAME_recovered.txt", …) holding exactly the journal's points: the program ended after the
// save (or the recovery) and before the journal went.
std::string FileHoldingPoints(const Profile& settings, const std::string& dir,
                              const std::string& name, const CVorlaneDoc& journal) {
    const std::string points = SavedPoints(journal);
    // Without this, a journal with no points would match any results file with no points.
    if (points.empty()) {
        return {};
    }
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(dir.empty() ? std::string(".") : dir, ec)) {
        const std::string file = entry.path().filename().string();
        // The prefix only narrows the search: "Run" also lets "Run2.txt" through, and the
        // comparison of points decides.
        if (file.rfind(name, 0) != 0 || entry.path().extension() != ".txt" ||
            !entry.is_regular_file(ec)) {
            continue;
        }
        CVorlaneDoc saved(settings);
        bool recognised = false;
        // OpenResultsFile can return true for a file that is no results file, so `recognised` is
        // needed as well.
        if (OpenResultsFile(entry.path().string(), saved, &recognised) && recognised &&
            SavedPoints(saved) == points) {
            return entry.path().string();
        }
    }
    return {};
}

} // namespace

void RecoverSweep(const Profile& settings, RecoveredSweep& r) {
    CVorlaneDoc doc(settings);
    // Reads the journal afresh, so the counts in `r` describe the points that are saved below.
    if (!ReadJournal(r.strJournal, doc, &r)) {
        r.strProblem = "the journal could not be read";
        return;
    }
    // The journal holds measured values but no analysis, so it is done here, as ReadResults does
    // after loading points.
    doc.Analyse();
    const std::string dir = std::filesystem::path(r.strJournal).parent_path().string();
    const std::string saved = FileHoldingPoints(settings, dir, FileNamePart(r.strName), doc);
    if (!saved.empty()) {
        r.strResults = saved;
        r.bAlreadySaved = true;
        ::unlink(r.strJournal.c_str());
        return;
    }
    // parent_path drops the trailing "/", so it is put back: "data/Run1.4711.journal" with the
    // name "Run1" gives "data/Run1_recovered.txt".
    const std::string target =
        (dir.empty() ? std::string() : dir + "/") + FileNamePart(r.strName) + "_recovered.txt";
    r.strResults = SaveResultsFileAsNew(target, doc);
    if (r.strResults.empty()) {
        // errno is read at once, before another call can change it; the journal stays for a later
        // attempt.
        r.strProblem = std::strerror(errno);
        return;
    }
    ::unlink(r.strJournal.c_str());
}

std::vector<RecoveredSweep> RecoverInterruptedSweeps(const Profile& settings,
                                                     const std::string& dataDir,
                                                     const std::string& onlyName) {
    // The search is finished before any recovery starts, so files added and removed below do not
    // disturb the directory listing. A sweep that fails keeps its strProblem and the rest go on.
    std::vector<RecoveredSweep> recovered = FindInterruptedSweeps(dataDir, onlyName);
    for (RecoveredSweep& r : recovered) {
        RecoverSweep(settings, r);
    }
    return recovered;
}

int RemoveLeftoverSaveFiles(const std::string& dataDir) {
    int removed = 0;
    std::error_code ec;
    // Taken once: a file written during the loop has a later time, gives a negative age and is
    // kept.
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry :
         std::filesystem::directory_iterator(dataDir.empty() ? std::string(".") : dataDir, ec)) {
        const std::string file = entry.path().filename().string();
        // "NAME.txt.XXXXXX": the temporary file of a save, six letters or digits at the end.
        const std::size_t mark = file.size() >= 11 ? file.size() - 11 : std::string::npos;
        // Eleven characters are ".txt." and the six after it. "Run1.txt.a3F9kQ" has 15, so mark is
        // 4, where ".txt." starts.
        if (mark == std::string::npos || file.compare(mark, 5, ".txt.") != 0) {
            continue;
        }
        bool random = true;
        for (std::size_t i = mark + 5; i < file.size(); ++i) {
            random = random && std::isalnum(static_cast<unsigned char>(file[i])) != 0;
        }
        // is_regular_file follows links, so a link to a file needs its own test.
        if (!random || !entry.is_regular_file(ec) || entry.is_symlink(ec)) {
            continue;
        }
        const auto changed = entry.last_write_time(ec);
        // A file whose time cannot be read is kept, like one changed too recently.
        if (ec || now - changed < std::chrono::minutes(1)) {
            continue;
        }
        // remove returns false when the file is already gone, so one deleted by another program
        // meanwhile is not counted.
        if (std::filesystem::remove(entry.path(), ec)) {
            ++removed;
        }
    }
    return removed;
}
