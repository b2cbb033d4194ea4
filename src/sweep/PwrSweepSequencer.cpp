// The sequencer of the power sweep dialog: the link's answers and the steps of a sweep, from
// START to the end of the test on the instrument (PwrSweep.cpp holds the dialog's own part).

#include "comm/CommObjects.h"
#include "comm/Instrument.h"
#include "comm/SerialLink.h"
#include "context/ProgramContext.h"
#include "fileformat/FileIo.h"
#include "fileformat/StepMath.h"
#include "platform/ProcessLauncher.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "results/VorlaneDoc.h"
#include "setup/SetupFile.h"
#include "setup/SweepLevels.h"
#include "setup/SweepTime.h"
#include "sweep/PwrSweep.h"
#include "sweep/SetupFileList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// The instrument reports this as the P power of a power outside its measuring range.
constexpr std::uint16_t kPowerOutside = 32766;
constexpr std::uint16_t kPStatusOver = 1;
constexpr std::uint16_t kPStatusUnder = 2;

// End-of-test command: SendA(0, 3, 31, 0), payload A031F0000.
void SendEndOfTest(CInstrument& instrument) {
    instrument.SendA(0, 3, 31, 0);
}

} // namespace

// --- The sequencer -------------------------------------------------------------------------

void CPwrSweep::StartSequencer() {
    CInstrument* instrument = Instrument();
    if (!instrument || !instrument->m_pLink) {
        return;
    }
    instrument->SetOwner(GetSafeHwnd());
    instrument->m_pLink->SetTimeouts(kCheckTimeoutMs, kRetries);
    instrument->Identify();
    SetPhase(Identifying);
}

void CPwrSweep::ConnectState() {
    SetPhase(NeedConnect);
    m_controls.SetText(IDC_START, "CONNECT");
    m_strStatus = "Press CONNECT to establish communication.";
}

void CPwrSweep::ReadyState() {
    SetPhase(Ready);
    m_controls.SetText(IDC_START, "START");
    m_strStatus = "Press START to begin.";
}

void CPwrSweep::Fail(const char* text) {
    Error(text);
    if (EndUnattendedRun()) {
        return;
    }
    ConnectState();
}

long CPwrSweep::OnCommEvent(WPARAM wParam, LPARAM /*lParam*/) {
    if (CSerialLink* link = m_context.m_commObjects.m_pLink.get()) {
        const unsigned code = static_cast<unsigned>(wParam);
        const unsigned before = link->GetRetryCount();
        link->OnCommEvent(code);
        const unsigned after = link->GetRetryCount();
        // The link sent the command again: the status line says so for as long as the
        // exchange waits (a silent instrument takes up to four time-outs of 10 s in a sweep
        // before "No response"). The next result shows the dialog's own status again.
        if (after > before && after <= link->GetRetryLimit() && m_pWindow) {
            const char* what = code == COMM_TIMEOUT ? "No answer from the instrument"
                                                    : "Answer from the instrument not usable";
            m_controls.SetText(IDC_STATUS, Format("%s, trying again (%u of %u)...", what, after,
                                                  link->GetRetryLimit()));
        }
    }
    return 0;
}

