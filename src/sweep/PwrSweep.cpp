// The power sweep dialog's own part: opening, the list of definitions, the buttons, the texts
// exchanged with the controls and the phase (PwrSweepSequencer.cpp holds the sequencer).

#include "sweep/PwrSweep.h"

#include "comm/CommObjects.h"
#include "comm/Instrument.h"
#include "comm/SerialLink.h"
#include "context/ProgramContext.h"
#include "fileformat/StepMath.h"
#include "platform/ProcessLauncher.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "results/VorlaneDoc.h"
#include "setup/SetupFile.h"
#include "setup/SweepTime.h"
#include "sweep/SetupFileList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kRangeButtons[4] = {IDC_RANGE1, IDC_RANGE2, IDC_RANGE3, IDC_RANGE4};
constexpr int kNotchButtons[4] = {IDC_NOTCH1, IDC_NOTCH2, IDC_NOTCH3, IDC_NOTCH4};

std::string Trimmed(const std::string& s) {
    return std::string(TrimRight(s));
}

// Button number 1 to 4 of a radio button id, 0 when it is none of them.
int ButtonNumber(const int (&ids)[4], int id) {
    for (int i = 0; i < 4; ++i) {
        if (ids[i] == id) {
            return i + 1;
        }
    }
    return 0;
}

} // namespace

CPwrSweep::CPwrSweep(PwrSweepControls& controls, CVorlaneDoc* document, ProgramContext& context)
    : m_pDoc(document), m_controls(controls), m_context(context),
      m_pWindow(std::make_unique<MessageWindow>(
          context.m_loop, [this](unsigned message, WPARAM wParam, LPARAM lParam) {
              switch (message) {
              case WM_COMM_EVENT:
                  OnCommEvent(wParam, lParam);
                  break;
              case WM_LINK_RESULT:
                  OnLinkResult(wParam, lParam);
                  break;
              case WM_TIMER:
                  OnTimer(static_cast<unsigned>(wParam));
                  break;
              default:
                  break;
              }
          })) {}

CPwrSweep::~CPwrSweep() = default;

WindowHandle CPwrSweep::GetSafeHwnd() const {
    return m_pWindow ? m_pWindow->Handle() : kNoWindow;
}

CInstrument* CPwrSweep::Instrument() const {
    return m_context.m_commObjects.m_pInstrument.get();
}

int CPwrSweep::SegmentsInUse() const {
    return m_pSetup ? m_pSetup->SegmentsInTable() : 0;
}

// --- Dialog data exchange -----------------------------------------------------------------

void CPwrSweep::ShowValues() {
    m_controls.SetText(IDC_NPR, m_strNPR);
    m_controls.SetText(IDC_SEGMENTS, m_strSegments);
    m_controls.SetText(IDC_STEPS, m_strSteps);
    m_controls.SetText(IDC_POWER, m_strPower);
    m_controls.SetText(IDC_SEGMENT, m_strSegment);
    m_controls.SetText(IDC_STEP, m_strStep);
    m_controls.SetText(IDC_STATUS, m_strStatus);
    m_controls.SetText(IDC_MODEL, m_strModel);
    m_controls.SetText(IDC_SERIAL, m_strSerial);
    m_controls.SetText(IDC_TECHNICIAN, m_strTechnician);
    m_controls.SetText(IDC_NOTES, m_strNotes);
    m_controls.SetText(IDC_UNITS, m_strUnits);
    m_controls.SetText(IDC_TIME_LEFT, m_strTimeLeft);
}

void CPwrSweep::TakeValues() {
    // Only the four edits can differ from what was last shown.
    m_strModel = m_controls.GetText(IDC_MODEL);
    m_strSerial = m_controls.GetText(IDC_SERIAL);
    m_strTechnician = m_controls.GetText(IDC_TECHNICIAN);
    m_strNotes = m_controls.GetText(IDC_NOTES);
}

