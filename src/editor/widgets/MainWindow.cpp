/*
 * Ties the editor's commands, menus and child windows together. One QAction per command id is kept
 * in m_actions and shared by the menus and the toolbar; a trigger goes through OnCommand to the
 * active child's view or to the window itself. A new child enters through AddChild, whose signal
 * connections rebuild the menus and the title whenever a child is renamed or destroyed.
 * CreateActions has to run before the toolbar and the menus are filled, because both look their
 * actions up in m_actions. Placement is separate: a wanted position is stored, applied, and
 * applied again after showing, when the frame is known.
 */
#include "MainWindow.h"

#include "AboutDialog.h"
#include "ChildWindow.h"
#include "DefinitionForm.h"
#include "editor/MainFrame.h"
#include "platform/qt/CommandAction.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

QIcon MainWindow::ProgramIcon() {
    // A staircase of power steps.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 90, 160));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(1, 1, 30, 30, 5, 5);
    painter.setPen(QPen(Qt::white, 3));
    // y grows downwards, so the line climbs from (6, 26) to (27, 8) in three rises of 6 pixels and
    // three runs of 7. The count given to drawPolyline must match the points here.
    const QPoint steps[] = {{6, 26}, {6, 20}, {13, 20}, {13, 14}, {20, 14}, {20, 8}, {27, 8}};
    painter.drawPolyline(steps, 7);
    return QIcon(pixmap);
}

MainWindow::MainWindow(CBrondelApp& app, EditorUi& ui, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_ui(ui), m_pArea(new QMdiArea(this)) {
    setObjectName("mainWindow");
    setWindowIcon(ProgramIcon());
    setCentralWidget(m_pArea);
    m_pArea->setBackground(palette().brush(QPalette::Dark));
    // On a small screen with large fonts the form is larger than the area: it scrolls there,
    // so that its buttons and summary stay within reach.
    m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    // Must come before the toolbar and RebuildMenus: indexing m_actions with an id that is not
    // there would insert a null action, which UpdateCommands would then dereference.
    CreateActions();

    m_pToolBar = addToolBar("Toolbar");
    m_pToolBar->setObjectName("toolbar");
    for (int id : CMainFrame::ToolbarButtons()) {
        if (id == 0) {
            m_pToolBar->addSeparator();
        } else {
            m_pToolBar->addAction(m_actions[id]);
        }
    }
    // Keeps the check mark in step when the toolbar is hidden by other means than its command.
    // setChecked emits toggled but not triggered, so OnCommand is not entered again.
    connect(m_pToolBar, &QToolBar::visibilityChanged, m_actions[ID_VIEW_TOOLBAR],
            &QAction::setChecked);

    QStatusBar* status = statusBar();
    for (const std::string& indicator : CMainFrame::Indicators()) {
        // The lock keys' states are not available portably: the panes show their names
        // greyed, as for a key that is off.
        auto* pane = new QLabel(ToQt(indicator), status);
        pane->setEnabled(false);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        status->addPermanentWidget(pane);
    }
    status->showMessage("Ready");
    // An empty text means that a status tip or timed message has gone. Showing "Ready" raises this
    // signal once more, but with a text, so it stops there.
    connect(status, &QStatusBar::messageChanged, this, [status](const QString& message) {
        if (message.isEmpty()) {
            status->showMessage("Ready");
        }
    });

    connect(m_pArea, &QMdiArea::subWindowActivated, this, [this] {
        RebuildMenus();
        UpdateTitle();
    });
    // The standard keys of a window with child windows: Ctrl+F6 and Ctrl+Shift+F6 move
    // through them, Ctrl+F4 closes the active one (which asks about unsaved input first). A
    // child window without the focus never sees its own Ctrl+F4, so the main window holds it.
    const auto windowKey = [this](const char* name, const QKeySequence& key, auto slot) {
        auto* action = new QAction(QString::fromLatin1(name), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, m_pArea, slot);
        addAction(action);
    };
    windowKey("nextWindow", QKeySequence(Qt::CTRL | Qt::Key_F6), &QMdiArea::activateNextSubWindow);
    windowKey("previousWindow", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
              &QMdiArea::activatePreviousSubWindow);
    // Built by hand because windowKey does not hand back its action, and this one is needed again
    // below.
    auto* closeKey = new QAction(QStringLiteral("closeWindow"), this);
    closeKey->setObjectName(QStringLiteral("closeWindow"));
    closeKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    closeKey->setShortcutContext(Qt::WindowShortcut);
    connect(closeKey, &QAction::triggered, m_pArea, &QMdiArea::closeActiveSubWindow);
    addAction(closeKey);
    HoldCloseKeyOutsideChildWindows(closeKey);

    RebuildMenus();
    UpdateTitle();
    resize(820, 680);
}

// QWidget's destructor deletes the children after m_actions and m_recentActions are gone. Without
// the disconnects, a child's destroyed signal would then run RebuildMenus on those dead members.
MainWindow::~MainWindow() {
    // The child windows go after this object's own members: nothing of theirs may call back.
    m_pArea->disconnect(this);
    // Closed children waiting for their deletion included.
    for (ChildWindow* child : m_pArea->findChildren<ChildWindow*>()) {
        child->disconnect(this);
    }
}

// Fills m_actions with one action per id. Since the menus and the toolbar show the same object,
// enabling or checking it once changes it in both places.
void MainWindow::CreateActions() {
    const int ids[] = {
        ID_FILE_NEW,       ID_FILE_OPEN,        ID_FILE_CLOSE,         ID_FILE_SAVE,
        ID_FILE_SAVE_AS,   ID_FILE_PRINT,       ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP,
        ID_APP_EXIT,       ID_EDIT_UNDO,        ID_EDIT_CUT,           ID_EDIT_COPY,
        ID_EDIT_PASTE,     ID_VIEW_TOOLBAR,     ID_VIEW_STATUS_BAR,    ID_WINDOW_NEW,
        ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE,     ID_APP_ABOUT};
    for (int id : ids) {
        QAction* action = MakeCommandAction(CMainFrame::Command(id), this);
        // The id is captured by value: the loop variable is gone by the time the action fires.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = action;
    }
    QStyle* s = style();
    m_actions[ID_FILE_NEW]->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    m_actions[ID_FILE_OPEN]->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    m_actions[ID_FILE_SAVE]->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    m_actions[ID_EDIT_CUT]->setIcon(QIcon::fromTheme("edit-cut"));
    m_actions[ID_EDIT_COPY]->setIcon(QIcon::fromTheme("edit-copy"));
    m_actions[ID_EDIT_PASTE]->setIcon(QIcon::fromTheme("edit-paste"));
    m_actions[ID_FILE_PRINT]->setIcon(QIcon::fromTheme("document-print"));
    m_actions[ID_APP_ABOUT]->setIcon(s->standardIcon(QStyle::SP_MessageBoxQuestion));
    // Both bars start out visible, so both start checked. setChecked does not emit triggered,
    // which matters because OnCommand would use m_pToolBar while it is still null.
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        m_actions[id]->setCheckable(true);
        m_actions[id]->setChecked(true);
    }
}

