#pragma once
// CPwrSweep: the "Power Sweep" dialog (dialog 130) - its logic, without a widget.
//
// The dialog lists the sweep definitions of the plans directory, loads the chosen one, takes
// the frequency range, the notch and the header texts, and runs the sweep: it identifies the
// instrument ("X" and the identity block), reads the range and notch labels, waits for START,
// sets range and notch ("H"), sends one level command ("R") per step of every segment, judges
// each reading and appends the accepted ones to the results document, and ends the test on the
// instrument ("A", then "Q"). It never waits: every command it sends is answered by exactly one
// later WM_LINK_RESULT, which its window receives along with the driver's WM_COMM_EVENT and the
// busy-retry WM_TIMER.
//
// The controls are reached only through PwrSweepControls, so the Qt dialog is a thin host and
// every rule here runs in tests on the deterministic event loop.

#include "platform/Messages.h"
#include "setup/NprSetup.h"
#include "sweep/PwrSweepControls.h"

#include <cstdint>
#include <memory>
#include <string>

class CVorlaneDoc;
class CInstrument;
class ProgramContext;

class CPwrSweep {
public:
    static constexpr int IDD = 130;
    // The busy-retry window timer: an instrument in use on another port is asked again after
    // five seconds.
    static constexpr unsigned kBusyTimerId = 1128;
    static constexpr unsigned kBusyWaitMs = 5000;
    // An end from outside the dialog (EndEarly) waits this long for the instrument to take the
    // end-of-test commands, then closes the dialog whatever the link still waits for: enough
    // for an answer on its way and one lost reply's time-out.
    static constexpr unsigned kEndEarlyTimerId = 1129;
    static constexpr unsigned kEndEarlyGraceMs = 25000;
    // Link settings while the connection is checked, and once the sweep set-up is under way (a
    // level measurement can take several seconds).
    static constexpr unsigned kCheckTimeoutMs = 500;
    static constexpr unsigned kSweepTimeoutMs = 10000;
    static constexpr unsigned kRetries = 3;
    // Readings above 320.00 dB(m) (hundredths) are out of the instrument's range.
    static constexpr int kMaxReading = 32000;
    // Consecutive unusable readings of one step before the user is asked.
    static constexpr int kOutOfRangeLimit = 3;
    // The progress bar's range is 16 bits.
    static constexpr int kProgressLimit = 32767;

    // The sequencer's whole state. Values 0 to 9 are the instrument-facing steps; 10 to 12 tell
    // apart what a running sweep waits for and how a cancelled one ends. Whether a sweep runs,
    // is being cancelled or has a command out, and whether START may be pressed, all follow
    // from the phase (IsRunning, IsCancelling, HasCommandOut, StartWanted).
    enum Phase : int {
        Ready = 0,             // idle; START begins a sweep
        NeedConnect = 1,       // the connection failed; START reads "CONNECT"
        Identifying = 2,       // "X" sent
        ReadingRanges = 3,     // range labels requested
        ReadingNotches = 4,    // notch labels requested
        SettingRangeNotch = 5, // "H" sent; stays so through a sweep started by a noise floor reply
        Sweeping = 6,          // stepping through the segments, a level command out
        Failed = 7,            // the instrument reported an error
        Ending = 8,            // the end-of-test command was sent
        BusyWait = 9,          // the instrument is busy on another port; waiting 5 seconds
        ReadingTemps = 10,     // sweeping, temperatures requested after an accepted point
        Cancelling = 11,       // Cancel came while a command was out: its answer ends the test
        // Cancel ended the test with nothing out: the acknowledgement of that end-of-test
        // command is answered by a second one, whose acknowledgement closes the dialog.
        EndingCancelled = 12,
    };

    // Construction on the dialog's controls, for the results document that the sweep fills
    // (none: nothing is recorded), in the program's context (settings, program values, the
    // link and instrument, the event loop, the editor's launcher): all texts empty, no
    // definition loaded, Ready. The dialog's window handle exists from here on.
    CPwrSweep(PwrSweepControls& controls, CVorlaneDoc* document, ProgramContext& context);
    ~CPwrSweep();
    CPwrSweep(const CPwrSweep&) = delete;
    CPwrSweep& operator=(const CPwrSweep&) = delete;

