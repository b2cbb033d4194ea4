#pragma once
// The "Connect to KVAX 7300" dialog (dialog 133) and its "Note" window (dialog 135) as Qt
// widgets. They only host CConnect and CMsgWindow: the buttons call the logic's handlers, and
// the logic reaches the controls through ConnectControls. The instrument's messages reach the
// logic's own window handle through the context's event loop.
//
// The program keeps one ConnectDialog for its whole run. Each Connect command makes the
// communication objects and then runs it with the window it is opened from:
//     CreateCommObjects(context, ...);
//     connectDialog.Run(view);
// A Qt window deletes its children, so the dialog never stays the child of a window that may
// close: after each run it goes back to its home window (the main window), which lives as long
// as the program.

#include "dialogs/Connect.h"

#include <QDialog>
#include <map>

class ProgramContext;
class QLabel;
class QPushButton;

class ConnectDialog : public QDialog, public ConnectControls {
    Q_OBJECT

public:
    // `context` must outlive the dialog; `home` is the window it belongs to between runs.
    ConnectDialog(ProgramContext& context, QWidget* home);
    ~ConnectDialog() override;

    CConnect& Connect() { return m_connect; }

    // Opens the dialog modally over `parent` (the home window when null) and returns IDOK or
    // IDCANCEL. Connecting starts at once.
    int Run(QWidget* parent);
    // The home window; called before the current home window closes.
    void SetHome(QWidget* home);

    // The control of a dialog id (1001, 1010 to 1014, IDOK, IDCANCEL), or nullptr.
    QWidget* Control(int id) const;
    // The note window, once the dialog has been opened.
    QDialog* NoteWindow() const { return m_pNote; }

    // --- ConnectControls ------------------------------------------------------------------
    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) const override;
    int MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                   MessageKind kind) override;
    void EndDialog(int result) override;
    std::unique_ptr<MsgWindowControls> CreateNoteWindow() override;

public slots:
    void accept() override;
    void reject() override;

private:
    CConnect m_connect;
    QWidget* m_pHome;
    QDialog* m_pNote = nullptr; // owned by this dialog; deleted with the CMsgWindow
    std::map<int, QWidget*> m_controls;
};