long CPwrSweep::OnLinkResult(WPARAM wParam, LPARAM /*lParam*/) {
    CInstrument* instrument = Instrument();
    if (!instrument) {
        return 0;
    }
    const int code = instrument->ParseResult(static_cast<unsigned>(wParam));

    if (IsCancelling()) {
        // The answer to the command that was out when Cancel came, or the acknowledgement of
        // the end-of-test command Cancel sent.
        if (code == RSP_NO_RESPONSE) {
            Close(IDOK);
        } else {
            SendEndOfTest(*instrument);
            SetPhase(Ending);
        }
        return 0;
    }

    switch (code) {
    case RSP_IDENTIFIED:
        OnIdentified();
        break;
    case RSP_BUSY:
        OnBusy();
        break;
    case RSP_LEVEL:
        if (IsRunning()) {
            // A bare ACK, a reply with fields missing or the reading of another level is no
            // measurement of this step: the R values are still those of an earlier one.
            JudgeMeasurement(instrument->m_bLevelReading);
        }
        break;
    case RSP_N_REPLY:
        OnNReply();
        break;
    case RSP_P_REPLY:
        OnPReply();
        break;
    case RSP_RANGES:
        instrument->ReadNotchLabels();
        SetPhase(ReadingNotches);
        break;
    case RSP_NOTCHES:
        OnNotches();
        break;
    case RSP_A_DONE:
        if (m_phase == Ending) {
            instrument->Finish();
            Close(IDOK);
        }
        break;
    case RSP_H_DONE:
        OnHDone();
        break;
    case RSP_TEMPS:
        if (m_pDoc && instrument->m_bTempsRead) {
            const std::int16_t* t = instrument->m_nTValues;
            m_pDoc->SetTemperatures(t[0], t[1], t[2], t[3], t[4], t[5]);
        } else if (m_pDoc && m_pDoc->HasTemperatures()) {
            // A bare ACK carries no temperatures: the point gets none (zeros, as a point that
            // was never asked has), never an earlier step's or an earlier sweep's.
            m_pDoc->SetTemperatures(0, 0, 0, 0, 0, 0);
        }
        if (m_phase == ReadingTemps) {
            SetPhase(Sweeping);
        }
        NextStep();
        break;
    case RSP_NAK:
        Fail("NAK received from KVAX 7300.");
        break;
    case RSP_IN_PROGRESS:
        break;
    case RSP_NO_RESPONSE:
        OnNoResponse();
        break;
    case RSP_COMM_ERROR:
        Fail("Error from KVAX 7300 communication driver.");
        break;
    default:
        SetPhase(Failed);
        Fail("Unexpected response from KVAX 7300.");
        break;
    }
    if (m_pWindow) {
        ShowValues();
    }
    return 0;
}

void CPwrSweep::OnIdentified() {
    CInstrument& instrument = *Instrument();
    if (instrument.m_strModel.compare(0, 4, "KVAX") != 0) {
        // CONNECT asks again, after the cable or the port setting has been put right.
        Fail("Attached device is not an KVAX. Check device and/or com port.");
        return;
    }
    instrument.ReadRangeLabels();
    SetPhase(ReadingRanges);
}

void CPwrSweep::OnBusy() {
    m_strStatus = "KVAX busy on other port, waiting...";
    m_nBusyTimer = m_context.m_loop.SetTimer(GetSafeHwnd(), kBusyTimerId, kBusyWaitMs);
    SetPhase(BusyWait);
}

void CPwrSweep::OnTimer(unsigned id) {
    if (m_nEndEarlyTimer != 0 && id == m_nEndEarlyTimer) {
        m_context.m_loop.KillTimer(GetSafeHwnd(), m_nEndEarlyTimer);
        m_nEndEarlyTimer = 0;
        Close(IDCANCEL); // the instrument did not take the end of the test in time
        return;
    }
    if (m_nBusyTimer == 0 || id != m_nBusyTimer) {
        return;
    }
    m_context.m_loop.KillTimer(GetSafeHwnd(), m_nBusyTimer);
    m_nBusyTimer = 0;
    m_strStatus = "Reconnecting...";
    if (CInstrument* instrument = Instrument()) {
        instrument->Identify();
    }
    SetPhase(Identifying);
    ShowValues();
}

void CPwrSweep::OnNReply() {
    // An H command answered with the noise floor instead of ACK: the sweep starts without the
    // "Sweeping..." status.
    if (m_pDoc) {
        m_pDoc->m_fFloor = static_cast<float>(Instrument()->m_nNValue) / 10.0f;
    }
    if (m_bResuming) {
        m_bResuming = false;
        if (m_bResumeAfterPoint) {
            NextStep();
        } else {
            MeasureStep();
        }
        return;
    }
    BeginSteps();
}

void CPwrSweep::OnPReply() {
    const CInstrument& instrument = *Instrument();
    if (m_phase != Failed && instrument.m_nPStatus == kPStatusOver &&
        instrument.m_nPPower == kPowerOutside) {
        SetPhase(Failed);
        Error("Measured power too high.  Consider inserting attenuation in front of KVAX 7100 "
              "Reciever Input.");
        EndTest();
    }
    if (instrument.m_nPStatus == kPStatusUnder && instrument.m_nPPower == kPowerOutside) {
        SetPhase(Failed);
        Fail("Measured power under range.  Check connections.");
    }
}