    // The window that receives WM_COMM_EVENT, WM_LINK_RESULT and WM_TIMER; kNoWindow once the
    // dialog has been closed.
    WindowHandle GetSafeHwnd() const;
    // IDOK or IDCANCEL once the dialog has been closed, 0 before.
    int GetResult() const { return m_nResult; }

    // --- Handlers ------------------------------------------------------------------------
    bool OnInitDialog();
    void OnRangeButton(int id); // 1018, 1019, 1020, 1026
    void OnNotchButton(int id); // 1021, 1022, 1023, 1027
    void OnSelchangeSetupList();
    void OnEdit();
    void OnRefresh();
    void OnStart();
    // The data folder and the journal's folder take a new file; otherwise says so (as the save
    // would) and returns false.
    bool DataFolderWritable();
    void OnCancel();
    // The program ends the sweep from outside (a signal, the unattended run's watchdog): as
    // Cancel does, so that the instrument gets its end-of-test commands ("A", then "Q") and
    // stops driving the device; the dialog closes once they are taken, or after
    // kEndEarlyGraceMs. A second call closes it at once. Idle, it closes with Cancel.
    void EndEarly();
    void OnTimer(unsigned id);
    long OnCommEvent(WPARAM wParam, LPARAM lParam);
    long OnLinkResult(WPARAM wParam, LPARAM lParam);

    // --- Dialog logic --------------------------------------------------------------------
    void FillSetupList();
    void LoadSetup();
    // A definition with at least one segment is loaded: only then may START be used.
    bool HasDefinition() const;
    // Shows START enabled when the phase wants it and, for START rather than CONNECT, a
    // definition is loaded (CONNECT needs none).
    void ShowStartState();
    void SelectRangeButton();
    void SelectNotchButton();
    // After the notch labels were read: labels on the buttons, enable rules, clamps, "Options".
    void PrepareRangeNotchButtons();

    // --- State, all read off the phase ------------------------------------------------------
    // A sweep has been started (range and notch sent) and has not ended.
    bool IsRunning() const;
    // Cancel was pressed while a sweep was running, and the dialog waits for the instrument
    // before it closes.
    bool IsCancelling() const;
    // The identity request, the range/notch command or a level command is out, so Cancel waits
    // for its answer (a temperature request does not count: Cancel then ends the test at once).
    bool HasCommandOut() const;
    // START may be pressed: idle after a KVAX answered, or CONNECT after a failure.
    bool StartWanted() const;
    // From START until the sweep has ended on the instrument: the header fields, the range and
    // notch choices and the definition list are fixed, since the document and the instrument
    // already hold what they were at START.
    bool SweepUnderWay() const;

    // The sequencer's phase.
    Phase GetPhase() const { return m_phase; }

    // --- Members -------------------------------------------------------------------------
    // Sequencer.
    int m_nRange = 1;
    int m_nNotch = 1;
    int m_nSegment = -1;
    int m_nSteps = 0;
    int m_nStep = 0;
    // A sweep the link failed in the middle of can be resumed after CONNECT at the step where it
    // stopped, keeping its points, on the range and notch it ran on.
    bool m_bResumable = false;
    bool m_bResumeAfterPoint = false; // the step's point was recorded (its temperatures failed)
    bool m_bResuming = false;         // the range and notch are being set again
    int m_nSweepRange = 0;
    int m_nSweepNotch = 0;
    float m_fPower = 0.0f;
    int m_nOutOfRange = 0;
    unsigned m_nBusyTimer = 0;
    unsigned m_nEndEarlyTimer = 0;
    bool m_bTemps = false;
    std::unique_ptr<CNprSetup> m_pSetup;
    CVorlaneDoc* m_pDoc = nullptr;
    bool m_bDebugPath = false;

    // The twelve texts shown in the dialog, exchanged with the controls.
    std::string m_strNPR;        // 1005
    std::string m_strSegments;   // 1001
    std::string m_strSteps;      // 1003
    std::string m_strPower;      // 1004
    std::string m_strSegment;    // 1000
    std::string m_strStep;       // 1002
    std::string m_strStatus;     // 1009
    std::string m_strModel;      // 1008
    std::string m_strSerial;     // 1012
    std::string m_strTechnician; // 1007
    std::string m_strNotes;      // 1013
    std::string m_strUnits;      // 1028

