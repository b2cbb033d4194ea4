#pragma once
// Records every results file Vorlane saves in the results database (store/Recorder.h), right
// after it is safely on disk: the interactive Save and Save As and the unattended run's save.
// A database that cannot be written never changes the test's outcome: the file, the verdict
// and the exit status stay what they are; the user is told that the test was saved but not
// recorded (message box and status bar, or the log of an unattended run, and the summary
// line's "recorded=queued"), and the test waits in the queue until the next start or
// vorlane-cli ingest records it.
//
// Settings: [Database] Connection= and Station= (store/Recorder.h); Record=0 switches the
// recording off.

#include "platform/Messages.h"
#include "session/VorlaneSession.h"
#include "store/Recorder.h"
#include "store/StoreWorker.h"

#include <map>
#include <memory>
#include <string>

class ResultsRecorder : public SessionObserver {
public:
    explicit ResultsRecorder(VorlaneSession& session);
    ~ResultsRecorder() override;
    ResultsRecorder(const ResultsRecorder&) = delete;
    ResultsRecorder& operator=(const ResultsRecorder&) = delete;

    // Whether the settings ask for recording (the default).
    bool Enabled() const;
    // Records what waits in the queue (at the program's start). The number recorded (an
    // unattended run); with a window it is recorded on the database's worker and 0 returned.
    int ReplayQueued();
    // Asks the database for this station's tests of the day, for the status bar (at the
    // program's start, so that the technician sees the day's yield before the first save). The
    // answer comes on the program's event loop: a shared server may take its connection
    // time-out to answer, and the window must not wait for it. Nothing when recording is off.
    void ShowStationDay();
    // Waits until the database's worker has answered everything asked so far (answers posted,
    // not yet shown): for tests.
    void WaitForDatabase();
    void WaitForStationDay();

    // Where a test stops a recording between its steps (a killed program).
    void SetSeams(RecordSeams seams) { m_seams = std::move(seams); }

    void SweepEnded(CVorlaneDoc& document, const SweepDialogEnd& end, bool early) override;
    void ResultsSaved(const CVorlaneDoc& document, const std::string& path) override;
    void SweepRecovered(const std::string& path, int totalSteps) override;

private:
    // Earlier tests the database refused for good: the window (or the log) says so once.
    void TellSetAside(const std::vector<SetAsideEntry>& setAside);
    // What became of a saved test, told in the window (or the run's log and summary line).
    void Told(const RecordResult& result, const std::string& path, const std::string& day);
    // The database's worker of a program with a window; null for an unattended run.
    StoreWorker* Worker();

    RecordSeams m_seams;
    struct Sweep {
        std::string definition;
        bool everyStep = false;
        int steps = -1; // the definition's steps, as the sweep counted them
        std::string instrumentModel, instrumentFirmware, instrumentSerial;
        // The document itself, where the program's windows know it: a closed document's
        // address may be taken by the next one, which must not inherit this sweep.
        std::weak_ptr<const CVorlaneDoc> document;
        bool owned = false; // `document` was found
    };
    VorlaneSession& m_session;
    // What the program saw of each document's last sweep.
    std::map<const CVorlaneDoc*, Sweep> m_sweeps;
    bool m_bDayShownBySave = false;
    // Last member: ended (its job under way finished) before the members its answers use.
    std::unique_ptr<StoreWorker> m_pWorker;
};
