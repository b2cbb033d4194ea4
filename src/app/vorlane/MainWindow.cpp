#include "vorlane/MainWindow.h"

#include "comm/CommPort.h"
#include "comm/Instrument.h"
#include "platform/Text.h"
#include "platform/qt/CommandAction.h"
#include "results/Verdict.h"
#include "results/VorlaneDoc.h"
#include "session/VorlaneSession.h"
#include "vorlane/AppMessages.h"
#include "vorlane/DialogHooks.h"
#include "vorlane/ReportWidget.h"
#include "vorlane/ResultsHistoryDialog.h"
#include "vorlane/ResultsWindow.h"
#include "vorlane/VorlaneHost.h"
#include "vorlane/VorlaneMenus.h"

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
#include <optional>

MainWindow::MainWindow(VorlaneHost& host) : m_host(host) {
    setWindowTitle(QStringLiteral("Vorlane"));
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    // The menus, the toolbar and the status bar follow what changes them - the active window,
    // a window opened or closed, a document changed, a sweep started or ended, the connection,
    // a command run - never a timer that asks every command over and over.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (auto* results = qobject_cast<ResultsWindow*>(window))
            m_pActive = results;
        UpdateCommandUi();
    });
    m_host.Context().m_comm.m_fnConnectionChanged = [this] { PostCommandUi(); };
    UpdateCommandUi();
}

MainWindow::~MainWindow() {
    m_host.Context().m_comm.m_fnConnectionChanged = nullptr;
    // The results windows go first, while this window is whole: their views belong to documents
    // and to the program. A window closed whose deletion is still posted has left the area's
    // list but is a child here all the same. None of them may call back into this window once
    // its destruction has begun.
    disconnect(m_mdi, nullptr, this, nullptr);
    const QList<ResultsWindow*> windows = findChildren<ResultsWindow*>();
    for (ResultsWindow* window : windows) {
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
}

// --- Actions, menus, toolbar, status bar ---------------------------------------------------------

void MainWindow::CreateActions() {
    for (const CommandText& command : VorlaneMenus::Commands()) {
        const int id = command.id;
        QAction* action = MakeCommandAction(command, this);
        // Shortcuts work in whichever menu bar is shown, and with none.
        addAction(action);
        connect(action, &QAction::triggered, this, [this, id] { SendCommand(id); });
        m_actions[id] = action;
    }
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
        m_actions[id]->setCheckable(true);
    for (int id : {ID_VIEW_ZOOM_FIT, ID_VIEW_ZOOM_ACTUAL})
        m_actions[id]->setCheckable(true);
    // The standard keys of a window with child windows: Ctrl+F6 and Ctrl+Shift+F6 move
    // through them, Ctrl+F4 closes the active one (the last window of a modified document
    // asks first). A child window without the focus never sees its own Ctrl+F4, so the main
    // window holds the key.
    const auto windowKey = [this](const QKeySequence& key, auto slot) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, m_mdi, slot);
        addAction(action);
    };
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_F6), &QMdiArea::activateNextSubWindow);
    windowKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
              &QMdiArea::activatePreviousSubWindow);
    auto* closeKey = new QAction(this);
    closeKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(closeKey, &QAction::triggered, m_mdi, &QMdiArea::closeActiveSubWindow);
    addAction(closeKey);
    HoldCloseKeyOutsideChildWindows(closeKey);
}