void CPwrSweep::Close(int result) {
    m_nResult = result;
    SetPhase(Ready); // a closed dialog is idle, and shows nothing more
    // The window goes with the dialog: answers still on their way to it (the "Q" command's
    // ACK, a late reply) are dropped, as are its timers.
    m_pWindow.reset();
    m_controls.EndDialog(result);
}

void CPwrSweep::Error(const char* text) {
    Ask(text, "Error", MessageButtons::Ok, MessageKind::Error);
}

int CPwrSweep::Ask(const std::string& text, const char* title, MessageButtons buttons,
                   MessageKind kind) {
    if (m_context.m_values.m_bUnattended) {
        // Nobody is there to read a box: the text goes to standard error as one line, and a
        // question takes the answer that risks nothing.
        std::fprintf(stderr, "Vorlane: %s\n", text.c_str());
        std::fflush(stderr);
        return buttons == MessageButtons::OkCancel ? IDCANCEL : IDOK;
    }
    return m_controls.MessageBox(text, title, buttons, kind);
}

bool CPwrSweep::EndUnattendedRun() {
    if (!m_context.m_values.m_bUnattended) {
        return false;
    }
    // An unattended run cannot wait for somebody to press CONNECT: it ends here, and Cancel
    // tells Run Sweep that the document holds no sweep to save.
    Close(IDCANCEL);
    return true;
}

// --- Opening, the file list and the buttons -----------------------------------------------

bool CPwrSweep::OnInitDialog() {
    // Right edge 10 pixels left of the parent's right edge; vertically the parent's half height
    // less the dialog's half height.
    const ScreenRect parent = m_controls.GetParentRect();
    const ScreenRect self = m_controls.GetWindowRect();
    m_controls.MoveWindow(parent.right - 10 - self.Width(),
                          parent.Height() / 2 - self.Height() / 2);

    m_nRange = m_context.m_settings.GetProfileInt("Sweep", "Range", 1);
    m_nNotch = m_context.m_settings.GetProfileInt("Sweep", "Notch", 1);
    m_bTemps = m_context.m_settings.GetProfileInt("Sweep", "Temps", 0) != 0;
    m_strTechnician = m_context.m_settings.GetProfileString("Previous", "Technician", "");
    m_strModel = m_context.m_settings.GetProfileString("Previous", "Model", "");
    m_strSerial = m_context.m_settings.GetProfileString("Previous", "Serial", "");
    m_strNotes = m_context.m_settings.GetProfileString("Previous", "Notes", "");
    m_bDebugPath = m_context.m_settings.GetProfileInt("Debug", "Path", 0) != 0;

    m_strStatus = "Checking connection...";

    ShowStartState();
    ShowChoiceState();

    ShowValues();
    FillSetupList();
    if (m_context.m_values.m_bUnattended && !HasDefinition()) {
        // Nothing is sent to the instrument for a run that has no definition to sweep.
        EndUnattendedRun();
        return true;
    }
    if (m_context.m_values.m_bUnattended && !PlanWithinInputLimit(*m_pSetup)) {
        // Nor for one whose levels lie above the station's input limit. (A per-hertz plan
        // sends its stored dBm whatever range it runs in; START checks again all the same.)
        EndUnattendedRun();
        return true;
    }
    StartSequencer();
    return true;
}

void CPwrSweep::FillSetupList() {
    ProgramValues& program = m_context.m_values;
    m_controls.ResetList();
    if (m_bDebugPath) {
        Ask(program.m_strPlansDir, "Debug - search directory", MessageButtons::Ok,
            MessageKind::Note);
    }
    std::vector<std::string> entries;
    for (const std::string& file : FindSetupFiles(program.m_strPlansDir)) {
        entries.push_back(SetupListEntry(file));
        m_controls.AddListEntry(entries.back());
    }
    // The combo box's own search: the first entry that begins with the name, without regard to
    // case. The current name itself is what gets loaded, whichever entry that selects.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        if (entry.size() >= program.m_strListName.size() &&
            EqualsNoCase(std::string_view(entry).substr(0, program.m_strListName.size()),
                         program.m_strListName)) {
            m_controls.SelectListEntry(static_cast<int>(i));
            break;
        }
    }
    LoadSetup();
}

