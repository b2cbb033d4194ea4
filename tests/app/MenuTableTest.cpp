// Vorlane's commands as the technician meets them: every command's menu text, keys and
// status-bar prompt, and the toolbar's buttons, kept exactly as the stations have always shown
// them (the menus' items: AppTest); and their states following the program's changes.

#include "AppFixture.h"
#include "results/VorlaneDoc.h"
#include "vorlane/ResultsWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <sstream>
#include <string>

namespace {

using MenuTableTest = AppFixture;

// Gives an action as one line: the id kept in its data, the menu text, the shortcuts in brackets
// and the status tip. The Cut command, for instance, starts as 57635 'Cut' [Ctrl+X, Shift+Del].
// The text goes in raw, with its & marks and tabs, so a moved mnemonic shows as a difference too.
std::string Describe(const QAction& action) {
    std::ostringstream out;
    out << action.data().toInt() << " '" << action.text().toStdString() << "' [";
    const QList<QKeySequence> keys = action.shortcuts();
    // The separator goes before each key but the first, so an action without shortcuts leaves an
    // empty pair of brackets. PortableText keeps the key names the same whatever the platform or
    // language.
    for (int i = 0; i < keys.size(); ++i)
        out << (i ? ", " : "") << keys[i].toString(QKeySequence::PortableText).toStdString();
    out << "] '" << action.statusTip().toStdString() << "'";
    // Tells only that the command can be checked, not whether it is now, so the expected text does
    // not depend on the current zoom or on which bars are shown.
    if (action.isCheckable())
        out << " checkable";
    return out.str();
}

TEST_F(MenuTableTest, EveryCommandKeepsItsTextKeysAndPrompt) {
    StartAndCancelFirstSweep();
    MainWindow& main = *Main();
    std::ostringstream commands;
    // Walking the ids upwards gives the lines in id order, and ids without an action are skipped.
    // A command added anywhere from 32768 to 59999 therefore appears as an extra line and fails
    // the comparison until it is listed below.
    for (int id = 32768; id < 60000; ++id) {
        if (QAction* action = main.Action(id))
            commands << Describe(*action) << "\n";
    }
    // The buttons are taken in the order the toolbar holds them, with a dash for each separator,
    // so order and grouping are compared as well as texts.
    std::ostringstream toolbar;
    for (QAction* action : main.ToolBar()->actions()) {
        if (action->isSeparator())
            toolbar << "-\n";
        else
            toolbar << action->data().toInt() << " '" << action->iconText().toStdString() << "' '"
                    << action->toolTip().toStdString() << "'\n";
    }
    // The key after the tab in a text and the key in brackets come from separate properties of the
    // action: changing a shortcut means changing both.
    EXPECT_EQ(
        commands.str(),
        "32771 '&Run Sweep' [] ''\n"
        "32772 '&Connect' [] ''\n"
        "32773 '&Setup Com Port' [] ''\n"
        "32776 'S&weep Setup' [] ''\n"
        "32778 'Add &Line' [] 'Select another file to add to graph'\n"
        "32779 '&Copy\tCtrl+C' [Ctrl+C] ''\n"
        "32780 '&Header Info' [] ''\n"
        "32781 '&Graph Setup' [] ''\n"
        "32782 'Sweep &Editor' [] ''\n"
        "32790 'Fit to &Width' [] 'Show the report page as wide as the window' checkable\n"
        "32791 '&Actual Size (100 %)' [] 'Show the report page at its actual size' checkable\n"
        "32792 'Results &History...' [] 'List the tests recorded in the results database'\n"
        "57600 '&New\tCtrl+N' [Ctrl+N] 'Create a new document'\n"
        "57601 '&Open...\tCtrl+O' [Ctrl+O] 'Open an existing document'\n"
        "57602 '&Close' [] 'Close the active document'\n"
        "57603 '&Save\tCtrl+S' [Ctrl+S] 'Save the active document'\n"
        "57604 'Save &As...' [] 'Save the active document with a new name'\n"
        "57606 'P&rint Setup...' [] 'Change the printer and printing options'\n"
        "57607 '&Print...\tCtrl+P' [Ctrl+P] 'Print the active document'\n"
        "57609 'Print Pre&view' [] 'Display full pages'\n"
        "57616 '' [] ''\n"
        "57617 '' [] ''\n"
        "57618 '' [] ''\n"
        "57619 '' [] ''\n"
        "57634 'Copy' [Ctrl+Ins] 'Copy the selection and put it on the Clipboard'\n"
        "57635 'Cut' [Ctrl+X, Shift+Del] 'Cut the selection and put it on the Clipboard'\n"
        "57637 'Paste' [Ctrl+V, Shift+Ins] 'Insert Clipboard contents'\n"
        "57643 'Undo' [Ctrl+Z, Alt+Backspace] ''\n"
        "57648 '&New Window' [] 'Open another window for the active document'\n"
        "57649 '&Arrange Icons' [] 'Arrange icons at the bottom of the window'\n"
        "57650 '&Cascade' [] 'Arrange windows so they overlap'\n"
        "57651 '&Tile' [] 'Arrange windows as non-overlapping tiles'\n"
        "57664 '&About Vorlane...' [] 'Display program information, version number and copyright'\n"
        "57665 'E&xit' [] 'Quit the application; prompts to save documents'\n"
        "57680 'Next Pane' [F6] ''\n"
        "57681 'Previous Pane' [Shift+F6] ''\n"
        "59392 '&Toolbar' [] 'Show or hide the toolbar' checkable\n"
        "59393 '&Status Bar' [] 'Show or hide the status bar' checkable\n");
    // Button texts carry no & or key: 57600 is '&New\tCtrl+N' in the menu and 'New' here.
    EXPECT_EQ(toolbar.str(), "57600 'New' 'New'\n"
                             "57601 'Open' 'Open'\n"
                             "57603 'Save' 'Save'\n"
                             "-\n"
                             "57635 'Cut' 'Cut'\n"
                             "57634 'Copy' 'Copy'\n"
                             "57637 'Paste' 'Paste'\n"
                             "-\n"
                             "57607 'Print' 'Print'\n"
                             "-\n"
                             "57664 'About' 'About'\n");
}

// The menus, the toolbar and the status bar follow the windows and the documents as they change:
// nothing asks every command over and over on a timer. Only events already posted are delivered
// here; no time passes.
TEST_F(MenuTableTest, StatesFollowWindowsAndDocumentsWithoutATimer) {
    StartAndCancelFirstSweep();
    MainWindow& main = *Main();
    // Searches the main window's children at every depth. A single-shot timer may be pending; an
    // active repeating one fails, and its interval is printed to help find it.
    for (QTimer* timer : main.findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive() && !timer->isSingleShot()) << timer->interval();
    // Deferred deletions are asked for by type because a plain sendPostedEvents() leaves them
    // waiting when no event loop runs. They go first, so that whatever the deletions post is
    // delivered by the second call.
    const auto deliverPosted = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    };

