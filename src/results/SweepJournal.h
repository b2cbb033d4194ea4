#pragma once
// The journal of a sweep in progress: what a killed program or a power cut would otherwise take
// with it. It is made beside the results ("NAME.PID.journal" in the data directory) when the
// sweep starts, with the definition, range, notch and the header texts; every accepted point is
// appended and flushed to the disk as it is measured; it is removed once the results are saved
// (or thrown away on purpose). While its sweep runs the journal is locked (flock), so a second
// program finding it knows it is not interrupted.
//
// A journal left behind is recovered into "NAME_recovered.txt" beside it (never replacing a
// file), read as INCOMPLETE, and then removed.

#include "results/VorlaneDoc.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

struct JournalStart {
    std::string strName;       // the results name: the unattended NAME, or the serial number
    std::string strDefinition; // the sweep definition's name
    int nRange = 0;
    int nNotch = 0;
    int nTotalSteps = 0;
    SweepStartValues start;
};

class SweepJournal final : public PointJournal {
public:
    // Makes the journal in `dataDir` (with a trailing "/"); null, with errno, when it cannot.
    static std::shared_ptr<SweepJournal> Begin(const std::string& dataDir,
                                               const JournalStart& start);
    ~SweepJournal() override; // closes the file and leaves it (the sweep was not saved)
    SweepJournal(const SweepJournal&) = delete;
    SweepJournal& operator=(const SweepJournal&) = delete;

    // Each written and flushed before it returns. False when the disk refused it.
    bool AddPoint(const MeasurementPoint& point) override;
    bool SetTemperatures(const TemperatureRecord& temps) override; // of the last point
    bool SetFloor(float floor) override;
    // The results are saved (or thrown away): the journal goes.
    void Remove() override;

    const std::string& Path() const { return m_strPath; }

private:
    SweepJournal(std::string path, int fd) : m_strPath(std::move(path)), m_nFd(fd) {}
    bool WriteLine(const std::string& line);

    std::string m_strPath;
    int m_nFd = -1;
};

// A journal found in a directory and what became of it.
// A day as a results file's "Date saved" holds it: "%x" in the user's locale (LC_TIME stays the
// user's), at most 127 characters; empty when formatting fails.
std::string LocalDateText(std::time_t when);

struct RecoveredSweep {
    std::string strJournal; // the journal file
    std::string strName;    // its results name
    int nSteps = 0;         // points it held
    int nTotalSteps = 0;    // steps the sweep had
    std::string strResults; // the file its points were saved to; empty when not saved
    std::string strProblem; // why not, when not
    // Its points were saved already (strResults names that file): the program ended between
    // the save and the journal's removal. Nothing is recovered a second time.
    bool bAlreadySaved = false;
};

// The journals in `dataDir` whose sweep no longer runs (optionally only those of one results
// name), without touching them.
std::vector<RecoveredSweep> FindInterruptedSweeps(const std::string& dataDir,
                                                  const std::string& onlyName = {});

// Reads a journal into a document: its header, points, temperatures and floor, the date of its
// sweep (the journal's own time for one written without it) and its planned steps; the
// document is INCOMPLETE and modified. False when the file is no journal.
bool ReadJournal(const std::string& path, CVorlaneDoc& doc, RecoveredSweep* about = nullptr);

// Recovers one journal found by FindInterruptedSweeps into "NAME_recovered.txt" beside it;
// fills in strResults (or strProblem). A journal whose points a results file of its name
// beside it holds already (saved, or recovered before) is removed instead (bAlreadySaved).
void RecoverSweep(const Profile& settings, RecoveredSweep& sweep);

// Recovers each interrupted sweep of FindInterruptedSweeps into "NAME_recovered.txt" beside
// its journal (numbered when taken; never replacing a file) and removes the journal once its
// points are saved.
std::vector<RecoveredSweep> RecoverInterruptedSweeps(const Profile& settings,
                                                     const std::string& dataDir,
                                                     const std::string& onlyName = {});

// Removes what an interrupted save left in `dataDir`: "NAME.txt.XXXXXX" temporary files not
// changed for a minute (a save in progress takes far less). Returns how many went.
int RemoveLeftoverSaveFiles(const std::string& dataDir);