void CPwrSweep::OnSelchangeSetupList() {
    const int index = m_controls.GetListSelection();
    if (index < 0) {
        return;
    }
    m_context.m_values.m_strListName = m_controls.GetListEntry(index);
    m_context.m_settings.WriteProfileString("Paths", "List", m_context.m_values.m_strListName);
    LoadSetup();
}

void CPwrSweep::LoadSetup() {
    m_bResumable = false; // another definition's steps are not those of the stopped sweep
    m_pSetup = std::make_unique<CNprSetup>(m_context.m_settings, m_context.OptionsSettings());
    const ProgramValues& program = m_context.m_values;
    bool recognised = false;
    if (!LoadSetupFile(program.m_strPlansDir + program.m_strListName + ".swp", *m_pSetup,
                       &recognised) ||
        !recognised || !m_pSetup->IsSweepable()) {
        // A file that cannot be read, that is not a sweep definition, that is empty or whose
        // segment table is not whole is no definition at all. It must not run as the defaults
        // of a new definition or as leftover rows (up to +10 dBm into the device under test
        // from a file nobody wrote).
        m_pSetup->m_nSegments = 0;
    }
    ShowStartState();
    if (!HasDefinition()) {
        Error("Error reading selected setup file.");
        return;
    }
    SelectRangeButton();
    SelectNotchButton();
}

bool CPwrSweep::HasDefinition() const {
    return m_pSetup && m_pSetup->m_nSegments > 0;
}

void CPwrSweep::ShowStartState() {
    // CONNECT only checks the connection, which needs no definition.
    m_controls.Enable(IDC_START, StartWanted() && (HasDefinition() || m_phase == NeedConnect));
}

void CPwrSweep::SetPhase(Phase phase) {
    m_phase = phase;
    if (m_nResult == 0) {
        ShowStartState();
        ShowChoiceState();
    }
}

void CPwrSweep::ShowChoiceState() {
    // What START took into the document and sent to the instrument cannot change under a
    // running sweep: an edit would be overwritten at the next step, another range or notch
    // would not be the one measured, and another definition would replace the segments
    // being stepped through.
    const bool fixed = SweepUnderWay();
    for (int i = 0; i < 4; ++i) {
        m_controls.Enable(kRangeButtons[i], !fixed && m_bRangeUsable[i]);
        m_controls.Enable(kNotchButtons[i], !fixed && m_bNotchUsable[i]);
    }
    for (int id : {IDC_TECHNICIAN, IDC_MODEL, IDC_SERIAL, IDC_NOTES, IDC_SETUP_LIST, IDC_REFRESH}) {
        m_controls.Enable(id, !fixed);
    }
}

bool CPwrSweep::SweepUnderWay() const {
    return IsRunning() || m_phase == Ending || m_phase == EndingCancelled;
}

bool CPwrSweep::IsRunning() const {
    switch (m_phase) {
    case SettingRangeNotch:
    case Sweeping:
    case ReadingTemps:
    case Cancelling:
        return true;
    default:
        return false;
    }
}

bool CPwrSweep::IsCancelling() const {
    return m_phase == Cancelling || m_phase == EndingCancelled;
}

bool CPwrSweep::HasCommandOut() const {
    switch (m_phase) {
    case Identifying:
    case SettingRangeNotch:
    case Sweeping:
    case Cancelling:
        return true;
    default:
        return false;
    }
}

bool CPwrSweep::StartWanted() const {
    if (m_phase == NeedConnect) {
        return true;
    }
    // Idle is not enough: after the identity showed another device START stays disabled.
    const CInstrument* instrument = Instrument();
    return m_phase == Ready && instrument && instrument->m_strModel.compare(0, 4, "KVAX") == 0;
}