void CPwrSweep::OnNotches() {
    CInstrument& instrument = *Instrument();
    if (instrument.m_pLink) {
        instrument.m_pLink->SetTimeouts(kSweepTimeoutMs, kRetries);
    }
    PrepareRangeNotchButtons();
    const ProgramValues& program = m_context.m_values;
    if (program.m_bUnattended) {
        // The range and notch the sweep runs on: RANGE and NOTCH 0 take the definition's own,
        // which the buttons hold by now.
        m_strNotes = Format("Range %s Notch %s", instrument.RangeLabel(m_nRange).c_str(),
                            instrument.NotchLabel(m_nNotch).c_str());
        // The unit's identity given by name on the command line replaces the texts of the
        // station's last sweep.
        m_strModel = program.m_strArgModel.value_or(m_strModel);
        m_strSerial = program.m_strArgSerial.value_or(m_strSerial);
        m_strTechnician = program.m_strArgTechnician.value_or(m_strTechnician);
        m_strNotes = program.m_strArgNotes.value_or(m_strNotes);
        // START takes the edits into the members first: the notes must be in their edit.
        ShowValues();
        OnStart();
        return;
    }
    m_strStatus = "Press START to begin.";
    SetPhase(Ready);
}

void CPwrSweep::ResumeSweep() {
    // The range and notch of the interrupted sweep go out again; the sweep then goes on at
    // the step whose measurement the link failure lost.
    m_nRange = m_nSweepRange;
    m_nNotch = m_nSweepNotch;
    m_bResuming = true;
    m_strStatus = "Set range/notch...";
    Instrument()->SetRangeNotch(m_nRange, m_nNotch, 0);
    SetPhase(SettingRangeNotch);
    ShowValues();
}

void CPwrSweep::OnHDone() {
    if (m_bResuming) {
        m_bResuming = false;
        m_strStatus = "Sweeping...";
        SetPhase(Sweeping);
        if (m_bResumeAfterPoint) {
            NextStep();
        } else {
            MeasureStep();
        }
        return;
    }
    m_strStatus = "Sweeping...";
    if (m_pDoc) {
        m_pDoc->m_fFloor = 0.0f;
    }
    SetPhase(Sweeping);
    BeginSteps();
}

void CPwrSweep::OnNoResponse() {
    const bool midSweep = m_phase == Sweeping || m_phase == ReadingTemps;
    m_bResumable = midSweep && m_pDoc && m_pDoc->m_nCount > 0 && m_nSegment >= 0 &&
                   m_nSegment < SegmentsInUse();
    m_bResumeAfterPoint = m_phase == ReadingTemps;
    // A port that could not be opened never reached the instrument: the reason and the remedy
    // (for an unattended run on standard error).
    const CSerialLink* link = m_context.m_commObjects.m_pLink.get();
    const std::string failure = link ? link->PortOpenFailure() : std::string();
    Error(failure.empty()
              ? "No response from KVAX 7300. Make sure unit is powered on and connected."
              : failure.c_str());
    if (EndUnattendedRun()) {
        return;
    }
    SetPhase(NeedConnect);
    m_controls.SetText(IDC_START, "CONNECT");
    m_strStatus = "Press CONNECT to try again.";
}

bool CPwrSweep::NotchInsideRange() const {
    const CInstrument& instrument = *Instrument();
    // Numbers outside 1 to 4 (an unattended command line can give any) have no limits.
    if (m_nRange < 1 || m_nRange > 4 || m_nNotch < 1 || m_nNotch > 4) {
        return false;
    }
    const float low = instrument.m_fRangeLow[m_nRange - 1];
    const float high = instrument.m_fRangeHigh[m_nRange - 1];
    const float notch = instrument.m_fNotchFreq[m_nNotch - 1];
    return low < notch && notch < high;
}

