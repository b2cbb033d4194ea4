#include "dialogs/Connect.h"

#include "comm/CommPort.h"
#include "comm/SerialLink.h"
#include "context/ProgramContext.h"
#include "platform/Text.h"

#include <cerrno>

CConnect::CConnect(ConnectControls& controls, ProgramContext& context)
    : m_controls(controls), m_context(context) {}

CConnect::~CConnect() {
    // The window goes first, so that nothing queued for it arrives at a half-destroyed dialog.
    m_pWindow.reset();
    m_pMsgWindow.reset();
}

WindowHandle CConnect::GetSafeHwnd() const {
    return m_pWindow ? m_pWindow->Handle() : kNoWindow;
}

CInstrument* CConnect::Instrument() const {
    return m_context.m_commObjects.m_pInstrument.get();
}

void CConnect::ShowValues() {
    m_controls.SetText(IDC_MODEL, m_strModel);
    m_controls.SetText(IDC_SERIAL, m_strSerial);
    m_controls.SetText(IDC_VERSION, m_strVersion);
    m_controls.SetText(IDC_PROGRAM, m_strProgram);
    m_controls.SetText(IDC_STATUS, m_strStatus);
    m_controls.SetText(IDC_PORT, m_strPort);
}

std::string CConnect::PortText() const {
    // The port the instrument answered on, by its number and the device the settings map it
    // to; after an automatic search, that the search found it there.
    const CommObjects& comm = m_context.m_commObjects;
    std::string text =
        Format("COM%d (%s)", comm.m_nPortUsed,
               CCommPort::DevicePath(m_context.m_settings, comm.m_nPortUsed).c_str());
    if (comm.m_nPort == 0) {
        text += ", found by the automatic search";
    }
    return text;
}

void CConnect::TakeValues() {
    // All five are statics: they hold what ShowValues put there.
    m_strModel = m_controls.GetText(IDC_MODEL);
    m_strSerial = m_controls.GetText(IDC_SERIAL);
    m_strVersion = m_controls.GetText(IDC_VERSION);
    m_strProgram = m_controls.GetText(IDC_PROGRAM);
    m_strStatus = m_controls.GetText(IDC_STATUS);
}

void CConnect::HideNote() {
    if (m_pMsgWindow) {
        m_pMsgWindow->ShowWindow(false);
    }
}

bool CConnect::OnInitDialog() {
    m_nResult = 0;
    m_strSearchProblem.clear();
    m_pWindow = std::make_unique<MessageWindow>(
        m_context.m_loop, [this](unsigned message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_COMM_EVENT) {
                OnCommEvent(wParam, lParam);
            } else if (message == WM_LINK_RESULT) {
                OnLinkResult(wParam, lParam);
            }
        });
    if (CInstrument* instrument = Instrument()) {
        instrument->SetOwner(GetSafeHwnd());
    }
    m_pMsgWindow.reset();
    m_pMsgWindow = std::make_unique<CMsgWindow>(m_controls.CreateNoteWindow(),
                                                "Accessing KVAX 7300, please wait...");
    m_pMsgWindow->CenterWindow();
    ShowValues();
    Identify();
    return true;
}

void CConnect::OnConnect() {
    // The port is opened afresh: one whose device went away (the instrument switched off with
    // its USB adapter, a simulator restarted on the same link, a port another program held)
    // stays dead for as long as it is open.
    CInstrument* instrument = Instrument();
    if (instrument && instrument->m_pLink) {
        CSerialLink& link = *instrument->m_pLink;
        link.Reopen(link.GetPort(), link.GetBaud(), link.GetTimeout(), link.GetRetryLimit());
    }
    Identify();
}

void CConnect::Identify() {
    TakeValues();
    m_strSerial.clear();
    m_strVersion.clear();
    m_strPort.clear();
    m_strStatus = "Connecting...";
    ShowValues();
    if (m_pMsgWindow) {
        m_pMsgWindow->SetText(Format("Reading port %d...", m_context.m_commObjects.m_nPortUsed));
        m_pMsgWindow->ShowWindow(true);
    }
    if (CInstrument* instrument = Instrument()) {
        instrument->Identify();
    }
}

