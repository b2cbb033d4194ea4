// Vorlane in-process: start-up, an interactive sweep through the dialog's widgets against
// kvax-sim with Save As answered in the file dialog, the two menus and the command route,
// and Open.

#include "AppFixture.h"
#include "results/PathHelpers.h"
#include "results/ResultsFile.h"
#include "results/Verdict.h"
#include "results/VorlaneDoc.h"
#include "store/Recorder.h"
#include "store/ResultsText.h"
#include "sweepdialog/PowerSweepDialog.h"
#include "vorlane/CommandIds.h"
#include "vorlane/ReportWidget.h"
#include "vorlane/ResultsHistoryDialog.h"
#include "vorlane/ResultsWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

namespace {

using AppTest = AppFixture;

// The checks split in two: what holds while the sweep dialog is open is copied into locals by the
// driver's step, and compared after the dialog has closed. The step runs inside the dialog's own
// modal loop, where the test body cannot continue.
TEST_F(AppTest, StartUpOpensOneResultsWindowAndTheSweepDialogOnIt) {
    // The driver needs the main window as its context, so it can only be set up after this call.
    // The sweep dialog therefore has to open later, from the event loop; opened modally in here,
    // it would wait with nobody to cancel it.
    ASSERT_TRUE(m_pApp->InitInstance(m_dir.Path("Vorlane")));
    EXPECT_TRUE(Main()->isMaximized());
    // -1 means that the step has not seen the dialog yet. Zero would not do, because it is a
    // possible, wrong, number of windows that the test must be able to report.
    int windows = -1;
    int menu = 0;
    bool maximized = false;
    QWidget* parent = nullptr;
    Drive(Main(), [&] {
        auto* dialog = Modal<PowerSweepDialog>();
        if (!dialog)
            return false;
        windows = static_cast<int>(Main()->ResultsWindows().size());
        menu = Main()->CurrentMenu();
        maximized = Main()->ActiveResultsWindow() && Main()->ActiveResultsWindow()->isMaximized();
        parent = dialog->parentWidget();
        dialog->reject();
        return true;
    });
    // Both conditions are needed: reject() only tells the dialog's loop to end, so the step can be
    // done while the dialog is still the active modal widget.
    ASSERT_TRUE(Spin([&] { return windows >= 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(menu, 129);
    EXPECT_TRUE(maximized);
    EXPECT_EQ(parent, Main());
    // Cancelled: the window stays, empty, titled as the first new document.
    ASSERT_EQ(Main()->ResultsWindows().size(), 1);
    EXPECT_EQ(Main()->ResultsWindows().front()->Title(), "Vorlan1");
    EXPECT_EQ(Main()->ResultsWindows().front()->Document()->m_nCount, 0);
}

// The sweep through the dialog's widgets: the serial number typed, START clicked; then the
// Save As dialog proposes Data/<serial>.txt and is answered.
class InteractiveSweep : public AppFixture, public ::testing::WithParamInterface<bool> {};

// The parameter is the answer to the file dialog: true saves under a chosen name, false cancels.
// The sweep before it and most checks are common; the title, data directory, recent files and
// modified flag differ by the answer.
TEST_P(InteractiveSweep, ThenSaveAs) {
    const bool accept = GetParam();
    {
        ASSERT_TRUE(m_pApp->InitInstance(m_dir.Path("Vorlane")));
        // A directory other than Data, so that the later check can tell whether the data directory
        // followed the chosen file. It is created beforehand because it is not part of the
        // fixture's layout.
        const std::string chosen = m_dir.Path("Elsewhere/run1.txt");
        std::filesystem::create_directories(m_dir.Path("Elsewhere"));
        std::string proposed, message;
        bool started = false, answered = false;
        // One step function serves the whole run and acts on whichever dialog is on top at each
        // tick. It returns false after the message box and after START to stay alive for the next
        // dialog, and true only once the file dialog is answered.
        Drive(Main(), [&] {
            // No message is expected. An unexpected one is noted and closed, so the test fails
            // with its text instead of waiting behind a box. With several, the last text is kept.
            if (auto* box = Modal<QMessageBox>()) {
                message = box->text().toStdString();
                box->accept();
                return false;
            }
            // The sweep dialog can still be on top at later ticks, so `started` keeps the step
            // from typing and clicking START again every 10 ms.
            if (auto* dialog = Modal<PowerSweepDialog>(); dialog && !started) {
                auto* start = qobject_cast<QPushButton*>(dialog->Control(IDC_START));
                // A disabled START is not an error here: the step tries again at the next tick,
                // and Spin's wait sets the limit.
                if (!start->isEnabled())
                    return false;
                auto* list = qobject_cast<QComboBox*>(dialog->Control(IDC_SETUP_LIST));
                EXPECT_EQ(list->currentText(), "Test");
                auto* serial = qobject_cast<QLineEdit*>(dialog->Control(IDC_SERIAL));
                // keyClicks adds to the text already in the field. Without the clear, a preset
                // serial number would end up in the proposed file name, which must be exactly
                // SN7.txt.
                serial->clear();
                QTest::keyClicks(serial, "SN7");
                QTest::mouseClick(start, Qt::LeftButton);
                started = true;
                return false;
            }
            if (auto* save = Modal<QFileDialog>()) {
                // Read before selectFile() below, which replaces the program's proposal with the
                // test's own choice.
                proposed = save->selectedFiles().value(0).toStdString();
                if (accept) {
                    save->selectFile(QString::fromStdString(chosen));
                    // accept() is protected in QFileDialog but public in QDialog. The cast gets
                    // past the access check, and since the function is virtual the file dialog's
                    // own version still runs.
                    static_cast<QDialog*>(save)->accept(); // QFileDialog::accept, as OK runs it
                } else {
                    save->reject();
                }
                answered = true;
                return true;
            }
            return false;
        });
        ASSERT_TRUE(Spin([&] { return answered && !QApplication::activeModalWidget(); }))
            << message;
        EXPECT_EQ(message, "");
        EXPECT_EQ(proposed, m_dir.Path("Data/SN7.txt"));

        ResultsWindow* window = Main()->ActiveResultsWindow();
        ASSERT_NE(window, nullptr);
        const CVorlaneDoc& doc = *window->Document();
        // 5 points from the two segments: -30, -29 and -28 at step 1.00, then -25.5 and -25 at
        // step 0.50.
        ASSERT_EQ(doc.m_nCount, kTestDefinitionSteps);
        EXPECT_EQ(doc.m_strTestName, "Test");
        EXPECT_FALSE(doc.m_strDateSaved.empty());
        EXPECT_GE(doc.m_nPeak, 0); // analysed

        // The safety copy holds the points either way; the chosen file only when saved.
        const std::string copy = accept ? chosen : m_dir.Path("Data/temporary.txt");
        // A second, independent document is filled from the file, so the comparison covers writing
        // and reading and not just what is in memory.
        CVorlaneDoc read(m_pContext->m_settings);
        ASSERT_TRUE(OpenResultsFile(copy, read));
        ASSERT_EQ(read.m_nCount, kTestDefinitionSteps);
        for (int i = 0; i < read.m_nCount; ++i) {
            // Compared for exact equality, not within a tolerance: a value must come back from the
            // results file as the same number the document holds.
            EXPECT_EQ(read.GetNpr(i), doc.GetNpr(i)) << i;
            EXPECT_EQ(read.GetInput(i), doc.GetInput(i)) << i;
        }
        EXPECT_TRUE(FileExists(m_dir.Path("Data/temporary.txt")));
        // The status bar: the instrument on its port, and the verdict of a complete sweep.
        const auto pane = [this](const char* name) {
            return Main()->findChild<QLabel*>(QString::fromLatin1(name))->text().toStdString();
        };
        // Every step was measured: the document's verdict is PASS or FAIL, and the pane says it
        // with its reason once the window's state is updated (after the file dialog, on the
        // event loop).
        const std::optional<TestVerdict> judged = JudgeTest(doc);
        // Must come before the dereferences below, as JudgeTest can return no verdict. The verdict
        // it works out from the document and the document's own pass flag are then required to
        // agree.
        ASSERT_TRUE(judged);
        const std::string verdict = doc.m_bPass ? "PASS" : "FAIL";
        EXPECT_STREQ(VerdictName(judged->verdict), verdict.c_str());
        EXPECT_TRUE(Spin([&] { return pane("VerdictPane") == VerdictSentence(*judged); }))
            << pane("VerdictPane");
        EXPECT_EQ(pane("InstrumentPane"),
                  "COM1 (" + m_sim.Link() + ")  KVAX 7300  V3.00  S/N 0012345");
        if (accept) {
            EXPECT_EQ(window->Title(), "run1.txt");
            // The trailing slash matters: directory values are joined to file names by plain
            // concatenation, as in the fixture's Data/ and Plans/.
            EXPECT_EQ(m_pContext->m_values.m_strDataDir, m_dir.Path("Elsewhere/"));
            ASSERT_FALSE(m_pApp->GetRecentFiles().empty());
            EXPECT_EQ(m_pApp->GetRecentFiles().front(), chosen);
            // Checked while the application is still running, so the recent file has to reach the
            // settings at the save and not only at exit.
            EXPECT_EQ(m_pContext->m_settings.GetProfileString("Recent File List", "File1"), chosen);
        } else {
            EXPECT_EQ(window->Title(), "Vorlan1");
            // The safety copy is not the document's file: its points are still unsaved work.
            EXPECT_EQ(doc.m_strFilePath, "untitled");
            EXPECT_TRUE(doc.IsModified());
        }
    }
}

// Bool() yields false and true, so the sweep runs twice, each time with a fresh fixture: its own
// temporary directory, simulator and application.
INSTANTIATE_TEST_SUITE_P(SaveOrCancel, InteractiveSweep, ::testing::Bool());

// Flattens the menu bar into one list that can be compared in a single step: top-level names in
// brackets, "-" for a separator, hidden items left out, and " (grayed)" after disabled ones, as in
// "Add &Line (grayed)". Separators are tested first, so they are listed whether visible or not.
// Each top-level entry must have a menu. The states are read as they stand, so callers run
// UpdateCommandUi() first.
std::vector<std::string> MenuBarTexts(MainWindow& main) {
    std::vector<std::string> texts;
    for (QAction* top : main.menuBar()->actions()) {
        texts.push_back("[" + top->text().toStdString() + "]");
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator()) {
                texts.push_back("-");
            } else if (item->isVisible()) {
                texts.push_back(item->text().toStdString() +
                                (item->isEnabled() ? "" : " (grayed)"));
            }
        }
    }
    return texts;
}

TEST_F(AppTest, MenusSwitchAndCommandsRouteFromTheViewToTheMainWindow) {
    StartAndCancelFirstSweep();
    MainWindow& main = *Main();
    int viewConnect = 0, mainConnect = 0, viewPort = 0, mainPort = 0;
    DialogHooks& hooks = m_pApp->Hooks();
    // The hooks count calls in place of opening dialogs. View and main window have separate
    // counters, so a command that reaches the wrong handler, or both, shows up. Hooks() gives a
    // reference, so these assignments take effect in the application itself.
    hooks.m_fnViewConnect = [&](ReportWidget&) { ++viewConnect; };
    hooks.m_fnMainConnect = [&](MainWindow&) { ++mainConnect; };
    hooks.m_fnViewSetupComPort = [&](ReportWidget&) { ++viewPort; };
    hooks.m_fnMainSetupComPort = [&](MainWindow&) { ++mainPort; };
    // The enabled states depend on which hooks are set, so they have to be brought up to date
    // after the change and before the menus are read.
    main.UpdateCommandUi();

    EXPECT_EQ(main.CurrentMenu(), 129);
    EXPECT_EQ(MenuBarTexts(main), (std::vector<std::string>{"[&File]",
                                                            "&New\tCtrl+N",
                                                            "&Open...\tCtrl+O",
                                                            "&Close",
                                                            "&Save\tCtrl+S",
                                                            "Save &As...",
                                                            "Add &Line (grayed)",
                                                            "-",
                                                            "&Print...\tCtrl+P",
                                                            "Print Pre&view",
                                                            "P&rint Setup...",
                                                            "-",
                                                            "Recent File (grayed)",
                                                            "-",
                                                            "E&xit",
                                                            "[&Edit]",
                                                            "&Copy\tCtrl+C (grayed)",
                                                            "&Header Info (grayed)",
                                                            "&Graph Setup (grayed)",
                                                            "Sweep &Editor",
                                                            "[&KVAX]",
                                                            "&Setup Com Port",
                                                            "&Connect",
                                                            "&Run Sweep",
                                                            "[&View]",
                                                            "&Toolbar",
                                                            "&Status Bar",
                                                            "-",
                                                            "Fit to &Width",
                                                            "&Actual Size (100 %)",
                                                            "-",
                                                            "Results &History...",
                                                            "[&Window]",
                                                            "&New Window",
                                                            "&Cascade",
                                                            "&Tile",
                                                            "&Arrange Icons",
                                                            "[&Help]",
                                                            "&About Vorlane..."}));
    // With a results window the view takes Connect and Setup Com Port.
    EXPECT_TRUE(main.SendCommand(ID_KVAX_CONNECT));
    EXPECT_TRUE(main.SendCommand(ID_KVAX_SETUPCOMPORT));
    // The pair is (view, main): (1, 0) shows that the view handled the command and that it was not
    // passed on to the main window as well.
    EXPECT_EQ(std::make_pair(viewConnect, mainConnect), std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(viewPort, mainPort), std::make_pair(1, 0));
    // The toolbar: Cut, Copy, Paste never; Save and Print with a results window.
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_UNDO})
        EXPECT_FALSE(main.Action(id)->isEnabled()) << id;
    for (int id : {ID_FILE_SAVE, ID_FILE_PRINT, ID_FILE_NEW, ID_FILE_OPEN, ID_APP_ABOUT})
        EXPECT_TRUE(main.Action(id)->isEnabled()) << id;
    // The accelerators of both tables; Ctrl+C is the page copy's.
    const std::pair<int, QKeySequence> keys[] = {
        {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {ID_EDIT_COPYPAGE, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {ID_EDIT_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {ID_EDIT_CUT, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {ID_NEXT_PANE, QKeySequence(Qt::Key_F6)}};
    // contains() rather than equality, as an action may have further shortcuts. The two copy
    // commands must stay apart: Ctrl+C belongs to ID_EDIT_COPYPAGE, and ID_EDIT_COPY is reached by
    // Ctrl+Insert.
    for (const auto& [id, key] : keys)
        EXPECT_TRUE(main.Action(id)->shortcuts().contains(key)) << id;

    // Without a results window: menu 128, and the main window's handlers.
    Main()->ActiveResultsWindow()->CloseWithoutAsking();
    // The window list is awaited before the menu is read, because the menu depends on whether a
    // results window is left.
    ASSERT_TRUE(Spin([&] { return Main()->ResultsWindows().isEmpty(); }));
    main.UpdateCommandUi();
    EXPECT_EQ(main.CurrentMenu(), 128);
    // Compared with menu 129, the Edit and Window menus and the items that need a document are
    // gone, and Sweep Setup is added under KVAX.
    EXPECT_EQ(MenuBarTexts(main), (std::vector<std::string>{"[&File]",
                                                            "&New\tCtrl+N",
                                                            "&Open...\tCtrl+O",
                                                            "-",
                                                            "P&rint Setup...",
                                                            "-",
                                                            "Recent File (grayed)",
                                                            "-",
                                                            "E&xit",
                                                            "[&KVAX]",
                                                            "&Setup Com Port",
                                                            "&Connect",
                                                            "&Run Sweep",
                                                            "S&weep Setup",
                                                            "[&View]",
                                                            "&Toolbar",
                                                            "&Status Bar",
                                                            "-",
                                                            "Results &History...",
                                                            "[&Help]",
                                                            "&About Vorlane..."}));
    EXPECT_TRUE(main.SendCommand(ID_KVAX_CONNECT));
    EXPECT_TRUE(main.SendCommand(ID_KVAX_SETUPCOMPORT));
    // The counters carry on from the first half: the view's stay at 1 and the main window's go
    // from 0 to 1, so the same two commands have changed their receiver.
    EXPECT_EQ(std::make_pair(viewConnect, mainConnect), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(viewPort, mainPort), std::make_pair(1, 1));
    EXPECT_FALSE(main.Action(ID_FILE_SAVE)->isEnabled());
    EXPECT_FALSE(main.Action(ID_FILE_PRINT)->isEnabled());
    // A command that nobody handles is disabled and does nothing.
    hooks = DialogHooks();
    // `hooks` refers to the application's own set, so assigning an empty one removed all handlers.
    // The update then has to gray Connect, which was enabled just before.
    main.UpdateCommandUi();
    EXPECT_FALSE(main.Action(ID_KVAX_CONNECT)->isEnabled());
    EXPECT_FALSE(main.SendCommand(ID_KVAX_CONNECT));

    // Sweep Setup starts the editor with no argument, without a command processor.
    EXPECT_TRUE(main.SendCommand(ID_KVAX_SWEEPSETUP));
    ASSERT_EQ(m_launcher.m_started.size(), 1u);
    EXPECT_EQ(m_launcher.m_started[0].program, m_dir.Dir() + "Brondel");
    // The argument list begins with the program's own path, in the manner of argv[0], so a single
    // entry means that no argument was passed.
    EXPECT_EQ(m_launcher.m_started[0].arguments, std::vector<std::string>{m_dir.Dir() + "Brondel"});
}

// Ctrl+F6 moves through the windows, Ctrl+F4 closes the active one, the Window menu lists
// them, and a modified document marks its windows' titles. Before any connection the status
// bar says so.
TEST_F(AppTest, WindowKeysTheWindowListAndTheModifiedMark) {
    StartAndCancelFirstSweep();
    MainWindow& main = *Main();
    EXPECT_EQ(main.findChild<QLabel*>("InstrumentPane")->text(), "Not connected");
    ResultsWindow* first = main.ActiveResultsWindow();
    ASSERT_NE(first, nullptr);
    // New Window adds a second window on the same document, not a new document. The shared
    // modified flag and the equal titles below rest on this.
    main.SendCommand(ID_WINDOW_NEW);
    ASSERT_EQ(main.ResultsWindows().size(), 2);
    ResultsWindow* second = main.ActiveResultsWindow();
    EXPECT_NE(second, first);
    // The keys are the active window's.
    main.activateWindow();
    // Activation is asynchronous, and shortcuts only work in the active window. A key sent too
    // early could be lost, and the wait for the first window would then run out.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_TRUE(Spin([&] { return main.ActiveResultsWindow() == first; }));

    first->Document()->SetModifiedFlag(true);
    // The flag is set through the first window's document, yet both windows must show it, since
    // they share that document.
    EXPECT_TRUE(Spin([&] { return first->isWindowModified() && second->isWindowModified(); }));
    // Title() stays free of the modified mark; the asterisk appears only in the texts of the
    // Window menu checked below.
    EXPECT_EQ(first->Title(), "Vorlan1");
    QMenu* windowMenu = nullptr;
    for (QAction* top : main.menuBar()->actions()) {
        if (top->text() == "&Window")
            windowMenu = top->menu();
    }
    ASSERT_NE(windowMenu, nullptr);
    // The window entries are filled in when the menu is about to show, so the signal is sent by
    // hand, without opening a popup. The menu test above does not send it and finds no window
    // entries.
    emit windowMenu->aboutToShow();
    QStringList entries;
    for (QAction* item : windowMenu->actions())
        entries << item->text();
    EXPECT_TRUE(entries.contains("&1 Vorlan1*")) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains("&2 Vorlan1*")) << entries.join('|').toStdString();

    // Not the document's last window: it closes without a question.
    QTest::keyClick(main.ActiveReport(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(Spin([&] { return main.ResultsWindows().size() == 1; }));
    // The remaining window is the document's last one. With the flag cleared there is no unsaved
    // work to ask about when it closes, so no question waits unanswered at the end of the test.
    main.ResultsWindows().front()->Document()->SetModifiedFlag(false);
}

TEST_F(AppTest, OpenShowsAnOlderFileAndReportsOneThatCannotBeRead) {
    StartAndCancelFirstSweep();
    // An older version: its page, no sweep started, its directory the data directory.
    ASSERT_TRUE(m_pApp->OpenDocumentFile(RESULTS_FIXTURES "v3.txt"));
    ResultsWindow* window = Main()->ActiveResultsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), "v3.txt");
    EXPECT_GT(window->Document()->m_nCount, 0);
    EXPECT_EQ(m_pContext->m_values.m_strDataDir, RESULTS_FIXTURES);
    // repaint() paints at once, where update() would only queue it, so the image read next already
    // shows the opened file.
    window->Report()->viewport()->repaint();
    const QImage& page = window->Report()->BackingImage();
    ASSERT_FALSE(page.isNull());
    // Samples every second pixel in both directions, about a quarter of the page. A comparison
    // adds 1 for a gray value below 128, so a blank white page would give 0.
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200); // text, axes and the curve
    // The opened file gets its own window, and the empty one left by the cancelled sweep stays
    // beside it.
    EXPECT_EQ(Main()->ResultsWindows().size(), 2);
    // Proving that nothing opens needs time for it to happen: the event loop runs for 50 ms, so a
    // dialog posted by the opening would be up by the next check.
    QTest::qWait(50);
    EXPECT_EQ(Modal<QDialog>(), nullptr); // no sweep dialog for an opened file

    // A file that cannot be read: the message names it and why; nothing else changes.
    for (const std::string& bad : {m_dir.Path("missing.txt"), m_dir.Dir()}) {
        SCOPED_TRACE(bad);
        std::string message;
        // Set up before the call, unlike at start-up, because OpenDocumentFile does not return
        // until its message box is closed. The timer ticks inside that box's loop, and the text is
        // therefore complete when the call returns, with no Spin.
        Drive(Main(), [&] {
            auto* box = Modal<QMessageBox>();
            if (!box)
                return false;
            message = box->text().toStdString();
            box->accept();
            return true;
        });
        EXPECT_FALSE(m_pApp->OpenDocumentFile(bad));
        EXPECT_NE(message.find(bad), std::string::npos) << message;
        // The two paths fail for different reasons, and each must be told by its own words: the
        // temporary directory exists but is no file, while missing.txt is not there at all.
        EXPECT_NE(message.find(bad == m_dir.Dir() ? "directory" : "does not exist"),
                  std::string::npos)
            << message;
        EXPECT_EQ(Main()->ResultsWindows().size(), 2);
        EXPECT_EQ(m_pContext->m_values.m_strDataDir, RESULTS_FIXTURES);
    }
}

} // namespace

// View > Results History: the station's recorded tests newest first, narrowed by the filters;
// a double-click opens a test's results file in a window of its own.
TEST_F(AppTest, ResultsHistoryListsTheRecordedTestsAndOpensOne) {
    StartAndCancelFirstSweep();
    const std::string data = m_pContext->m_values.m_strDataDir;
    // Built from the application's own settings and data directory, so the tests recorded here go
    // to the store that the history dialog reads.
    const StoreConfig config = StoreConfigFromSettings(m_pContext->m_settings, data);
    // The times are fixed, not taken from the clock, and the tests are recorded oldest first. A
    // table in order of recording would therefore fail the newest-first check.
    const struct {
        const char* serial;
        double peak; // 56 passes, 50 fails
        const char* savedAt;
    } tests[] = {{"SN1", 56.0, "2026-12-14T08:00:00Z"},
                 {"SN2", 50.0, "2026-12-15T08:00:00Z"},
                 {"SN1", 50.0, "2026-12-16T08:00:00Z"}};
    int n = 0;
    for (const auto& t : tests) {
        ResultsTextOptions o;
        o.serial = t.serial;
        o.peak = t.peak;
        const std::string path = data + "history" + std::to_string(++n) + ".txt";
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete when it is opened below. Binary mode keeps the line ends as
        // ResultsText made them.
        std::ofstream(path, std::ios::binary) << ResultsText(o);
        CVorlaneDoc doc(m_pContext->m_settings);
        ASSERT_TRUE(OpenResultsFile(path, doc));
        RecordContext when;
        when.savedAt = t.savedAt;
        // Inserted is required for each, including the second SN1: a repeated serial number makes
        // a new record and does not replace the earlier one.
        ASSERT_EQ(RecordSavedTest(config, doc, path, when).outcome, RecordOutcome::Inserted);
    }

    // The history dialog does not block: the command returns while it is open, so the test can
    // work on it directly without a driver.
    ASSERT_TRUE(Main()->SendCommand(ID_VIEW_HISTORY));
    auto* history = Main()->findChild<ResultsHistoryDialog*>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    auto* table = history->findChild<QTableWidget*>();
    // Reads the table at each call, so the same helper shows the rows before and after filtering.
    const auto column = [table](int c) {
        std::vector<std::string> cells;
        for (int r = 0; r < table->rowCount(); ++r)
            cells.push_back(table->item(r, c)->text().toStdString());
        return cells;
    };
    EXPECT_EQ(column(1), (std::vector<std::string>{"SN1", "SN2", "SN1"})); // newest first
    // The rows are those of 16, 15 and 14 December, with peaks 50, 50 and 56, hence FAIL, FAIL,
    // PASS.
    EXPECT_EQ(column(3), (std::vector<std::string>{"FAIL", "FAIL", "PASS"}));

    const auto edits = history->findChildren<QLineEdit*>();
    ASSERT_FALSE(edits.empty());
    // The serial number field is taken as the first line edit in the dialog, so this depends on
    // the order in which the dialog's fields are created.
    edits[0]->setText(QStringLiteral("SN1")); // Serial#
    history->findChild<QComboBox*>()->setCurrentText(QStringLiteral("PASS"));
    history->Search();
    // SN1 alone leaves the tests of 14 and 16 December; PASS then drops the later one with its
    // peak of 50. Both filters have to apply together to leave one row.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(column(0), (std::vector<std::string>{"2026-12-14T08:00:00Z"}));

    // Row 0 is now history1.txt, while before the filtering it was history3.txt. Opening the right
    // file shows that a row is matched to the filtered list and not to the full one.
    emit table->cellDoubleClicked(0, 0);
    ASSERT_TRUE(Spin([&] {
        return Main()->ActiveResultsWindow() &&
               Main()->ActiveResultsWindow()->Title() == "history1.txt";
    }));
}
