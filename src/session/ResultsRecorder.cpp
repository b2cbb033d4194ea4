#include "session/ResultsRecorder.h"

#include "comm/Instrument.h"
#include "results/VorlaneDoc.h"
#include "store/History.h"
#include "store/Recorder.h"

namespace {

constexpr unsigned WM_STATION_DAY = WM_USER + 140; // the day's figures are ready

StoreConfig Config(VorlaneSession& session) {
    ProgramContext& context = session.Context();
    return StoreConfigFromSettings(context.m_settings, context.m_values.m_strDataDir);
}

} // namespace

ResultsRecorder::ResultsRecorder(VorlaneSession& session)
    : m_session(session),
      m_window(session.Context().m_loop, [this](unsigned message, WPARAM, LPARAM) {
          if (message == WM_STATION_DAY) {
              const std::string answer = m_dayQuestion.get();
              // A save since the question was asked has shown newer figures.
              if (!m_bDayShownBySave) {
                  m_session.Controls().SetStationDay(answer);
              }
          }
      }) {}

ResultsRecorder::~ResultsRecorder() {
    WaitForStationDay();
}

void ResultsRecorder::ShowStationDay() {
    if (!Enabled() || m_session.Unattended() || m_dayQuestion.valid()) {
        return;
    }
    const StoreConfig config = Config(m_session);
    const WindowHandle window = m_window.Handle();
    EventLoop& loop = m_window.Loop();
    m_dayQuestion = std::async(std::launch::async, [config, window, &loop] {
        std::string error;
        std::string answer;
        if (std::unique_ptr<ResultsStore> store = OpenResultsStore(config.target, error)) {
            answer = StationDaySummary(*store, config.station, UtcNowIso().substr(0, 10));
        }
        // The window's get() waits for this return, should it come before it.
        loop.PostMessage(window, WM_STATION_DAY, 0, 0);
        return answer;
    });
}

void ResultsRecorder::WaitForStationDay() {
    if (m_dayQuestion.valid()) {
        m_dayQuestion.wait();
    }
}

bool ResultsRecorder::Enabled() const {
    return RecordingEnabled(m_session.Context().m_settings);
}

int ResultsRecorder::ReplayQueued() {
    if (!Enabled()) {
        return 0;
    }
    const StoreConfig config = Config(m_session);
    if (QueuedCount(config.queueDir) == 0) {
        return 0;
    }
    std::string error;
    std::unique_ptr<ResultsStore> store = OpenResultsStore(config.target, error);
    if (!store) {
        return 0; // they wait for the next save, start or ingest
    }
    return ReplayQueue(config.queueDir, *store).recorded;
}

void ResultsRecorder::SweepEnded(CVorlaneDoc& document, const SweepDialogEnd& end, bool early) {
    Sweep sweep;
    ProgramContext& context = m_session.Context();
    sweep.definition = context.m_values.m_strListName;
    // A sweep that ended at its verdict is whole: the steps it left out could not change
    // its analysis.
    sweep.everyStep = end.m_bAccepted && (end.m_bEveryStep || document.m_bEndedAtVerdict) && !early;
    if (const CInstrument* instrument = context.m_commObjects.m_pInstrument.get()) {
        sweep.instrumentModel = instrument->m_strModel;
        sweep.instrumentFirmware = instrument->m_strVersion;
        sweep.instrumentSerial = instrument->m_strSerial;
    }
    for (const std::shared_ptr<CVorlaneDoc>& open : m_session.Controls().OpenDocuments()) {
        if (open.get() == &document) {
            sweep.document = open;
            sweep.owned = true;
        }
    }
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
    if (it != m_sweeps.end()) {
        context.definition = it->second.definition;
        context.allSteps = it->second.everyStep;
        // The steps the definition planned: with the points, the steps the test took (fewer
        // for a sweep that ended at its verdict).
        if (document.m_nPlannedSteps > 0) {
            context.steps = document.m_nPlannedSteps;
        }
        context.instrumentModel = it->second.instrumentModel;
        context.instrumentFirmware = it->second.instrumentFirmware;
        context.instrumentSerial = it->second.instrumentSerial;
    }
    RecordResult result = RecordSavedTest(config, document, path, context);
    const bool unattended = m_session.Unattended();
    if (result.outcome != RecordOutcome::Failed) {
        if (unattended) {
            m_session.Outcome().m_strRecorded = "yes";
        } else {
            m_session.Controls().SetStationDay(
                StationDaySummary(*result.store, config.station, UtcNowIso().substr(0, 10)));
            m_bDayShownBySave = true;
        }
        return;
    }
    const std::string later = result.queued
                                  ? "; it is recorded at the next start or by vorlane-cli ingest"
                                  : "; record it later with vorlane-cli ingest";
    if (unattended) {
        m_session.Outcome().m_strRecorded = "queued";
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