bool CPwrSweep::DataFolderWritable() {
    // The points of a sweep go to the data folder (the safety copy, or the unattended run's
    // file) and its journal to the station's: a folder that takes no file is said now, before
    // the instrument drives the device, with the words the save would have used.
    const ProgramValues& program = m_context.m_values;
    const std::string file =
        program.m_bUnattended ? program.m_strUnattendedFile + ".txt" : std::string("temporary.txt");
    for (const std::string& dir : {program.m_strDataDir, program.JournalDir()}) {
        const std::string problem = DirectoryWriteProblem(dir, file);
        if (!problem.empty()) {
            Error(("Could not save the results file " + dir + file + ": " + problem + ".").c_str());
            return false;
        }
    }
    return true;
}

void CPwrSweep::OnStart() {
    TakeValues();
    CInstrument* instrument = Instrument();

    if (m_phase == NeedConnect) {
        m_controls.SetText(IDC_START, "START");
        m_strStatus = "Checking connection...";
        if (instrument && instrument->m_pLink) {
            // The port is opened afresh: one whose device went away (a USB adapter pulled out
            // and put back, a port another program held) stays dead for as long as it is open.
            CSerialLink& link = *instrument->m_pLink;
            link.Reopen(link.GetPort(), link.GetBaud(), kCheckTimeoutMs, kRetries);
            instrument->Identify();
        }
        SetPhase(Identifying);
        ShowValues();
        return;
    }
    if (IsRunning()) {
        ReadyState();
        ShowValues();
        return;
    }
    if (!instrument || !m_pDoc || !m_pSetup) {
        return;
    }
    if (!DataFolderWritable()) {
        if (m_context.m_values.m_bUnattended) {
            instrument->Finish();
            Close(IDOK); // no points: nothing to save, and the run ends as failed
        }
        return;
    }
    if (m_bResumable) {
        m_bResumable = false;
        const std::string question = Format(
            "The sweep stopped at step %d of segment %d when the link failed. Resume it there, "
            "keeping its %d points? (Cancel starts it over.)",
            m_nStep + (m_bResumeAfterPoint ? 2 : 1), m_nSegment + 1, m_pDoc->m_nCount.get());
        if (Ask(question, "Resume", MessageButtons::OkCancel, MessageKind::Warning) == IDOK) {
            ResumeSweep();
            return;
        }
    }
    m_nSweepRange = m_nRange;
    m_nSweepNotch = m_nNotch;

    m_context.m_settings.WriteProfileInt("Sweep", "Range", m_nRange);
    m_context.m_settings.WriteProfileInt("Sweep", "Notch", m_nNotch);

    // Per-hertz units take the bandwidth of the range the sweep runs in.
    m_pSetup->SetFreqRange(instrument->RangeLabel(m_nRange));
    // Nothing of the sweep goes out, and the document keeps what it holds, when a level of the
    // definition lies above the station's input limit.
    if (!PlanWithinInputLimit(*m_pSetup)) {
        if (m_context.m_values.m_bUnattended) {
            instrument->Finish();
            EndUnattendedRun();
            return;
        }
        ShowStartState();
        ShowValues();
        return;
    }
    m_nStopAfterFail = std::max(0, m_context.m_settings.GetProfileInt("Sweep", "StopAfterFail", 0));
    m_bSweepClock = false;

    // The document starts afresh with the definition's graph and limits and the header texts.
    SweepStartValues start;
    start.strFreqRange = instrument->RangeLabel(m_nRange);
    start.strNotchFreq = instrument->NotchLabel(m_nNotch);
    start.nUnits = m_pSetup->GetUnits();
    start.fGraphXMin = m_pSetup->GetXMin();
    start.fGraphXMax = m_pSetup->GetXMax();
    if (m_pSetup->m_bAuto) {
        const float step = AutoAxisStep(start.fGraphXMax - start.fGraphXMin);
        start.fGraphXMin = FloorToStep(start.fGraphXMin, step);
        start.fGraphXMax = CeilToStep(start.fGraphXMax, step);
    }
    start.fGraphYMin = m_pSetup->m_fGraphMin;
    start.fGraphYMax = m_pSetup->m_fGraphMax;
    start.fSpecLimit = m_pSetup->m_fSpecLimit;
    start.fRangeLimit = m_pSetup->m_fRangeLimit;
    start.strTestName = m_context.m_values.m_strListName;
    start.strTechnician = m_strTechnician;
    start.strModel = m_strModel;
    start.strSerial = m_strSerial;
    start.strNotes = m_strNotes;
    CVorlaneDoc& doc = *m_pDoc;
    doc.BeginSweep(start);
    doc.UpdateAllViews();

    m_context.m_settings.WriteProfileString("Previous", "Technician", doc.m_strTechnician);
    m_context.m_settings.WriteProfileString("Previous", "Model", doc.m_strModel);
    m_context.m_settings.WriteProfileString("Previous", "Serial", doc.m_strSerial);
    m_context.m_settings.WriteProfileString("Previous", "Notes", doc.m_strNotes);

    if (NotchInsideRange()) {
        m_strStatus = "Set range/notch...";
        instrument->SetRangeNotch(m_nRange, m_nNotch, 0);
        SetPhase(SettingRangeNotch);
    } else if (m_context.m_values.m_bUnattended) {
        // Said by name: the run ends without a sweep, and the line must know why.
        if (m_nRange < 1 || m_nRange > 4 || !instrument->m_bRangeValid[m_nRange - 1]) {
            Error(Format("RANGE %d: this KVAX 7300 has no frequency range %d.", m_nRange, m_nRange)
                      .c_str());
        } else if (m_nNotch < 1 || m_nNotch > 4 || !instrument->m_bNotchValid[m_nNotch - 1]) {
            Error(Format("NOTCH %d: this KVAX 7300 has no notch filter %d.", m_nNotch, m_nNotch)
                      .c_str());
        } else {
            Error(Format("Selected notch must be inside the frequency range (RANGE %d %s, NOTCH "
                         "%d %s).",
                         m_nRange, instrument->RangeLabel(m_nRange).c_str(), m_nNotch,
                         instrument->NotchLabel(m_nNotch).c_str())
                      .c_str());
        }
        instrument->Finish();
        Close(IDOK);
        return;
    } else {
        // START stays usable, as the phase (Ready) has it.
        m_controls.Enable(IDC_START, false);
        Error("Selected notch must be inside the frequency range.");
        ShowStartState();
    }

    m_strUnits = doc.GetUnitsName();
    // A definition of more steps than the 16-bit range holds is shown scaled down.
    const int total = std::max(m_pSetup->m_nTotalSteps, 0);
    m_nProgressScale = total > kProgressLimit ? total / kProgressLimit + 1 : 1;
    m_controls.SetProgressRange(0, (total + m_nProgressScale - 1) / m_nProgressScale);
    m_controls.SetProgressStep(1);
    m_controls.SetProgressPos(0);

    ShowValues();
    doc.UpdateAllViews();
}

