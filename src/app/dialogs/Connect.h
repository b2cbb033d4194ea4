#pragma once
// CConnect: the "Connect to KVAX 7300" dialog (dialog 133) - its logic, without a widget.
//
// It identifies the instrument ("X" and the identity block) and shows its model, serial
// number, version and program. While it waits, the note window says so. When the port is set
// to automatic (Port 0) and nothing answers, it tries the next port, up to port 19, storing
// each port it tries as "PortUsed" so that the next search starts where the instrument last
// answered.
//
// The object lives for the whole run of the program and is opened again for every Connect
// command; its window handle (for WM_COMM_EVENT and WM_LINK_RESULT) exists from each opening
// to the closing, so an answer that arrives after the dialog closed is dropped.

#include "dialogs/DialogControls.h"
#include "dialogs/MsgWindow.h"
#include "platform/Messages.h"

#include <memory>
#include <string>

class CInstrument;
class ProgramContext;

// The connect dialog's window: its controls, and the note window it owns.
class ConnectControls : public DialogControls {
public:
    // Makes the modeless note window, owned by the dialog's window, hidden.
    virtual std::unique_ptr<MsgWindowControls> CreateNoteWindow() = 0;
};

class CConnect {
public:
    static constexpr int IDD = 133;
    static constexpr int IDC_MODEL = 1014;   // static
    static constexpr int IDC_SERIAL = 1010;  // static
    static constexpr int IDC_VERSION = 1011; // static
    static constexpr int IDC_PROGRAM = 1013; // static
    static constexpr int IDC_STATUS = 1001;  // static: connection status
    static constexpr int IDC_CONNECT = 1012; // push button "CONNECT"
    static constexpr int IDC_PORT = 1015;    // static: the port the instrument answered on
    // The automatic search goes up to this port.
    static constexpr int kLastPort = 19;

    CConnect(ConnectControls& controls, ProgramContext& context);
    ~CConnect();
    CConnect(const CConnect&) = delete;
    CConnect& operator=(const CConnect&) = delete;

    // The window that receives the link's messages while the dialog is open, else kNoWindow.
    WindowHandle GetSafeHwnd() const;
    // IDOK or IDCANCEL once the dialog has been closed, 0 while it is open.
    int GetResult() const { return m_nResult; }
    bool IsOpen() const { return m_pWindow != nullptr; }

    // --- Handlers ------------------------------------------------------------------------
    bool OnInitDialog();
    void OnConnect(); // 1012: the port opened afresh, then the identity asked for
    void OnOK();      // "Done"
    void OnCancel();
    long OnCommEvent(WPARAM wParam, LPARAM lParam);
    long OnLinkResult(WPARAM wParam, LPARAM lParam);

    // --- Members -------------------------------------------------------------------------
    std::string m_strModel;   // 1014
    std::string m_strSerial;  // 1010
    std::string m_strVersion; // 1011
    std::string m_strProgram; // 1013
    std::string m_strStatus;  // 1001
    std::string m_strPort;    // 1015
    std::unique_ptr<CMsgWindow> m_pMsgWindow;

private:
    // Asks the port as it is open now for the instrument's identity, the note window up.
    void Identify();
    void NextPort();
    std::string PortText() const;
    void ShowValues();
    void TakeValues();
    void HideNote();
    void Close(int result);
    CInstrument* Instrument() const;

    ConnectControls& m_controls;
    ProgramContext& m_context;
    int m_nResult = 0;
    std::unique_ptr<MessageWindow> m_pWindow;
    // The first port of an automatic search that exists but could not be opened, in words.
    std::string m_strSearchProblem;
};
