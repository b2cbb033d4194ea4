#pragma once
// Connect and Setup Com Port, as the main window and the report view run them. While a results
// window is active its view's handlers run; otherwise the main window's.
//
// The view's Connect runs the application's one connect dialog, made on first use and kept for
// the whole run (it remembers the last identity shown); the main window's Connect makes a
// dialog of its own each time. Both make the communication objects first: the view's always
// anew, the main window's only when there is no instrument object.

#include "dialogs/ConnectDialog.h"
#include "platform/Messages.h"

#include <QPointer>
#include <functional>
class ProgramContext;
class QWidget;

class CommCommands {
public:
    // `mainWindow` gives the program's main window, which lives as long as the program (it may
    // be made after this object); the kept connect dialog belongs to it between runs.
    // `context` must outlive this object.
    CommCommands(ProgramContext& context, std::function<QWidget*()> mainWindow);
    ~CommCommands();
    CommCommands(const CommCommands&) = delete;
    CommCommands& operator=(const CommCommands&) = delete;

    // The view's handlers: `view` is its widget, `viewWindow` its message window.
    void OnViewConnect(QWidget* view, WindowHandle viewWindow);
    void OnViewSetupComPort(QWidget* view, WindowHandle viewWindow);
    // The main window's handlers.
    void OnMainConnect(WindowHandle mainWindow);
    void OnMainSetupComPort(WindowHandle mainWindow);

    // The kept dialog, once a view's Connect has made it.
    ConnectDialog* KeptConnectDialog() const { return m_pConnect.data(); }

private:
    ProgramContext& m_context;
    std::function<QWidget*()> m_fnMainWindow;
    // A child of the main window, which deletes it when it goes first; otherwise this object
    // does.
    QPointer<ConnectDialog> m_pConnect;
};
