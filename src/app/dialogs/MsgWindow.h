#pragma once
// CMsgWindow: the note window "Note" (dialog 135) that the connect dialog shows while it waits
// for the instrument. It is modeless: it never holds up the program's event loop, so the link
// and the serial driver run on while it is shown.

#include <memory>
#include <string>

// The window behind the note: one centred static text (1008), shown and hidden by its owner.
class MsgWindowControls {
public:
    virtual ~MsgWindowControls() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
    virtual void ShowWindow(bool show) = 0;
    virtual bool IsWindowVisible() const = 0;
    // Centres the note over the window that owns it.
    virtual void CenterWindow() = 0;
};

class CMsgWindow {
public:
    static constexpr int IDD = 135;
    static constexpr int IDC_TEXT = 1008;

    // The note's window is created here with `text` in it; it starts hidden.
    CMsgWindow(std::unique_ptr<MsgWindowControls> window, const std::string& text);
    ~CMsgWindow();
    CMsgWindow(const CMsgWindow&) = delete;
    CMsgWindow& operator=(const CMsgWindow&) = delete;

    // Takes the control's text, replaces it and shows the new one at once.
    void SetText(const std::string& text);
    void ShowWindow(bool show) { m_pWindow->ShowWindow(show); }
    bool IsWindowVisible() const { return m_pWindow->IsWindowVisible(); }
    void CenterWindow() { m_pWindow->CenterWindow(); }
    MsgWindowControls& Window() const { return *m_pWindow; }

    std::string m_strText; // 1008

private:
    std::unique_ptr<MsgWindowControls> m_pWindow;
};