// Uses find instead of indexing, so that asking for an unknown id gives nullptr and leaves no null
// entry in the map.
QAction* MainWindow::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Gives nullptr when no child window is active, which can be the case even while some are open.
ChildWindow* MainWindow::ActiveChild() const {
    return qobject_cast<ChildWindow*>(m_pArea->activeSubWindow());
}

QList<ChildWindow*> MainWindow::Children() const {
    QList<ChildWindow*> children;
    for (QMdiSubWindow* w : m_pArea->subWindowList()) {
        if (auto* child = qobject_cast<ChildWindow*>(w)) {
            children << child;
        }
    }
    return children;
}

// Builds the whole menu bar afresh for the present set of child windows. Anything that changes
// their number, titles, modified marks or the active one has to end up here, or the Window menu
// goes stale.
void MainWindow::RebuildMenus() {
    const bool open = !Children().isEmpty();
    m_nMenuId = CMainFrame::MenuResource(open);
    menuBar()->clear();
    // m_recentActions holds what is made anew on each build: the recent files, their placeholder
    // and the window entries. The actions in m_actions are not deleted; they are added to the new
    // menus again.
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    for (const MenuDefinition& definition : CMainFrame::Menus(open)) {
        QMenu* menu = menuBar()->addMenu(ToQt(definition.title));
        for (const MenuItem& item : definition.items) {
            const int id = item.id;
            if (id == 0) {
                menu->addSeparator();
            } else if (id == ID_FILE_MRU_FILE1) {
                const auto& entries = m_app.Recent().Files();
                if (entries.empty()) {
                    auto* none = menu->addAction("Recent File");
                    none->setEnabled(false);
                    m_recentActions << none;
                }
                for (size_t i = 0; i < entries.size(); ++i) {
                    // A copy, because the action outlives this loop and opening a file may change
                    // the list that `entries` refers to.
                    const std::string path = entries[i];
                    // The first file reads "&1 path", so its digit is the menu key. The number is
                    // filled in before the path, so a "%1" inside a path is not taken for a place
                    // marker.
                    auto* action =
                        menu->addAction(QString("&%1 %2").arg(i + 1).arg(PathToQt(path)));
                    action->setStatusTip(ToQt(CMainFrame::Command(ID_FILE_MRU_FILE1).prompt));
                    connect(action, &QAction::triggered, this, [this, path] { OpenFile(path); });
                    m_recentActions << action;
                }
            } else {
                menu->addAction(m_actions[id]);
            }
        }
        // Found by its exact title, ampersand included: a menu titled otherwise gets no window
        // list.
        if (definition.title == "&Window") {
            // The open windows, the active one checked.
            const QList<ChildWindow*> children = Children();
            if (!children.isEmpty()) {
                menu->addSeparator();
            }
            for (int i = 0; i < children.size(); ++i) {
                ChildWindow* child = children[i];
                // Title and mark are filled in by one arg call, so a "%3" in a title stays as it
                // is. A modified second window reads "&2 Title*".
                auto* action =
                    menu->addAction(QString("&%1 %2%3")
                                        .arg(i + 1)
                                        .arg(child->Title(), child->isWindowModified() ? "*" : ""));
                action->setCheckable(true);
                action->setChecked(child == ActiveChild());
                // The raw pointer stays good because the child's destroyed signal, connected in
                // AddChild, rebuilds the menus and deletes this action.
                connect(action, &QAction::triggered, this,
                        [this, child] { m_pArea->setActiveSubWindow(child); });
                m_recentActions << action;
            }
        }
    }
    UpdateCommands();
}