void CPwrSweep::SelectButton(const int (&buttons)[4], int& choice, int unattended,
                             const std::string& definitionText,
                             std::string (CInstrument::*label)(int) const) {
    const int remembered = choice;
    for (int id : buttons) {
        m_controls.SetCheck(id, false);
    }
    const CInstrument* instrument = Instrument();
    if (unattended > 0) {
        choice = unattended;
    } else if (m_pSetup) {
        const std::string wanted = Trimmed(definitionText);
        choice = remembered;
        for (int i = 1; i <= 4; ++i) {
            if (wanted == Trimmed(instrument ? (instrument->*label)(i) : std::string())) {
                choice = i;
                break;
            }
        }
    }
    if (choice >= 1 && choice <= 4) {
        m_controls.SetCheck(buttons[choice - 1], true);
    }
}

void CPwrSweep::SelectRangeButton() {
    SelectButton(kRangeButtons, m_nRange, m_context.m_values.m_nUnattendedRange,
                 m_pSetup ? m_pSetup->GetFreqRange() : std::string(), &CInstrument::RangeLabel);
}

void CPwrSweep::SelectNotchButton() {
    SelectButton(kNotchButtons, m_nNotch, m_context.m_values.m_nUnattendedNotch,
                 m_pSetup ? m_pSetup->GetNotchFreq() : std::string(), &CInstrument::NotchLabel);
}

void CPwrSweep::OnButtonOfGroup(const int (&buttons)[4], int id, int& choice) {
    const int number = ButtonNumber(buttons, id);
    if (number == 0) {
        return;
    }
    for (int other : buttons) {
        if (other != id) {
            m_controls.SetCheck(other, false);
        }
    }
    choice = number;
}

void CPwrSweep::OnRangeButton(int id) {
    OnButtonOfGroup(kRangeButtons, id, m_nRange);
}

void CPwrSweep::OnNotchButton(int id) {
    OnButtonOfGroup(kNotchButtons, id, m_nNotch);
}

void CPwrSweep::PrepareRangeNotchButtons() {
    const CInstrument* instrument = Instrument();
    if (!instrument) {
        return;
    }
    std::string rangeTexts[4];
    std::string notchTexts[4];
    for (int i = 0; i < 4; ++i) {
        rangeTexts[i] = Trimmed(instrument->RangeLabel(i + 1));
        notchTexts[i] = instrument->NotchLabel(i + 1);
        m_controls.SetText(kRangeButtons[i], rangeTexts[i]);
        m_controls.SetText(kNotchButtons[i], notchTexts[i]);
    }
    for (int i = 0; i < 4; ++i) {
        m_bRangeUsable[i] = !rangeTexts[i].empty();
        // Notch 1 always stays usable; the others only as far as the instrument has notches.
        m_bNotchUsable[i] = i == 0 || instrument->m_nNotchCount > i;
    }
    ShowChoiceState();
    if (m_nRange > 4 || m_nRange < 1) {
        m_nRange = 1;
    }
    if (m_nNotch > instrument->m_nNotchCount || m_nNotch < 1) {
        m_nNotch = 1;
    }
    // The sweep definition and the editor take their defaults from these.
    for (int i = 0; i < 4; ++i) {
        m_context.m_settings.WriteProfileString("Options", Format("Range%d", i + 1), rangeTexts[i]);
    }
    for (int i = 0; i < 4; ++i) {
        m_context.m_settings.WriteProfileString("Options", Format("Notch%d", i + 1), notchTexts[i]);
    }
    SelectRangeButton();
    SelectNotchButton();
}

void CPwrSweep::OnRefresh() {
    FillSetupList();
}

void CPwrSweep::OnEdit() {
    ProgramValues& program = m_context.m_values;
    const int index = m_controls.GetListSelection();
    if (index >= 0) {
        program.m_strListName = m_controls.GetListEntry(index);
    }
    const std::string path = program.m_strPlansDir + program.m_strListName + ".swp";
    const std::string editor = program.m_strInstallDir + "Brondel";
    // The editor's window goes to the right of this one, 20 pixels lower.
    const ScreenRect self = m_controls.GetWindowRect();
    const WindowPosition position{self.left + self.Width(), self.top + 20};
    if (!m_context.m_launcher.Start(editor, {editor, path}, position)) {
        Error("Error creating subprocess.");
    }
}