void MainWindow::CreateMenus() {
    for (const int resource : {VorlaneMenus::IDR_MAINFRAME, VorlaneMenus::IDR_VORLANTYPE}) {
        QList<QMenu*>& set = resource == VorlaneMenus::IDR_VORLANTYPE ? m_menus129 : m_menus128;
        for (const MenuDefinition& definition : VorlaneMenus::Menus(resource)) {
            auto* menu = new QMenu(ToQt(definition.title), this);
            set.push_back(menu);
            // A menu shows the state of the moment it opens.
            connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
            for (const MenuItem& item : definition.items) {
                if (item.id == 0) {
                    menu->addSeparator();
                } else if (item.id == ID_FILE_MRU_FILE1) {
                    // The recent files, and the grayed "Recent File" shown while the list is
                    // empty.
                    auto* placeholder = new QAction(QStringLiteral("Recent File"), menu);
                    placeholder->setEnabled(false);
                    placeholder->setObjectName(QStringLiteral("RecentFilePlaceholder"));
                    menu->addAction(placeholder);
                    m_recentPlaceholders.push_back(placeholder);
                    for (int i = 0; i < kRecentFileCount; ++i)
                        menu->addAction(m_actions[ID_FILE_MRU_FILE1 + i]);
                } else if (!item.text.empty()) {
                    // The command under another name: an action of its own, without the
                    // command's keys (they stay the command's) and without its prompt.
                    auto* other = new QAction(ToQt(item.text), menu);
                    const int id = item.id;
                    other->setData(id);
                    connect(other, &QAction::triggered, this, [this, id] { SendCommand(id); });
                    menu->addAction(other);
                } else {
                    menu->addAction(m_actions[item.id]);
                }
            }
            if (definition.title == "&Window") {
                m_windowMenu = menu;
                connect(menu, &QMenu::aboutToShow, this, [this] { ListWindows(); });
            }
        }
    }
    SwitchMenu(VorlaneMenus::IDR_MAINFRAME);
}

