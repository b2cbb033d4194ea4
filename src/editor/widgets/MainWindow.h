#pragma once
// Brondel's main window: the multiple-document area with one ChildWindow per definition, the
// menus 128 (no definition open) and 129 (one open), the toolbar, the status bar, dropped
// files and the recent files. Commands of the File menu that concern a definition go to the
// active child's form; the others to CBrondelApp.

#include "editor/BrondelApp.h"
#include "editor/EditorUi.h"

#include <QMainWindow>
#include <map>

class ChildWindow;
class QAction;
class QLabel;
class QMdiArea;
class QToolBar;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `app` and `ui` must outlive the window.
    MainWindow(CBrondelApp& app, EditorUi& ui, QWidget* parent = nullptr);
    ~MainWindow() override;

    // New: a new definition in a new child window.
    ChildWindow* NewDocument();
    // Opens a file in a new child window, or activates the window that already shows it;
    // nullptr when it cannot be read.
    ChildWindow* OpenFile(const std::string& path);
    // The start-up command; false when it failed.
    bool ProcessShellCommand(const ShellCommand& command);

    ChildWindow* ActiveChild() const;
    QList<ChildWindow*> Children() const;
    QMdiArea* Area() const { return m_pArea; }
    // The action of a command id (for the menus, the toolbar and the tests).
    QAction* Action(int id) const;
    // The id of the menu shown now: 128 or 129.
    int MenuId() const { return m_nMenuId; }
    QToolBar* ToolBar() const { return m_pToolBar; }

    static QIcon ProgramIcon();

    // Places the window with its top left corner at (x, y) as far as the screen allows: the
    // test application asks for a place beside its own window (x its right edge), and the
    // whole window stays on the screen that shows that window - moved left or up, and made
    // smaller when the screen is smaller than the window. Done again once the window is shown
    // and its frame is known.
    void PlaceAt(int x, int y);

    // `wanted` moved (and made smaller where it must) to lie wholly inside `available`.
    static QRect FitRect(const QRect& wanted, const QRect& available);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void RebuildMenus();
    void UpdateCommands();
    void UpdateTitle();
    void OnCommand(int id);
    void OnFileOpen();
    ChildWindow* AddChild(std::unique_ptr<SweepDocument> document);
    void ApplyPlacement();

    CBrondelApp& m_app;
    EditorUi& m_ui;
    QMdiArea* m_pArea;
    QToolBar* m_pToolBar = nullptr;
    std::map<int, QAction*> m_actions;
    QList<QAction*> m_recentActions;
    int m_nMenuId = 0;
    bool m_bPlaced = false; // PlaceAt was asked for
    bool m_bShown = false;
    QPoint m_wantedPos;
};
