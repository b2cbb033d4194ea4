#include "vorlane/MainWindow.h"

#include "comm/CommPort.h"
#include "comm/Instrument.h"
#include "platform/Text.h"
#include "results/VorlaneDoc.h"
#include "vorlane/AppMessages.h"
#include "vorlane/ReportWidget.h"
#include "vorlane/ResultsWindow.h"
#include "vorlane/VorlaneApp.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

MainWindow::MainWindow(CVorlaneApp& app) : m_app(app) {
    setWindowTitle(QStringLiteral("Vorlane"));
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (auto* results = qobject_cast<ResultsWindow*>(window))
            m_pActive = results;
        UpdateCommandUi();
    });
    // The idle update of the menu and toolbar state: documents change under running commands.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] { UpdateCommandUi(); });
    idle->start(250);
    UpdateCommandUi();
}

MainWindow::~MainWindow() {
    // The results windows go first: their views belong to documents and to the program.
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    for (QMdiSubWindow* window : windows)
        delete window;
}

// --- Actions, menus, toolbar, status bar ---------------------------------------------------------

QAction* MainWindow::MakeAction(int id, const QString& text, const QKeySequence& key) {
    auto* action = new QAction(text, this);
    action->setData(id);
    if (!key.isEmpty())
        action->setShortcut(key);
    // Shortcuts work in whichever menu bar is shown, and with none.
    addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { SendCommand(id); });
    if (!m_actions.count(id))
        m_actions[id] = action;
    return action;
}

