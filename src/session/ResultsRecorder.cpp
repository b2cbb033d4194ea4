/*
 * Takes saved results files into the results database and tells the user or the log what became of
 * them. SweepEnded notes what was known of a sweep under its document's address; ResultsSaved
 * looks that note up, so the sweep's end has to come before the save for its details to be
 * recorded. With a window, saves, the queue's replay and the day's figures run as jobs on the
 * worker, and each job returns an answer that touches the session on the event loop. An unattended
 * run records in place and waits for the result.
 */
#include "session/ResultsRecorder.h"

#include "comm/Instrument.h"
#include "results/VorlaneDoc.h"
#include "store/History.h"
#include "store/Recorder.h"
#include "store/StoreWorker.h"

namespace {

// Returned by value, so that a job can keep its own copy and need not read the session's settings
// from the worker's thread.
StoreConfig Config(VorlaneSession& session) {
    ProgramContext& context = session.Context();
    return StationStoreConfig(context.m_settings, context.m_values);
}

// The first ten characters of the UTC time stamp, YYYY-MM-DD: the station's day turns at midnight
// UTC, not at local midnight.
std::string Today() {
    return UtcNowIso().substr(0, 10);
}

} // namespace

ResultsRecorder::ResultsRecorder(VorlaneSession& session) : m_session(session) {}

ResultsRecorder::~ResultsRecorder() = default;

StoreWorker* ResultsRecorder::Worker() {
    // The window's program asks the database on its worker; an unattended run has no window to
    // keep answering, and its summary line needs the answer before it ends.
    if (m_session.Unattended()) {
        return nullptr;
    }
    // Made at the first need and kept, so a program that asks nothing of the database has no
    // worker. There is no lock: call this on the session's thread, not from inside a job.
    if (!m_pWorker) {
        m_pWorker = std::make_unique<StoreWorker>(m_session.Context().m_loop);
    }
    return m_pWorker.get();
}

void ResultsRecorder::ShowStationDay() {
    // The unattended check also keeps the call below valid, as Worker() returns null in that mode.
    if (!Enabled() || m_session.Unattended()) {
        return;
    }
    const StoreConfig config = Config(m_session);
    // The job runs after this function has returned, hence the copied config. The store belongs to
    // the worker's side: the first job that finds it empty opens it, and later jobs reuse the
    // connection.
    Worker()->Post([this, config](std::unique_ptr<ResultsStore>& store) -> StoreWorker::Answer {
        std::string error;
        if (!store) {
            store = OpenResultsStore(config.target, error);
        }
        if (!store) {
            // Without a database there is no answer to show, and the status bar's pane stays as it
            // is.
            return {};
        }
        std::string answer = StationDaySummary(*store, config.station, Today());
        return [this, answer] {
            // A save since the question was asked has shown newer figures.
            if (!m_bDayShownBySave) {
                m_session.Controls().SetStationDay(answer);
            }
        };
    });
}

void ResultsRecorder::WaitForDatabase() {
    // Goes by the pointer and not by Worker(), which would make a worker just to wait for it.
    if (m_pWorker) {
        m_pWorker->WaitIdle();
    }
}

void ResultsRecorder::WaitForStationDay() {
    WaitForDatabase();
}

bool ResultsRecorder::Enabled() const {
    return RecordingEnabled(m_session.Context().m_settings);
}

int ResultsRecorder::ReplayQueued() {
    if (!Enabled()) {
        return 0;
    }
    const StoreConfig config = Config(m_session);
    // Looked at before anything is opened, so an empty queue costs no connection and no time-out.
    if (QueuedCount(config) == 0) {
        return 0;
    }
    if (StoreWorker* worker = Worker()) {
        worker->Post([this, config](std::unique_ptr<ResultsStore>& store) -> StoreWorker::Answer {
            std::string error;
            if (!store) {
                store = OpenResultsStore(config.target, error);
            }
            if (!store) {
                return {}; // they wait for the next save, start or ingest
            }
            std::vector<SetAsideEntry> setAside = ReplayStationQueue(config, *store).setAside;
            // The messages may open modal boxes, so they wait for the answer on the event loop;
            // the job itself only collects the entries.
            return [this, setAside] { TellSetAside(setAside); };
        });
        return 0; // recorded in the background
    }
    std::string error;
    // This store is local to the call: the unattended replay closes its connection on return.
    std::unique_ptr<ResultsStore> store = OpenResultsStore(config.target, error);
    if (!store) {
        return 0; // they wait for the next save, start or ingest
    }
    const ReplayCounts counts = ReplayStationQueue(config, *store);
    TellSetAside(counts.setAside);
    return counts.recorded;
}

void ResultsRecorder::TellSetAside(const std::vector<SetAsideEntry>& setAside) {
    for (const SetAsideEntry& aside : setAside) {
        m_session.ShowMessage(
            "The results database refused the queued test of " +
                (aside.serial.empty() ? std::string("(no serial number)") : aside.serial) +
                " for good: " + aside.reason +
                ". It is no longer offered to the database; the record is "
                "kept as " +
                aside.entry + ".",
            "Warning", MessageKind::Warning);
    }
}