void CPwrSweep::BeginSteps() {
    m_nSegment = -1;
    m_nStepsDone = 0;
    m_bPassingRun = false;
    m_nFailsAfterRun = 0;
    m_nTotalSteps = 0;
    for (int i = 0; i < SegmentsInUse(); ++i) {
        m_nTotalSteps += SweepStepCount(*m_pSetup, i);
    }
    if (m_pDoc) {
        // The page and the window tell a sweep that stopped early by the steps it planned, and
        // the printed footer names the instrument that measured the points.
        m_pDoc->m_nPlannedSteps = m_nTotalSteps;
        if (const CInstrument* instrument = Instrument()) {
            m_pDoc->m_strInstrumentModel = std::string(TrimRight(instrument->m_strModel));
            m_pDoc->m_strInstrumentSerial = std::string(TrimRight(instrument->m_strSerial));
            m_pDoc->m_strInstrumentFirmware = std::string(TrimRight(instrument->m_strVersion));
        }
    }
    m_nSweepStartMs = m_context.m_loop.NowMs();
    m_bSweepClock = true;
    StartNextSegment();
}

void CPwrSweep::ShowTimeLeft() {
    const int left = m_nTotalSteps - m_nStepsDone;
    if (left <= 0) {
        m_strTimeLeft.clear();
        return;
    }
    double seconds = 0.0;
    if (m_nStepsDone == 0) {
        // Nothing measured yet: the editor's estimate for the line speed.
        seconds = EstimatedSweepSeconds(
            left, m_context.m_settings.GetProfileInt("Communication", "Baud", 9600));
    } else {
        // The pace so far, retries and slow measurements included.
        const double elapsed =
            static_cast<double>(m_context.m_loop.NowMs() - m_nSweepStartMs) / 1000.0;
        seconds = elapsed / m_nStepsDone * left;
    }
    m_strTimeLeft = "about " + FormatDuration(std::max(seconds, 1.0)) + " left";
}

