#pragma once
// The commands whose dialogs are built apart from the windows: Connect and Setup Com Port (of
// the view and of the main window), Header Info, Graph Setup, Add Line and Copy of the view.
// Each command is handled - and its menu item enabled - only once its hook is set; until then
// the route finds no handler and shows it disabled. InstallDialogHooks (InstallDialogHooks.h)
// is where the dialogs are wired in.

#include <functional>

class MainWindow;
class ReportWidget;

struct DialogHooks {
    // The view's commands (a results window is active).
    std::function<void(ReportWidget&)> m_fnViewConnect;      // 32772
    std::function<void(ReportWidget&)> m_fnViewSetupComPort; // 32773
    std::function<void(ReportWidget&)> m_fnAddLine;          // 32778
    std::function<void(ReportWidget&)> m_fnCopyPage;         // 32779, Ctrl+C
    std::function<void(ReportWidget&)> m_fnHeaderInfo;       // 32780
    std::function<void(ReportWidget&)> m_fnGraphSetup;       // 32781 and the right mouse button
    // The main window's commands (no results window).
    std::function<void(MainWindow&)> m_fnMainConnect;      // 32772
    std::function<void(MainWindow&)> m_fnMainSetupComPort; // 32773
};