void ResultsRecorder::SweepEnded(CVorlaneDoc& document, const SweepDialogEnd& end, bool early) {
    Sweep sweep;
    ProgramContext& context = m_session.Context();
    sweep.definition = context.m_values.m_strListName;
    // All three must hold: a sweep that measured every step but was ended from outside still
    // counts as incomplete.
    sweep.everyStep = end.m_bAccepted && end.m_bEveryStep && !early;
    // -1 stands for an unknown number of steps; a planned count of 0 becomes -1 as well.
    sweep.steps = document.m_nPlannedSteps > 0 ? document.m_nPlannedSteps : -1;
    // Copied now, because the save may come much later, when another instrument or none is
    // connected. Without an instrument the three texts stay empty.
    if (const CInstrument* instrument = context.m_commObjects.m_pInstrument.get()) {
        sweep.instrumentModel = instrument->m_strModel;
        sweep.instrumentFirmware = instrument->m_strVersion;
        sweep.instrumentSerial = instrument->m_strSerial;
    }
    // Finds the shared owner of this document, so that a weak pointer can later show whether the
    // address still means the same object.
    for (const std::shared_ptr<CVorlaneDoc>& open : m_session.Controls().OpenDocuments()) {
        if (open.get() == &document) {
            sweep.document = open;
            sweep.owned = true;
        }
    }
    // A second sweep on the same document replaces the first one's entry.
    m_sweeps[&document] = sweep;
}

void ResultsRecorder::ResultsSaved(const CVorlaneDoc& document, const std::string& path) {
    if (!Enabled()) {
        return;
    }
    const StoreConfig config = Config(m_session);
    RecordContext context;
    auto it = m_sweeps.find(&document);
    // An entry made for a document that is gone, whose address the next one took, is no
    // sweep of this document (an entry made where no window knew the document is taken).
    if (it != m_sweeps.end() && it->second.owned && it->second.document.lock().get() != &document) {
        m_sweeps.erase(it);
        it = m_sweeps.end();
    }
    // The entry stays after the save, so a later Save As of the same document is recorded with the
    // same sweep details. A document without an entry goes with the context's defaults.
    if (it != m_sweeps.end()) {
        context.definition = it->second.definition;
        context.allSteps = it->second.everyStep;
        context.steps = it->second.steps;
        context.instrumentModel = it->second.instrumentModel;
        context.instrumentFirmware = it->second.instrumentFirmware;
        context.instrumentSerial = it->second.instrumentSerial;
    }
    if (StoreWorker* worker = Worker()) {
        // Queued on this thread (the local disk), asked on the worker: the window goes on
        // while a server takes its time-outs.
        PreparedRecord prepared = PrepareRecord(config, document, path, context);
        // When the seam returns false, the record is prepared but no job is posted for it.
        if (m_seams.afterQueued && !m_seams.afterQueued()) {
            return;
        }
        // The job takes the prepared record and not the document, which the user may change or
        // close before the worker gets to it.
        worker->Post([this, config, prepared = std::move(prepared),
                      path](std::unique_ptr<ResultsStore>& store) -> StoreWorker::Answer {
            auto result = std::make_shared<RecordResult>(CommitRecord(config, prepared, store));
            std::string day;
            // Asked only after the commit, so the day's figures include this test.
            if (IsRecorded(result->outcome) && store) {
                day = StationDaySummary(*store, config.station, Today());
            }
            return [this, result, day, path] { Told(*result, path, day); };
        });
        return;
    }
    RecordResult result = RecordSavedTest(config, document, path, context, m_seams);
    std::string day;
    if (IsRecorded(result.outcome) && result.store) {
        day = StationDaySummary(*result.store, config.station, Today());
    }
    Told(result, path, day);
}

void ResultsRecorder::Told(const RecordResult& result, const std::string& path,
                           const std::string& day) {
    // These are earlier tests from the queue, so they are told whatever became of the present one.
    TellSetAside(result.replaySetAside);
    const bool unattended = m_session.Unattended();
    if (IsRecorded(result.outcome)) {
        if (unattended) {
            m_session.Outcome().m_strRecorded = "yes";
        } else {
            m_session.Controls().SetStationDay(day);
            // From here on a late answer to ShowStationDay is dropped; it would put the count from
            // before this save back on the status bar.
            m_bDayShownBySave = true;
        }
        return;
    }
    const std::string later =
        result.outcome == RecordOutcome::Refused
            ? "; the database refuses it for good, so it is not offered again (the record is "
              "kept as " +
                  result.setAside + ")"
        : result.queued ? "; it is recorded at the next start or by vorlane-cli ingest"
                        : "; record it later with vorlane-cli ingest";
    if (unattended) {
        // Goes into the summary line, for example " recorded=refused". ExitStatus does not read
        // it, so a passing run still ends with 0.
        m_session.Outcome().m_strRecorded =
            result.outcome == RecordOutcome::Refused ? "refused" : "queued";
        m_session.Diagnostic("the test was saved but not recorded in the results database: " +
                             result.message + later + ".");
        return;
    }
    m_session.Controls().SetStatusText("Saved but not recorded in the results database");
    m_session.ShowMessage("The test was saved as " + path +
                              " but not recorded in the results database: " + result.message +
                              later + ".",
                          "Warning", MessageKind::Warning);
}

void ResultsRecorder::SweepRecovered(const std::string& path, int totalSteps) {
    if (!Enabled()) {
        return;
    }
    // At the start, before the window takes questions; a server out of reach takes one
    // connection time-out here, and the test waits in the queue.
    const RecordResult result =
        RecordRecoveredTest(Config(m_session), m_session.Context().m_settings, path, totalSteps);
    TellSetAside(result.replaySetAside);
    // Success is silent, and a failure goes to the log even in a program with a window.
    if (!IsRecorded(result.outcome)) {
        m_session.Diagnostic("the recovered sweep " + path +
                             " was not recorded in the results database: " + result.message +
                             (result.queued ? "; it waits in the queue." : "."));
    }
}