void CPwrSweep::StartNextSegment() {
    ++m_nSegment;
    if (m_nSegment >= SegmentsInUse()) {
        EndTest();
        return;
    }
    m_nSteps = SweepStepCount(*m_pSetup, m_nSegment);
    m_nStep = 0;
    m_fPower = m_pSetup->GetMinPower(m_nSegment);
    MeasureStep();
}

void CPwrSweep::MeasureStep() {
    m_strSegments = Format("%d", m_pSetup->m_nSegments);
    m_strSteps = Format("%d", m_nSteps);
    m_strSegment = Format("%d", m_nSegment + 1);
    m_strStep = Format("%d", m_nStep + 1);
    m_strPower = Format("%.1f", static_cast<double>(m_fPower));
    ShowTimeLeft();
    ShowValues();
    // The level: hundredths of a dBm, from the definition's units.
    const int level = SweepLevel(*m_pSetup, m_fPower);
    CInstrument& instrument = *Instrument();
    if (instrument.SetLevel(LevelField(level)) == CInstrument::kLevelRefused) {
        // START checked every level of the definition; this is the last line, where the
        // command is built. The points so far are kept, and the test ends incomplete.
        Error(Format("The level %s is above this station's input limit of %s (MaxInput in "
                     "section [Sweep] of the settings). It was not sent, and the test ends here.",
                     LevelText(level).c_str(), instrument.m_inputLimit.Describe().c_str())
                  .c_str());
        EndTest();
        ShowValues();
    }
}

bool CPwrSweep::PlanWithinInputLimit(const CNprSetup& setup) {
    const InputLimit limit = ReadInputLimit(m_context.m_settings);
    if (!limit.m_bSet) {
        return true;
    }
    if (!limit.m_bReadable) {
        Error(Format("This station's input limit, MaxInput=%s in section [Sweep] of the settings, "
                     "is not a level in dBm. No sweep can start until it is put right.",
                     limit.m_strText.c_str())
                  .c_str());
        return false;
    }
    const PlanLevels plan = SurveyLevels(setup, limit);
    if (plan.Allowed()) {
        return true;
    }
    Error(Format("The sweep definition drives the input up to %s, above this station's input "
                 "limit of %s (MaxInput in section [Sweep] of the settings): %lld of its %lld "
                 "steps would. The sweep was not started.",
                 LevelText(plan.highest).c_str(), LevelText(limit.m_nLevel).c_str(),
                 plan.stepsAbove, plan.steps)
              .c_str());
    return false;
}

void CPwrSweep::JudgeMeasurement(bool hasReading) {
    const CInstrument& instrument = *Instrument();
    if (!hasReading || instrument.m_nCarrier > kMaxReading || instrument.m_nNoise > kMaxReading) {
        RejectReading();
        return;
    }
    const float npr = static_cast<float>(instrument.m_nNPR) / 100.0f;
    m_strNPR = Format("%.1f", static_cast<double>(npr));
    if (m_pDoc) {
        if (!m_pDoc->AddMeasurement(static_cast<float>(instrument.m_nInput) / 100.0f,
                                    static_cast<float>(instrument.m_nCarrier) / 100.0f,
                                    static_cast<float>(instrument.m_nNoise) / 100.0f, npr)) {
            // The document cannot hold another point: end here and keep the points so far.
            EndTest();
            return;
        }
        m_pDoc->UpdateAllViews();
    }
    CountTowardsVerdict();
    ShowProgress();
    if (m_bTemps) {
        Instrument()->ReadTemps();
        SetPhase(ReadingTemps);
    } else {
        NextStep();
    }
}