void MainWindow::UpdateCommands() {
    // Open windows count even when none is active, so a command can be enabled while ActiveChild()
    // is null; OnCommand checks for that.
    const bool open = ActiveChild() != nullptr || !Children().isEmpty();
    for (auto& [id, action] : m_actions) {
        action->setEnabled(CMainFrame::IsCommandEnabled(id, open));
    }
}

void MainWindow::UpdateTitle() {
    ChildWindow* child = ActiveChild();
    // Qt shows its modified mark at "[*]" when setWindowModified is given true, and nothing there
    // otherwise.
    setWindowTitle(child ? QString("%1 - %2[*]").arg(CMainFrame::kTitle, child->Title())
                         : QString(CMainFrame::kTitle));
    setWindowModified(child && child->isWindowModified());
}

// Hands the document over to a new child window, shows and activates it. The signals are connected
// before show(), so no change of title is missed on the way.
ChildWindow* MainWindow::AddChild(std::unique_ptr<SweepDocument> document) {
    auto* child = new ChildWindow(std::move(document), m_app.Paths(), m_ui);
    m_pArea->addSubWindow(child);
    connect(child, &ChildWindow::titleChanged, this, [this] {
        RebuildMenus();
        UpdateTitle();
    });
    connect(child, &QObject::destroyed, this, [this] {
        RebuildMenus();
        UpdateTitle();
    });
    child->show();
    // The child window fits its form exactly.
    child->adjustSize();
    m_pArea->setActiveSubWindow(child);
    // Done here as well as on activation, since activating a child that is already the active one
    // sends no signal.
    RebuildMenus();
    UpdateTitle();
    return child;
}

ChildWindow* MainWindow::NewDocument() {
    return AddChild(m_app.OnFileNew());
}

ChildWindow* MainWindow::OpenFile(const std::string& path) {
    for (ChildWindow* child : Children()) {
        // Paths are compared character by character: a file is recognised as open only when it
        // comes spelled as its document holds it.
        if (child->Document().GetPathName() == path) {
            m_pArea->setActiveSubWindow(child);
            return child;
        }
    }
    std::unique_ptr<SweepDocument> document = m_app.OpenDocumentFile(path);
    if (!document) {
        RebuildMenus(); // the recent files may have lost it
        return nullptr;
    }
    return AddChild(std::move(document));
}

bool MainWindow::ProcessShellCommand(const ShellCommand& command) {
    if (command.kind == ShellCommand::FileOpen) {
        return OpenFile(command.path) != nullptr;
    }
    // Any kind other than FileOpen starts with a new definition.
    return NewDocument() != nullptr;
}

void MainWindow::OnFileOpen() {
    std::string chosen;
    if (m_app.OnFileOpen(chosen)) {
        OpenFile(chosen);
    }
}