void MainWindow::CreateToolBar() {
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    // Icons of the desktop's theme, else the style's own; a button with neither shows its text.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setMovable(true);
    const std::map<int, QStyle::StandardPixmap> fallbacks = {
        {ID_FILE_NEW, QStyle::SP_FileIcon},
        {ID_FILE_OPEN, QStyle::SP_DialogOpenButton},
        {ID_FILE_SAVE, QStyle::SP_DialogSaveButton},
        {ID_APP_ABOUT, QStyle::SP_MessageBoxQuestion}};
    for (const ToolbarButton& button : VorlaneMenus::ToolbarButtons()) {
        if (button.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions[button.id];
        const auto fallback = fallbacks.find(button.id);
        action->setIcon(QIcon::fromTheme(
            QString::fromStdString(button.icon),
            fallback == fallbacks.end() ? QIcon() : style()->standardIcon(fallback->second)));
        action->setIconText(ToQt(button.label));
        action->setToolTip(ToQt(button.label));
        m_toolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void MainWindow::CreateStatusBar() {
    m_messagePane = new QLabel(QStringLiteral("Ready"), this);
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    statusBar()->addWidget(m_messagePane, 1);
    m_stationPane = new QLabel(this);
    m_stationPane->setObjectName(QStringLiteral("StationPane"));
    m_stationPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_stationPane->setTextFormat(Qt::PlainText);
    m_stationPane->hide();
    statusBar()->addPermanentWidget(m_stationPane);
    m_verdictPane = new QLabel(this);
    m_verdictPane->setObjectName(QStringLiteral("VerdictPane"));
    m_verdictPane->setAlignment(Qt::AlignCenter);
    m_verdictPane->setTextFormat(Qt::PlainText);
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

void MainWindow::SetStationDay(const QString& text) {
    m_stationPane->setText(text);
    m_stationPane->setVisible(!text.isEmpty());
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
    for (QMenu* m : menu == VorlaneMenus::IDR_VORLANTYPE ? m_menus129 : m_menus128)
        menuBar()->addMenu(m);
}

// --- Windows -----------------------------------------------------------------------------------

ResultsWindow* MainWindow::AddResultsWindow(std::shared_ptr<CVorlaneDoc> document,
                                            const std::string& title) {
    auto* window = new ResultsWindow(m_host, std::move(document), title);
    connect(window, &ResultsWindow::StateChanged, this, [this] { PostCommandUi(); });
    m_mdi->addSubWindow(window);
    window->showMaximized();
    m_mdi->setActiveSubWindow(window);
    m_pActive = window;
    connect(window, &QObject::destroyed, this, [this] { PostCommandUi(); });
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

bool MainWindow::Route(int id, bool execute) {
    if (ResultsWindow* window = ActiveResultsWindow()) {
        // The view, then its document (Close), then the child window (nothing of its own).
        if (window->Report()->OnCmdMsg(id, execute))
            return true;
        if (id == ID_FILE_CLOSE) {
            if (execute) {
                const std::shared_ptr<CVorlaneDoc> doc = window->Document();
                if (doc->IsModified() && !m_host.Session().Unattended()) {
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
    if (OnCmdMsg(id, execute))
        return true;
    return m_host.OnCmdMsg(id, execute);
}

bool MainWindow::IsCommandEnabled(int id) {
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
    DialogHooks& hooks = m_host.Hooks();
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
    case ID_VIEW_HISTORY:
        return run([this] { ShowResultsHistory(); });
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
    const ProgramContext& context = m_host.Context();
    const std::string editor = context.m_values.m_strInstallDir + "Brondel";
    context.m_launcher.Start(editor, {editor}, std::nullopt);
}

void MainWindow::UpdateStatusPanes() {
    // The instrument: its port by COM number and device, then model, firmware and serial
    // number, once it answered its identity; else "Not connected".
    const ProgramContext& context = m_host.Context();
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

    // The active document's verdict with its reason and margin: PASS green, FAIL red,
    // INCOMPLETE (a sweep that stopped before its last step) amber; nothing before a result
    // (a sweep under way shows its progress on the page).
    const ResultsWindow* window = ActiveResultsWindow();
    const std::optional<TestVerdict> judged =
        window ? JudgeTest(*window->Document()) : std::optional<TestVerdict>();
    const QString verdict = judged ? QString::fromStdString(VerdictSentence(*judged)) : QString();
    if (m_verdictPane->text() == verdict)
        return;
    m_verdictPane->setText(verdict);
    const char* colour = "";
    if (judged) {
        switch (judged->verdict) {
        case Verdict::Pass:
            colour = "#1a7f37";
            break;
        case Verdict::Fail:
            colour = "#c62828";
            break;
        case Verdict::Incomplete:
            colour = "#b26a00";
            break;
        }
    }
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

void MainWindow::ShowResultsHistory() {
    if (!m_history) {
        m_history = new ResultsHistoryDialog(
            m_host.Context(),
            [this](const std::string& path) { m_host.Session().OpenDocumentFile(path); }, this);
    } else {
        m_history->Search();
    }
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

void MainWindow::OnWindowNew() {
    ResultsWindow* active = ActiveResultsWindow();
    if (!active)
        return;
    AddResultsWindow(active->Document(), active->Title());
}

void MainWindow::PostCommandUi() {
    if (m_bUpdatePosted)
        return;
    m_bUpdatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bUpdatePosted = false;
            UpdateCommandUi();
        },
        Qt::QueuedConnection);
}

void MainWindow::UpdateCommandUi() {
    SwitchMenu(VorlaneMenus::MenuResource(ActiveResultsWindow() != nullptr));
    for (ResultsWindow* window : ResultsWindows())
        window->setWindowModified(window->Document()->IsModified());
    const std::vector<std::string>& recent = m_host.Session().GetRecentFiles();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = m_actions[ID_FILE_MRU_FILE1 + i];
        const bool shown = i < static_cast<int>(recent.size());
        action->setVisible(shown);
        if (shown)
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(
                PathToQt(recent[static_cast<std::size_t>(i)])));
    }
    for (QAction* placeholder : m_recentPlaceholders)
        placeholder->setVisible(recent.empty());
    for (const auto& [id, action] : m_actions) {
        if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount &&
            !action->isVisible())
            continue;
        action->setEnabled(IsCommandEnabled(id));
    }
    UpdateStatusPanes();
    m_actions[ID_VIEW_TOOLBAR]->setChecked(m_toolBar->isVisibleTo(this));
    m_actions[ID_VIEW_STATUS_BAR]->setChecked(statusBar()->isVisibleTo(this));
    // The active report's zoom.
    const ReportWidget* report = ActiveReport();
    const bool fit = report && report->GetZoom() == ReportWidget::Zoom::FitWidth;
    m_actions[ID_VIEW_ZOOM_FIT]->setChecked(fit);
    m_actions[ID_VIEW_ZOOM_ACTUAL]->setChecked(report && !fit);
}