void CPwrSweep::RejectReading() {
    // Not recorded. The step is measured again at the same power, its number unchanged; after
    // the third unusable reading in a row the user decides.
    ++m_nOutOfRange;
    if (m_nOutOfRange < kOutOfRangeLimit) {
        MeasureStep();
        return;
    }
    if (Ask("Data out of range, continue with test?", "Error", MessageButtons::OkCancel,
            MessageKind::Warning) == IDOK) {
        NextStep();
    } else {
        EndTest();
    }
}

void CPwrSweep::ShowProgress() {
    if (m_pDoc) {
        m_controls.SetProgressPos(m_pDoc->m_nCount / m_nProgressScale);
    }
}

void CPwrSweep::CountTowardsVerdict() {
    if (!m_pDoc) {
        return;
    }
    // As the analysis scans: point 0 is only the neighbour of point 1, a point passes at the
    // NPR limit itself, and the first failing point after a passing one ends the run.
    const int index = m_pDoc->m_nCount - 1;
    if (index < 1) {
        return;
    }
    if (m_pDoc->GetNpr(index) >= m_pDoc->m_fSpecLimit) {
        if (m_nFailsAfterRun == 0) {
            m_bPassingRun = true;
        }
    } else if (m_bPassingRun) {
        ++m_nFailsAfterRun;
    }
}

bool CPwrSweep::VerdictDecided() const {
    return m_nStopAfterFail > 0 && m_nFailsAfterRun >= m_nStopAfterFail;
}

bool CPwrSweep::StepsRemain() const {
    return m_nStep + 1 < m_nSteps || m_nSegment + 1 < SegmentsInUse();
}

void CPwrSweep::NextStep() {
    // A temperature reply that nobody asked for (no segment under way) moves nothing.
    if (m_nSegment < 0 || m_nSegment >= SegmentsInUse()) {
        return;
    }
    if (VerdictDecided() && StepsRemain()) {
        // No later point can change the analysis: the test ends as at the end of the plan,
        // complete, without driving the device further towards clipping.
        if (m_pDoc) {
            m_pDoc->m_bEndedAtVerdict = true;
        }
        EndTest();
        return;
    }
    ++m_nStep;
    ++m_nStepsDone;
    m_nOutOfRange = 0;
    m_fPower += m_pSetup->GetStepSize(m_nSegment);
    if (m_nStep < m_nSteps) {
        MeasureStep();
    } else {
        StartNextSegment();
    }
}

void CPwrSweep::EndTest() {
    if (m_pDoc && m_bSweepClock) {
        m_pDoc->m_fSweepSeconds = static_cast<float>(
            static_cast<double>(m_context.m_loop.NowMs() - m_nSweepStartMs) / 1000.0);
    }
    m_strStatus = "Test complete.";
    m_strTimeLeft.clear();
    m_controls.SetText(IDC_START, "START");
    if (CInstrument* instrument = Instrument()) {
        SendEndOfTest(*instrument);
    }
    SetPhase(Ending);
}

void CPwrSweep::EndEarly() {
    if (m_nResult != 0) {
        return;
    }
    if (m_nEndEarlyTimer != 0) {
        Close(IDCANCEL);
        return;
    }
    const bool endingOnInstrument = m_phase == Ending || IsCancelling();
    if (!IsRunning() && !endingOnInstrument) {
        // Nothing drives the device: the dialog closes as Cancel closes it.
        Close(IDCANCEL);
        return;
    }
    if (!endingOnInstrument) {
        OnCancel();
    }
    if (m_nResult == 0) {
        m_nEndEarlyTimer =
            m_context.m_loop.SetTimer(GetSafeHwnd(), kEndEarlyTimerId, kEndEarlyGraceMs);
    }
}

void CPwrSweep::OnCancel() {
    m_strStatus = "Cancelling test...";
    m_controls.Enable(IDCANCEL, false);
    ShowValues();
    if (!IsRunning()) {
        Close(IDCANCEL);
    } else if (!HasCommandOut()) {
        // Nothing outstanding: end at once. The acknowledgement of this end-of-test command is
        // answered by a second one, whose acknowledgement then closes the dialog.
        EndTest();
        SetPhase(EndingCancelled);
        ShowValues();
    } else {
        // The answer to the outstanding command ends the test (OnLinkResult).
        SetPhase(Cancelling);
    }
}
