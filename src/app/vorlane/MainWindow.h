#pragma once
// The main window (CMainFrame's host): an MDI frame with the menu bar, the toolbar and the
// status bar. Menu 128 shows while no results window is open, menu 129 while one is active.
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

class CVorlaneApp;
class CVorlaneDoc;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class ReportWidget;
class ResultsWindow;

class MainWindow : public QMainWindow, public CommandTarget {
    Q_OBJECT

public:
    explicit MainWindow(CVorlaneApp& app);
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
    // Whether someone on the route handles the command.
    bool IsCommandEnabled(int id) const;
    // The action of a command number (menus, toolbar and accelerators share it).
    QAction* Action(int id) const;
    // 128 or 129: the menu bar shown.
    int CurrentMenu() const { return m_nMenu; }
    // The text of the status bar's message pane.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    QToolBar* ToolBar() const { return m_toolBar; }

    // The menu state follows the active window and the documents: enable and check every
    // action, rebuild the recent-file items, switch menu 128/129.
    void UpdateCommandUi();

    bool OnCmdMsg(int id, bool execute) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* MakeAction(int id, const QString& text, const QKeySequence& key = {});
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void SwitchMenu(int menu);
    bool Route(int id, bool execute) const;
    void OnSweepSetup();
    void OnWindowNew();

    CVorlaneApp& m_app;
    QMdiArea* m_mdi = nullptr;
    std::map<int, QAction*> m_actions;
    QList<QMenu*> m_menus128;
    QList<QMenu*> m_menus129;
    QMenu* m_fileMenu128 = nullptr;
    QMenu* m_fileMenu129 = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_verdictPane = nullptr;    // the active document's verdict, in colour
    QLabel* m_instrumentPane = nullptr; // the port and the instrument identified on it
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowEntries; // the Window menu's list of the open windows
    void UpdateStatusPanes();
    void ListWindows();
    int m_nMenu = 0;
    bool m_bRouting = false;
    // The results window that commands go to: the last one activated. QMdiArea forgets its
    // current window while a modal dialog has the focus; the route must not.
    // Held as the sub-window: a QPointer of the derived type would cast an object that is
    // already half destroyed when the framework reports the activation change of a closing one.
    QPointer<QMdiSubWindow> m_pActive;
};