    // The last results window closed: menu 128, and Save and Print have nobody to run them.
    main.ActiveResultsWindow()->CloseWithoutAsking();
    deliverPosted();
    EXPECT_EQ(main.CurrentMenu(), 128);
    EXPECT_FALSE(main.Action(ID_FILE_SAVE)->isEnabled());
    EXPECT_FALSE(main.Action(ID_FILE_PRINT)->isEnabled());

    // A document opened: at once.
    ASSERT_TRUE(m_pApp->OpenDocumentFile(RESULTS_FIXTURES "v3.txt"));
    // Nothing is delivered between the opening and these checks, so the states must already be
    // right when OpenDocumentFile returns. A deliverPosted() here would hide a late update.
    EXPECT_EQ(main.CurrentMenu(), 129);
    EXPECT_TRUE(main.Action(ID_FILE_SAVE)->isEnabled());
    EXPECT_TRUE(main.Action(ID_FILE_PRINT)->isEnabled());

    // The document changed under a command's feet: the title's mark and the verdict follow.
    ResultsWindow* window = main.ActiveResultsWindow();
    // Stops the test here on null, as the window is dereferenced from here on.
    ASSERT_NE(window, nullptr);
    auto* verdict = main.findChild<QLabel*>("VerdictPane");
    // The starting state, without which the check after SetModifiedFlag(true) would prove no
    // change.
    EXPECT_FALSE(window->isWindowModified());
    window->Document()->SetModifiedFlag(true);
    deliverPosted();
    EXPECT_TRUE(window->isWindowModified());
    window->Document()->m_bIncomplete = true;
    // The field above is written directly, so this call is what announces the change to the views.
    window->Document()->UpdateAllViews();
    deliverPosted();
    EXPECT_EQ(verdict->text(), "INCOMPLETE: 5 steps measured, not judged");
    // The document stays incomplete; only the modified flag is taken back, so the title's mark
    // must follow that flag alone.
    window->Document()->SetModifiedFlag(false);
    deliverPosted();
    EXPECT_FALSE(window->isWindowModified());

    // The instrument's connection: told by the comm objects, shown once the event is done.
    auto* instrument = main.findChild<QLabel*>("InstrumentPane");
    // The comm objects must exist before m_pInstrument is used. The test fills in the connection's
    // fields by hand, then announces them once with ConnectionChanged(), after both are set.
    CreateCommObjects(*m_pContext, kNoWindow);
    m_pContext->m_commObjects.m_pInstrument->m_bConnected = true;
    m_pContext->m_commObjects.m_pInstrument->m_strSerial = "123";
    m_pContext->m_comm.ConnectionChanged();
    deliverPosted();
    EXPECT_NE(instrument->text().indexOf("S/N 123"), -1) << instrument->text().toStdString();
    // The test does not call ConnectionChanged() this time: destroying the objects must by itself
    // bring the pane back to its unconnected text.
    DestroyCommObjects(*m_pContext);
    deliverPosted();
    EXPECT_EQ(instrument->text(), "Not connected");
}

} // namespace
