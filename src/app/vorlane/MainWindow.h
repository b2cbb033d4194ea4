#pragma once
// The main window (CMainFrame's host): an MDI frame with the menu bar, the toolbar and the
// status bar. Menu 128 shows while no results window is open, menu 129 while one is active.
// The menus, keys and toolbar are built from the tables of VorlaneMenus.h.
// Every menu item, accelerator and toolbar button sends its command number along the route
// view, document, child window, main window, application; an item that nobody handles is
// disabled. The main window's own commands: Connect and Setup Com Port (when no results
// window takes them), Sweep Setup, the toolbar and status bar switches and the window
// arrangement.

#include "vorlane/CommandIds.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

class CVorlaneDoc;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class ReportWidget;
class ResultsWindow;
class VorlaneHost;

class ResultsHistoryDialog;

class MainWindow : public QMainWindow, public CommandTarget {
    Q_OBJECT

public:
    explicit MainWindow(VorlaneHost& host);
    ~MainWindow() override;

    // A results window for a document, maximized inside the main window and active.
    ResultsWindow* AddResultsWindow(std::shared_ptr<CVorlaneDoc> document,
                                    const std::string& title);
    // The results window that commands go to, or nullptr.
    ResultsWindow* ActiveResultsWindow() const;
    ReportWidget* ActiveReport() const;
    QList<ResultsWindow*> ResultsWindows() const;
    QMdiArea* MdiArea() const { return m_mdi; }

    // Runs a command along the route; false when nobody handles it.
    bool SendCommand(int id);
    // Runs it later, after the current command has returned (the posted commands of the
    // unattended chain).
    void PostCommand(int id);
    // Whether someone on the route handles the command (asked, not run: the route's steps
    // answer for their state as it is).
    bool IsCommandEnabled(int id);
    // The action of a command number (menus, toolbar and accelerators share it).
    QAction* Action(int id) const;
    // 128 or 129: the menu bar shown.
    int CurrentMenu() const { return m_nMenu; }
    // The text of the status bar's message pane.
    void SetStatusText(const QString& text);
    // This station's tests of the day; empty hides the pane.
    void SetStationDay(const QString& text);
    QString StatusText() const;
    QToolBar* ToolBar() const { return m_toolBar; }

    // The menu state follows the active window and the documents: enable and check every
    // action, rebuild the recent-file items, switch menu 128/129, and the status bar's panes.
    // Run at once where the window itself changes (activation, a window added, a command
    // run, a menu opened).
    void UpdateCommandUi();
    // The same once the current event is done, at most once however often it is asked for:
    // for changes told from inside the logic (a document's modified flag and contents, a sweep
    // starting or ending, the instrument's connection), which come many times in one event.
    void PostCommandUi();

    bool OnCmdMsg(int id, bool execute) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void SwitchMenu(int menu);
    bool Route(int id, bool execute);
    void OnSweepSetup();
    void OnWindowNew();
    void ShowResultsHistory();

    VorlaneHost& m_host;
    QMdiArea* m_mdi = nullptr;
    std::map<int, QAction*> m_actions;
    QList<QMenu*> m_menus128;
    QList<QMenu*> m_menus129;
    QList<QAction*> m_recentPlaceholders; // the grayed "Recent File" of both File menus
    QToolBar* m_toolBar = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_stationPane = nullptr;    // this station's tests of the day and their yield
    QLabel* m_verdictPane = nullptr;    // the active document's verdict, in colour
    QLabel* m_instrumentPane = nullptr; // the port and the instrument identified on it
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowEntries; // the Window menu's list of the open windows
    void UpdateStatusPanes();
    void ListWindows();
    int m_nMenu = 0;
    bool m_bRouting = false;
    bool m_bUpdatePosted = false;
    // The results window that commands go to: the last one activated. QMdiArea forgets its
    // current window while a modal dialog has the focus; the route must not.
    // Held as the sub-window: a QPointer of the derived type would cast an object that is
    // already half destroyed when the framework reports the activation change of a closing one.
    QPointer<QMdiSubWindow> m_pActive;
    QPointer<ResultsHistoryDialog> m_history; // made on first use, kept while hidden
};