    // The progress bar shows m_nCount / m_nProgressScale, so that a sweep of more than 32767
    // steps still fits the 16-bit range.
    int m_nProgressScale = 1;

    // Which range and notch buttons the instrument's labels allow (button 1 of each until the
    // labels are read); a running sweep disables them all whatever these say.
    bool m_bRangeUsable[4] = {true, false, false, false};
    bool m_bNotchUsable[4] = {true, false, false, false};

    // The time left of the sweep, from the pace of the steps measured so far: the loop's clock
    // when the first level command went out, and the steps of the whole sweep.
    std::uint64_t m_nSweepStartMs = 0;
    bool m_bSweepClock = false; // m_nSweepStartMs is this sweep's
    int m_nTotalSteps = 0;
    int m_nStepsDone = 0;
    std::string m_strTimeLeft; // IDC_TIME_LEFT

    // The stop at the verdict ("Sweep", "StopAfterFail", read at START; 0 is off): the sweep
    // ends after the N-th accepted point below the NPR limit that follows the first run of
    // passing points, since the analysis reads nothing after the first of them. Counted as the
    // analysis scans: point 0 is never a passing point, and only accepted points count.
    int m_nStopAfterFail = 0;
    bool m_bPassingRun = false; // an accepted point after the first passed
    int m_nFailsAfterRun = 0;   // accepted points below the limit after the passing run began
    // The verdict is decided and the stop rule asks for no more steps.
    bool VerdictDecided() const;

private:
    // Response codes, one handler each where there is more than one line to it.
    void OnIdentified();
    void OnBusy();
    void OnNReply();
    void OnPReply();
    void OnNotches();
    void OnHDone();
    void OnNoResponse();
    void ResumeSweep();
    void Fail(const char* text); // message box titled "Error", then the connect state

    // The one way the phase changes; START and the choices fixed during a sweep follow it.
    void SetPhase(Phase phase);
    void ShowChoiceState();
    void ShowTimeLeft();
    void StartSequencer();
    void ConnectState();
    void ReadyState();
    void BeginSteps();
    void StartNextSegment();
    void MeasureStep();
    // `hasReading` is false when the answer to the level command was no reading of its level
    // (a bare ACK, fields missing, another input level): it counts as out of range.
    void JudgeMeasurement(bool hasReading);
    void RejectReading();
    void NextStep();
    void EndTest();
    // Counts an accepted point (the document's last) towards the stop at the verdict.
    void CountTowardsVerdict();
    // Steps of the definition after the current one.
    bool StepsRemain() const;
    // The station's input limit against the definition's levels (in per-hertz units with the
    // bandwidth its frequency range text now has). False, after saying why, when it refuses
    // any of them.
    bool PlanWithinInputLimit(const CNprSetup& setup);
    bool NotchInsideRange() const;
    void ShowProgress();
    // The range and notch groups follow the same rules with their own buttons and texts.
    void SelectButton(const int (&buttons)[4], int& choice, int unattended,
                      const std::string& definitionText,
                      std::string (CInstrument::*label)(int) const);
    void OnButtonOfGroup(const int (&buttons)[4], int id, int& choice);

    // Dialog data exchange: members to controls, and the edits back to members.
    void ShowValues();
    void TakeValues();
    void Close(int result);
    void Error(const char* text);
    // A message box, or in unattended mode a line on standard error and the box's cautious
    // answer (OK, or Cancel for a question).
    int Ask(const std::string& text, const char* title, MessageButtons buttons, MessageKind kind);
    // In unattended mode: closes the dialog with Cancel and returns true.
    bool EndUnattendedRun();
    int SegmentsInUse() const;
    CInstrument* Instrument() const;

    // The phase changes only through SetPhase.
    Phase m_phase = Ready;
    PwrSweepControls& m_controls;
    ProgramContext& m_context;
    int m_nResult = 0;
    // Last, so that it is destroyed first: messages still queued for the dialog are dropped
    // before anything else of it goes away.
    std::unique_ptr<MessageWindow> m_pWindow;
};