void MainWindow::CreateActions() {
    MakeAction(ID_FILE_NEW, QStringLiteral("&New\tCtrl+N"), QKeySequence(Qt::CTRL | Qt::Key_N));
    MakeAction(ID_FILE_OPEN, QStringLiteral("&Open...\tCtrl+O"),
               QKeySequence(Qt::CTRL | Qt::Key_O));
    MakeAction(ID_FILE_CLOSE, QStringLiteral("&Close"));
    MakeAction(ID_FILE_SAVE, QStringLiteral("&Save\tCtrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S));
    MakeAction(ID_FILE_SAVE_AS, QStringLiteral("Save &As..."));
    MakeAction(ID_FILE_ADDLINE, QStringLiteral("Add &Line"))
        ->setStatusTip(QStringLiteral("Select another file to add to graph"));
    MakeAction(ID_FILE_PRINT, QStringLiteral("&Print...\tCtrl+P"),
               QKeySequence(Qt::CTRL | Qt::Key_P));
    MakeAction(ID_FILE_PRINT_PREVIEW, QStringLiteral("Print Pre&view"));
    MakeAction(ID_FILE_PRINT_SETUP, QStringLiteral("P&rint Setup..."));
    MakeAction(ID_APP_EXIT, QStringLiteral("E&xit"));
    // Table 129: Ctrl+C in a results window copies the page.
    MakeAction(ID_EDIT_COPYPAGE, QStringLiteral("&Copy\tCtrl+C"),
               QKeySequence(Qt::CTRL | Qt::Key_C));
    MakeAction(ID_EDIT_HEADERINFO, QStringLiteral("&Header Info"));
    MakeAction(ID_EDIT_GRAPHSETUP, QStringLiteral("&Graph Setup"));
    MakeAction(ID_EDIT_SWEEPEDITOR, QStringLiteral("Sweep &Editor"));
    MakeAction(ID_KVAX_SETUPCOMPORT, QStringLiteral("&Setup Com Port"));
    MakeAction(ID_KVAX_CONNECT, QStringLiteral("&Connect"));
    MakeAction(ID_KVAX_RUNSWEEP, QStringLiteral("&Run Sweep"));
    MakeAction(ID_KVAX_SWEEPSETUP, QStringLiteral("S&weep Setup"));
    MakeAction(ID_VIEW_TOOLBAR, QStringLiteral("&Toolbar"))->setCheckable(true);
    MakeAction(ID_VIEW_STATUS_BAR, QStringLiteral("&Status Bar"))->setCheckable(true);
    MakeAction(ID_WINDOW_NEW, QStringLiteral("&New Window"));
    MakeAction(ID_WINDOW_CASCADE, QStringLiteral("&Cascade"));
    MakeAction(ID_WINDOW_TILE_HORZ, QStringLiteral("&Tile"));
    MakeAction(ID_WINDOW_ARRANGE, QStringLiteral("&Arrange Icons"));
    MakeAction(ID_APP_ABOUT, QStringLiteral("&About Vorlane..."));
    // Table 128's editing keys and toolbar buttons: no handler, so they stay disabled and do
    // nothing. Ctrl+C is left to the page copy above.
    MakeAction(ID_EDIT_UNDO, QStringLiteral("Undo"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    MakeAction(ID_EDIT_CUT, QStringLiteral("Cut"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    MakeAction(ID_EDIT_COPY, QStringLiteral("Copy"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    MakeAction(ID_EDIT_PASTE, QStringLiteral("Paste"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    // The standard keys of a window with child windows: Ctrl+F6 and Ctrl+Shift+F6 move
    // through them (Ctrl+F4, closing the active one, is the child window's own key; the last
    // window of a modified document asks first).
    const auto windowKey = [this](const QKeySequence& key, auto slot) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, m_mdi, slot);
        addAction(action);
    };
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_F6), &QMdiArea::activateNextSubWindow);
    windowKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
              &QMdiArea::activatePreviousSubWindow);
    // The framework's status-bar prompts of the standard commands.
    const struct {
        int id;
        const char* prompt;
    } prompts[] = {{ID_FILE_CLOSE, "Close the active document"},
                   {ID_FILE_SAVE_AS, "Save the active document with a new name"},
                   {ID_FILE_PRINT_PREVIEW, "Display full pages"},
                   {ID_FILE_PRINT_SETUP, "Change the printer and printing options"},
                   {ID_APP_EXIT, "Quit the application; prompts to save documents"},
                   {ID_VIEW_TOOLBAR, "Show or hide the toolbar"},
                   {ID_VIEW_STATUS_BAR, "Show or hide the status bar"},
                   {ID_WINDOW_NEW, "Open another window for the active document"},
                   {ID_WINDOW_CASCADE, "Arrange windows so they overlap"},
                   {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles"},
                   {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window"}};
    for (const auto& p : prompts)
        m_actions[p.id]->setStatusTip(QString::fromLatin1(p.prompt));
    MakeAction(ID_NEXT_PANE, QStringLiteral("Next Pane"), QKeySequence(Qt::Key_F6));
    MakeAction(ID_PREV_PANE, QStringLiteral("Previous Pane"), QKeySequence(Qt::SHIFT | Qt::Key_F6));
    // The recent files, and the grayed "Recent File" shown while the list is empty.
    for (int i = 0; i < kRecentFileCount; ++i) {
        auto* recent = new QAction(this);
        const int id = ID_FILE_MRU_FILE1 + i;
        recent->setData(id);
        connect(recent, &QAction::triggered, this, [this, id] { SendCommand(id); });
        m_actions[id] = recent;
    }
}

void MainWindow::CreateMenus() {
    const auto recentSection = [this](QMenu* menu) {
        auto* placeholder = new QAction(QStringLiteral("Recent File"), menu);
        placeholder->setEnabled(false);
        placeholder->setObjectName(QStringLiteral("RecentFilePlaceholder"));
        menu->addAction(placeholder);
        for (int i = 0; i < kRecentFileCount; ++i)
            menu->addAction(m_actions[ID_FILE_MRU_FILE1 + i]);
    };
    const auto menu = [this](QList<QMenu*>& set, const QString& title) {
        auto* m = new QMenu(title, this);
        set.push_back(m);
        connect(m, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
        return m;
    };
    // A separate action for 128's "&Run Sweep", which is New: the new window starts the sweep.
    auto* runSweepNew = new QAction(QStringLiteral("&Run Sweep"), this);
    runSweepNew->setData(int(ID_FILE_NEW));
    connect(runSweepNew, &QAction::triggered, this, [this] { SendCommand(ID_FILE_NEW); });

    // Menu 128: no results window.
    QMenu* file = m_fileMenu128 = menu(m_menus128, QStringLiteral("&File"));
    file->addAction(m_actions[ID_FILE_NEW]);
    file->addAction(m_actions[ID_FILE_OPEN]);
    file->addSeparator();
    file->addAction(m_actions[ID_FILE_PRINT_SETUP]);
    file->addSeparator();
    recentSection(file);
    file->addSeparator();
    file->addAction(m_actions[ID_APP_EXIT]);
    QMenu* kvax = menu(m_menus128, QStringLiteral("&KVAX"));
    kvax->addAction(m_actions[ID_KVAX_SETUPCOMPORT]);
    kvax->addAction(m_actions[ID_KVAX_CONNECT]);
    kvax->addAction(runSweepNew);
    kvax->addAction(m_actions[ID_KVAX_SWEEPSETUP]);
    QMenu* view = menu(m_menus128, QStringLiteral("&View"));
    view->addAction(m_actions[ID_VIEW_TOOLBAR]);
    view->addAction(m_actions[ID_VIEW_STATUS_BAR]);
    menu(m_menus128, QStringLiteral("&Help"))->addAction(m_actions[ID_APP_ABOUT]);

    // Menu 129: a results window is active.
    file = m_fileMenu129 = menu(m_menus129, QStringLiteral("&File"));
    for (int id :
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_ADDLINE})
        file->addAction(m_actions[id]);
    file->addSeparator();
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP})
        file->addAction(m_actions[id]);
    file->addSeparator();
    recentSection(file);
    file->addSeparator();
    file->addAction(m_actions[ID_APP_EXIT]);
    QMenu* edit = menu(m_menus129, QStringLiteral("&Edit"));
    for (int id : {ID_EDIT_COPYPAGE, ID_EDIT_HEADERINFO, ID_EDIT_GRAPHSETUP, ID_EDIT_SWEEPEDITOR})
        edit->addAction(m_actions[id]);
    kvax = menu(m_menus129, QStringLiteral("&KVAX"));
    for (int id : {ID_KVAX_SETUPCOMPORT, ID_KVAX_CONNECT, ID_KVAX_RUNSWEEP})
        kvax->addAction(m_actions[id]);
    view = menu(m_menus129, QStringLiteral("&View"));
    view->addAction(m_actions[ID_VIEW_TOOLBAR]);
    view->addAction(m_actions[ID_VIEW_STATUS_BAR]);
    QMenu* window = m_windowMenu = menu(m_menus129, QStringLiteral("&Window"));
    for (int id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE})
        window->addAction(m_actions[id]);
    connect(window, &QMenu::aboutToShow, this, [this] { ListWindows(); });
    menu(m_menus129, QStringLiteral("&Help"))->addAction(m_actions[ID_APP_ABOUT]);
    SwitchMenu(128);
}

void MainWindow::CreateToolBar() {
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    // Icons of the desktop's theme, else the style's own; a button with neither shows its text.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setMovable(true);
    const struct {
        int id;
        const char* label;
        const char* tip;
        const char* icon;
        QStyle::StandardPixmap fallback;
    } buttons[] = {
        {ID_FILE_NEW, "New", "Create a new document", "document-new", QStyle::SP_FileIcon},
        {ID_FILE_OPEN, "Open", "Open an existing document", "document-open",
         QStyle::SP_DialogOpenButton},
        {ID_FILE_SAVE, "Save", "Save the active document", "document-save",
         QStyle::SP_DialogSaveButton},
        {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {ID_EDIT_CUT, "Cut", "Cut the selection and put it on the Clipboard", "edit-cut",
         QStyle::SP_CustomBase},
        {ID_EDIT_COPY, "Copy", "Copy the selection and put it on the Clipboard", "edit-copy",
         QStyle::SP_CustomBase},
        {ID_EDIT_PASTE, "Paste", "Insert Clipboard contents", "edit-paste", QStyle::SP_CustomBase},
        {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {ID_FILE_PRINT, "Print", "Print the active document", "document-print",
         QStyle::SP_CustomBase},
        {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
        {ID_APP_ABOUT, "About", "Display program information, version number and copyright",
         "help-about", QStyle::SP_MessageBoxQuestion}};
    for (const auto& b : buttons) {
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions[b.id];
        const QIcon fallback =
            b.fallback == QStyle::SP_CustomBase ? QIcon() : style()->standardIcon(b.fallback);
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(b.icon), fallback));
        action->setIconText(QString::fromLatin1(b.label));
        action->setToolTip(QString::fromLatin1(b.label));
        if (action->statusTip().isEmpty())
            action->setStatusTip(QString::fromLatin1(b.tip));
        m_toolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void MainWindow::CreateStatusBar() {
    m_messagePane = new QLabel(QStringLiteral("Ready"), this);
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    statusBar()->addWidget(m_messagePane, 1);
    m_verdictPane = new QLabel(this);
    m_verdictPane->setObjectName(QStringLiteral("VerdictPane"));
    m_verdictPane->setAlignment(Qt::AlignCenter);
    m_verdictPane->setMinimumWidth(
        m_verdictPane->fontMetrics().horizontalAdvance(QStringLiteral("INCOMPLETE")) + 16);
    statusBar()->addPermanentWidget(m_verdictPane);
    m_instrumentPane = new QLabel(QStringLiteral("Not connected"), this);
    m_instrumentPane->setObjectName(QStringLiteral("InstrumentPane"));
    m_instrumentPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addPermanentWidget(m_instrumentPane);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(QString::fromLatin1(indicator), this);
        label->setObjectName(QString::fromLatin1(indicator));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addPermanentWidget(label);
    }
}

void MainWindow::SetStatusText(const QString& text) {
    m_messagePane->setText(text);
}

QString MainWindow::StatusText() const {
    return m_messagePane->text();
}

QAction* MainWindow::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void MainWindow::SwitchMenu(int menu) {
    if (menu == m_nMenu)
        return;
    m_nMenu = menu;
    menuBar()->clear();
    for (QMenu* m : menu == 129 ? m_menus129 : m_menus128)
        menuBar()->addMenu(m);
}

// --- Windows -----------------------------------------------------------------------------------

ResultsWindow* MainWindow::AddResultsWindow(std::shared_ptr<CVorlaneDoc> document,
                                            const std::string& title) {
    auto* window = new ResultsWindow(m_app, std::move(document), title);
    m_mdi->addSubWindow(window);
    window->showMaximized();
    m_mdi->setActiveSubWindow(window);
    m_pActive = window;
    connect(window, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { UpdateCommandUi(); }); });
    UpdateCommandUi();
    return window;
}

ResultsWindow* MainWindow::ActiveResultsWindow() const {
    const QList<ResultsWindow*> windows = ResultsWindows();
    for (ResultsWindow* window : windows)
        if (m_pActive && static_cast<QMdiSubWindow*>(window) == m_pActive.data())
            return window;
    // The active one closed: the framework activates the last remaining one.
    return windows.isEmpty() ? nullptr : windows.back();
}

ReportWidget* MainWindow::ActiveReport() const {
    ResultsWindow* window = ActiveResultsWindow();
    return window ? window->Report() : nullptr;
}

QList<ResultsWindow*> MainWindow::ResultsWindows() const {
    QList<ResultsWindow*> windows;
    for (QMdiSubWindow* window : m_mdi->subWindowList()) {
        if (auto* results = qobject_cast<ResultsWindow*>(window))
            windows.push_back(results);
    }
    return windows;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    for (ResultsWindow* window : ResultsWindows()) {
        if (!window->close()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

// --- Commands ----------------------------------------------------------------------------------

bool MainWindow::Route(int id, bool execute) const {
    auto* self = const_cast<MainWindow*>(this);
    if (ResultsWindow* window = ActiveResultsWindow()) {
        // The view, then its document (Close), then the child window (nothing of its own).
        if (window->Report()->OnCmdMsg(id, execute))
            return true;
        if (id == ID_FILE_CLOSE) {
            if (execute) {
                const std::shared_ptr<CVorlaneDoc> doc = window->Document();
                if (doc->IsModified() && !m_app.Unattended()) {
                    // One question for the document; its other windows then close with it.
                    if (!window->close())
                        return true;
                }
                for (ResultsWindow* other : ResultsWindows()) {
                    if (other->Document() == doc)
                        other->CloseWithoutAsking();
                }
            }
            return true;
        }
    }
    if (self->OnCmdMsg(id, execute))
        return true;
    return self->m_app.OnCmdMsg(id, execute);
}

bool MainWindow::IsCommandEnabled(int id) const {
    return Route(id, false);
}

bool MainWindow::SendCommand(int id) {
    if (m_bRouting && id == ID_APP_EXIT) {
        // Exit from within a command runs once that command has returned.
        PostCommand(id);
        return true;
    }
    if (!Route(id, false))
        return false;
    SetStatusText(QStringLiteral("Ready"));
    const bool outer = !m_bRouting;
    m_bRouting = true;
    Route(id, true);
    if (outer)
        m_bRouting = false;
    UpdateCommandUi();
    return true;
}

void MainWindow::PostCommand(int id) {
    QTimer::singleShot(0, this, [this, id] { SendCommand(id); });
}

bool MainWindow::OnCmdMsg(int id, bool execute) {
    DialogHooks& hooks = m_app.Hooks();
    const auto run = [&](const std::function<void()>& fn) {
        if (execute)
            fn();
        return true;
    };
    switch (id) {
    case ID_KVAX_CONNECT:
        if (!hooks.m_fnMainConnect)
            return false;
        return run([&] { hooks.m_fnMainConnect(*this); });
    case ID_KVAX_SETUPCOMPORT:
        if (!hooks.m_fnMainSetupComPort)
            return false;
        return run([&] { hooks.m_fnMainSetupComPort(*this); });
    case ID_KVAX_SWEEPSETUP:
        return run([this] { OnSweepSetup(); });
    case ID_VIEW_TOOLBAR:
        return run([this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
    case ID_VIEW_STATUS_BAR:
        return run([this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    case ID_WINDOW_NEW:
        if (!ActiveResultsWindow())
            return false;
        return run([this] { OnWindowNew(); });
    case ID_WINDOW_CASCADE:
        return run([this] { m_mdi->cascadeSubWindows(); });
    case ID_WINDOW_TILE_HORZ:
        return run([this] { m_mdi->tileSubWindows(); });
    case ID_WINDOW_ARRANGE:
        // Minimized windows keep their places along the bottom of the area.
        return run([] {});
    default:
        return false;
    }
}

void MainWindow::OnSweepSetup() {
    // The editor with no definition, started directly with an argument vector (no command
    // processor): an install directory with blanks in it does not stop it. Its result is not
    // reported.
    const ProgramContext& context = m_app.Context();
    const std::string editor = context.m_values.m_strInstallDir + "Brondel";
    context.m_launcher.Start(editor, {editor}, std::nullopt);
}

void MainWindow::UpdateStatusPanes() {
    // The instrument: its port by COM number and device, then model, firmware and serial
    // number, once it answered its identity; else "Not connected".
    const ProgramContext& context = m_app.Context();
    const CommObjects& comm = context.m_commObjects;
    QString instrument = QStringLiteral("Not connected");
    if (comm.m_pInstrument && comm.m_pInstrument->m_bConnected) {
        const CInstrument& i = *comm.m_pInstrument;
        instrument =
            ToQt(Format("COM%d (%s)  %s  %s  S/N %s", comm.m_nPortUsed,
                        CCommPort::DevicePath(context.m_settings, comm.m_nPortUsed).c_str(),
                        std::string(TrimRight(i.m_strModel)).c_str(), i.m_strVersion.c_str(),
                        i.m_strSerial.c_str()));
    }
    if (m_instrumentPane->text() != instrument)
        m_instrumentPane->setText(instrument);

    // The active document's verdict: PASS green, FAIL red, INCOMPLETE (a sweep that stopped
    // before its last step) amber; nothing before a result.
    const ResultsWindow* window = ActiveResultsWindow();
    const QString verdict =
        window ? QString::fromLatin1(window->Document()->VerdictText()) : QString();
    if (m_verdictPane->text() == verdict)
        return;
    m_verdictPane->setText(verdict);
    const char* colour = verdict == QLatin1String("PASS")   ? "#1a7f37"
                         : verdict == QLatin1String("FAIL") ? "#c62828"
                                                            : "#b26a00";
    m_verdictPane->setStyleSheet(
        verdict.isEmpty()
            ? QString()
            : QStringLiteral("QLabel { color: white; background: %1; font-weight: bold; "
                             "padding: 0 8px; }")
                  .arg(QLatin1String(colour)));
}

void MainWindow::ListWindows() {
    // The open windows after the menu's commands, the active one checked.
    for (QAction* entry : m_windowEntries) {
        m_windowMenu->removeAction(entry);
        entry->deleteLater();
    }
    m_windowEntries.clear();
    const QList<ResultsWindow*> windows = ResultsWindows();
    if (!windows.isEmpty())
        m_windowEntries << m_windowMenu->addSeparator();
    for (int i = 0; i < windows.size(); ++i) {
        ResultsWindow* window = windows[i];
        auto* entry = m_windowMenu->addAction(
            QStringLiteral("&%1 %2%3")
                .arg(i + 1)
                .arg(ToQt(window->Title()),
                     window->isWindowModified() ? QStringLiteral("*") : QString()));
        entry->setCheckable(true);
        entry->setChecked(window == ActiveResultsWindow());
        connect(entry, &QAction::triggered, this, [this, window] {
            for (ResultsWindow* open : ResultsWindows()) {
                if (open == window)
                    m_mdi->setActiveSubWindow(open);
            }
        });
        m_windowEntries << entry;
    }
}

void MainWindow::OnWindowNew() {
    ResultsWindow* active = ActiveResultsWindow();
    if (!active)
        return;
    AddResultsWindow(active->Document(), active->Title());
}

void MainWindow::UpdateCommandUi() {
    SwitchMenu(ActiveResultsWindow() ? 129 : 128);
    for (ResultsWindow* window : ResultsWindows())
        window->setWindowModified(window->Document()->IsModified());
    const std::vector<std::string>& recent = m_app.GetRecentFiles();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = m_actions[ID_FILE_MRU_FILE1 + i];
        const bool shown = i < static_cast<int>(recent.size());
        action->setVisible(shown);
        if (shown)
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(
                PathToQt(recent[static_cast<std::size_t>(i)])));
    }
    for (QMenu* file : {m_fileMenu128, m_fileMenu129}) {
        for (QAction* a : file->actions()) {
            if (a->objectName() == QLatin1String("RecentFilePlaceholder"))
                a->setVisible(recent.empty());
        }
    }
    for (const auto& [id, action] : m_actions) {
        if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount &&
            !action->isVisible())
            continue;
        action->setEnabled(Route(id, false));
    }
    UpdateStatusPanes();
    m_actions[ID_VIEW_TOOLBAR]->setChecked(m_toolBar->isVisibleTo(this));
    m_actions[ID_VIEW_STATUS_BAR]->setChecked(statusBar()->isVisibleTo(this));
}