long CConnect::OnCommEvent(WPARAM wParam, LPARAM /*lParam*/) {
    if (CSerialLink* link = m_context.m_commObjects.m_pLink.get()) {
        link->OnCommEvent(static_cast<unsigned>(wParam));
    }
    return 0;
}

long CConnect::OnLinkResult(WPARAM wParam, LPARAM /*lParam*/) {
    CInstrument* instrument = Instrument();
    if (!instrument) {
        return 0;
    }
    switch (instrument->ParseResult(static_cast<unsigned>(wParam))) {
    case RSP_IDENTIFIED:
        TakeValues();
        m_strModel = instrument->m_strModel;
        m_strSerial = instrument->m_strSerial;
        m_strVersion = instrument->m_strVersion;
        m_strProgram = instrument->m_strProgram;
        // Another device can answer the same protocol: it is named, not refused.
        m_strStatus =
            m_strModel.compare(0, 4, "KVAX") == 0 ? "Connection verified." : "INCORRECT DEVICE";
        m_strPort = PortText();
        ShowValues();
        HideNote();
        break;
    case RSP_BUSY:
        // The note stays up: the instrument is there, only in use elsewhere.
        m_controls.MessageBox("KVAX 7300 is allocated to another port.  Please try again later.",
                              "Note", MessageButtons::Ok, MessageKind::Note);
        break;
    case RSP_NAK:
        HideNote();
        m_controls.MessageBox("NAK received from KVAX 7300.", "Error", MessageButtons::Ok,
                              MessageKind::Error);
        break;
    case RSP_IN_PROGRESS:
        break;
    case RSP_NO_RESPONSE:
        HideNote();
        NextPort();
        break;
    case RSP_COMM_ERROR:
        HideNote();
        m_controls.MessageBox("Error from KVAX 7300 communication driver.", "Error",
                              MessageButtons::Ok, MessageKind::Error);
        break;
    default:
        HideNote();
        m_controls.MessageBox("Unexpected response from KVAX 7300.", "Error", MessageButtons::Ok,
                              MessageKind::Error);
        break;
    }
    return 0;
}

void CConnect::NextPort() {
    static const char* const kNoResponse =
        "No response from KVAX 7300. Make sure unit is powered on and connected, then press "
        "CONNECT to try again.";
    CommObjects& comm = m_context.m_commObjects;
    // A port that could not be opened never reached the instrument: say why instead.
    const CSerialLink* link = comm.m_pLink.get();
    const std::string failure = link ? link->PortOpenFailure() : std::string();
    if (comm.m_nPort != 0) {
        m_controls.MessageBox(failure.empty() ? kNoResponse : failure, "Error", MessageButtons::Ok,
                              MessageKind::Error);
        return;
    }
    // The search passes over ports that do not exist; one that exists but was refused (no
    // permission, held by another program) may be the instrument's, and is named at the end.
    const int openError = link ? link->PortOpenError() : 0;
    if (m_strSearchProblem.empty() && !failure.empty() && openError != ENOENT &&
        openError != ENODEV && openError != ENXIO) {
        m_strSearchProblem = failure;
    }
    const int next = comm.m_nPortUsed + 1;
    if (next > kLastPort) {
        const std::string text =
            m_strSearchProblem.empty() ? kNoResponse : kNoResponse + ("\n\n" + m_strSearchProblem);
        m_strSearchProblem.clear();
        m_controls.MessageBox(text, "Error", MessageButtons::Ok, MessageKind::Error);
        return;
    }
    // Stored before the port is opened, so that CreateCommObjects opens it and the next search
    // starts here if the program ends meanwhile.
    comm.m_nPortUsed = next;
    m_context.m_settings.WriteProfileInt("Communication", "PortUsed", next);
    CreateCommObjects(m_context, GetSafeHwnd());
    Identify();
}

void CConnect::Close(int result) {
    HideNote();
    m_nResult = result;
    // Answers still on their way are dropped with the window; the link keeps its owner handle,
    // which no longer exists, until another window takes it over.
    m_pWindow.reset();
    m_controls.EndDialog(result);
}

void CConnect::OnOK() {
    TakeValues();
    Close(IDOK);
}

void CConnect::OnCancel() {
    Close(IDCANCEL);
}
