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

#include "session/VorlaneSession.h"

#include <map>
#include <memory>
#include <string>

class ResultsRecorder : public SessionObserver {
public:
    explicit ResultsRecorder(VorlaneSession& session) : m_session(session) {}

    // Whether the settings ask for recording (the default).
    bool Enabled() const;
    // Records what waits in the queue (at the program's start). The number recorded.
    int ReplayQueued();

    void SweepEnded(CVorlaneDoc& document, const SweepDialogEnd& end, bool early) override;
    void ResultsSaved(const CVorlaneDoc& document, const std::string& path) override;

private:
    struct Sweep {
        std::string definition;
        bool everyStep = false;
        std::string instrumentModel, instrumentFirmware, instrumentSerial;
        // The document itself, where the program's windows know it: a closed document's
        // address may be taken by the next one, which must not inherit this sweep.
        std::weak_ptr<const CVorlaneDoc> document;
        bool owned = false; // `document` was found
    };
    VorlaneSession& m_session;
    // What the program saw of each document's last sweep.
    std::map<const CVorlaneDoc*, Sweep> m_sweeps;
};