void MainWindow::OnCommand(int id) {
    ChildWindow* child = ActiveChild();
    // Null without an active child; the commands that need a view then do nothing.
    CBrondelView* view = child ? &child->Form()->View() : nullptr;
    switch (id) {
    case ID_FILE_NEW:
        NewDocument();
        break;
    case ID_FILE_OPEN:
        OnFileOpen();
        break;
    case ID_FILE_CLOSE:
        if (view)
            view->OnFileClose();
        break;
    case ID_FILE_SAVE:
        if (view)
            view->OnFileSave();
        break;
    case ID_FILE_SAVE_AS:
        if (view)
            view->OnFileSaveAs();
        break;
    case ID_FILE_PRINT_SETUP: {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, this);
        dialog.exec();
        break;
    }
    case ID_APP_EXIT:
        // Goes through closeEvent, so leaving by the menu asks about each definition just as the
        // close box does.
        close();
        break;
    case ID_VIEW_TOOLBAR:
        // A checkable action flips its state before it emits triggered, so isChecked() is already
        // the state wanted. The status bar below works the same way.
        m_pToolBar->setVisible(m_actions[id]->isChecked());
        break;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(m_actions[id]->isChecked());
        break;
    case ID_WINDOW_CASCADE:
        m_pArea->cascadeSubWindows();
        break;
    case ID_WINDOW_TILE_HORZ:
        m_pArea->tileSubWindows();
        break;
    case ID_WINDOW_ARRANGE:
        for (QMdiSubWindow* w : m_pArea->subWindowList()) {
            if (w->isMinimized()) {
                w->showMinimized(); // lines the icons up again along the bottom
            }
        }
        break;
    case ID_APP_ABOUT: {
        AboutDialog about(this);
        about.exec();
        break;
    }
    default:
        break; // no handler: the command is disabled
    }
}

// The size is cut first, so that the upper limit given to std::clamp cannot fall below the lower
// one. QRect::right() is left + width - 1, hence the + 1. For an 820 wide window wanted at x =
// 1500 on an area from 0 to 1919, the limit is 1919 - 820 + 1 = 1100, and the window moves left to
// 1100.
QRect MainWindow::FitRect(const QRect& wanted, const QRect& available) {
    QRect r = wanted;
    r.setWidth(std::min(r.width(), available.width()));
    r.setHeight(std::min(r.height(), available.height()));
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() - r.height() + 1));
    return r;
}

// Moves the window at once with the frame known so far. Before the first show that is usually
// none, so the position is kept for showEvent to apply again.
void MainWindow::PlaceAt(int x, int y) {
    m_bPlaced = true;
    m_wantedPos = QPoint(x, y);
    ApplyPlacement();
}

void MainWindow::ApplyPlacement() {
    if (!m_bPlaced) {
        return;
    }
    // The screen of the window beside which this one goes: x is that window's right edge, so
    // the pixel left of it is on its screen even where x itself is on none.
    QScreen* screen = QGuiApplication::screenAt(m_wantedPos - QPoint(1, 0));
    // Happens for x = 0 on the leftmost screen: the pixel at -1 is on no screen, but the point
    // itself is.
    if (!screen) {
        screen = QGuiApplication::screenAt(m_wantedPos);
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        move(m_wantedPos);
        return;
    }
    // The frame (title bar and borders) counts: known once the window manager has framed the
    // window, else taken as none.
    const QRect frame = frameGeometry();
    // resize() takes the size without the frame, whereas the fitting is done with it. With 8 pixel
    // borders and a 31 pixel title bar, an 820 x 680 window has a frame of 836 x 719; cut to a
    // height of 700 it is resized to 820 x 661.
    const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                           frame.right() - geometry().right(),
                           frame.bottom() - geometry().bottom());
    const QRect wanted(m_wantedPos, frame.size());
    const QRect fitted = FitRect(wanted, screen->availableGeometry());
    if (fitted.size() != frame.size()) {
        resize(fitted.size().shrunkBy(margins));
    }
    // For a top-level window move() sets the frame's corner, which is what `fitted` holds.
    move(fitted.topLeft());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only for the first show, and only if PlaceAt has not set a position already.
    if (!m_bShown && !m_bPlaced) {
        // Placed where it stands, so that a window larger than a small screen (1024 x 768 with
        // large fonts) is made to fit it; the definition form then scrolls in the area.
        m_bPlaced = true;
        m_wantedPos = frameGeometry().topLeft();
    }
    m_bShown = true;
    // A spontaneous show comes from the window system, for instance on restoring a minimized
    // window, and must not move it.
    if (m_bPlaced && !event->spontaneous()) {
        // The frame exists only now; place the window again with it.
        QTimer::singleShot(0, this, [this] {
            ApplyPlacement();
            m_bPlaced = false; // from here on the user places the window
        });
    }
}

// Children() returns its own list, so closing windows does not disturb the loop. Children that
// agreed before a Cancel are closed already and stay so.
void MainWindow::closeEvent(QCloseEvent* event) {
    // Each definition is asked for in turn, its form's input taken first; Cancel on any keeps
    // the program running.
    for (ChildWindow* child : Children()) {
        m_pArea->setActiveSubWindow(child);
        if (!child->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        // Other URLs are skipped. A file that is already open is only activated, as OpenFile does
        // for the menu.
        if (url.isLocalFile()) {
            OpenFile(PathFromQt(url.toLocalFile()));
        }
    }
    event->acceptProposedAction();
}
