// The Qt host of the power sweep dialog, offscreen: its controls as the template has them, its
// message boxes, and whole runs driven through the widgets against the in-process instrument
// model on the program's Qt event loop.

#include "sweepdialog/PowerSweepDialog.h"

#include "platform/qt/QtEventLoop.h"
#include "results/ResultsFile.h"
#include "store/Recorder.h"
#include "store/ResultsText.h"
#include "sweep/SweepFixture.h"
#include "toolkit/QtWait.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

// Reads the visible text by trying the widget's type in turn. The QAbstractButton cast takes push
// buttons and radio buttons alike. Any other type, a combo box or progress bar for example, gives
// "?", so a caller must not compare the text of those.
std::string Text(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    return "?";
}

// Gives each test a program context with its own settings file, an empty document and an
// instrument model. No comm objects exist yet: a test that sweeps writes its definitions under
// Plans/, attaches m_model through a ScopedSimPort and then calls CreateCommObjects.
class PowerSweepDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pContext = std::make_unique<ProgramContext>(m_loop, m_launcher,
                                                      Profile(m_dir.Path("Vorlane.ini")));
        ProgramValues& program = m_pContext->m_values;
        program.m_strInstallDir = m_dir.Dir();
        // Joined without a separator, so Dir() has to end with one. The tests write the same files
        // through the relative path "Plans/...".
        program.m_strPlansDir = m_dir.Dir() + "Plans/";
        // The definition remembered from last time. Tests that open the dialog ready to run
        // therefore write Plans/Other.swp, and RunThroughTheWidgets has to move away from it to
        // "Test".
        program.m_strListName = "Other";
        m_pDoc = std::make_unique<CVorlaneDoc>(m_pContext->m_settings);
    }
    void TearDown() override {
        // The order matters: the comm objects are taken down while their context still exists, and
        // the document, built on the context's settings, goes before the context. This also runs
        // after tests that created no comm objects or have already destroyed them.
        DestroyCommObjects(*m_pContext);
        m_pDoc.reset();
        m_pContext.reset();
    }

    // The loop and the launcher are handed to the context, so they are declared ahead of it and
    // outlive it even when TearDown has not run.
    QtEventLoop m_loop;
    RecordingProcessLauncher m_launcher;
    TempDir m_dir;
    std::unique_ptr<ProgramContext> m_pContext;
    InstrumentModel m_model;
    std::unique_ptr<CVorlaneDoc> m_pDoc;
};

TEST_F(PowerSweepDialogTest, ControlsOfTheTemplate) {
    PowerSweepDialog dialog(*m_pDoc, *m_pContext, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Power Sweep");

    // The row order is part of the test: the rows that accept Tab must come in the order in which
    // the focus chain visits them. Moving a row changes the expected tab order.
    const struct {
        int id;
        const char* kind;
        const char* text;
    } controls[] = {
        {IDC_SETUP_LIST, "QComboBox", ""},
        {IDC_EDIT, "QPushButton", "Edit"},
        {IDC_REFRESH, "QPushButton", "Refresh"},
        {IDC_RANGE1, "QRadioButton", "N/A"},
        {IDC_RANGE2, "QRadioButton", "N/A"},
        {IDC_RANGE3, "QRadioButton", "N/A"},
        {IDC_RANGE4, "QRadioButton", "N/A"},
        {IDC_NOTCH1, "QRadioButton", "N/A"},
        {IDC_NOTCH2, "QRadioButton", "N/A"},
        {IDC_NOTCH3, "QRadioButton", "N/A"},
        {IDC_NOTCH4, "QRadioButton", "N/A"},
        {IDC_START, "QPushButton", "START"},
        {IDC_TECHNICIAN, "QLineEdit", ""},
        {IDC_MODEL, "QLineEdit", ""},
        {IDC_SERIAL, "QLineEdit", ""},
        {IDC_NOTES, "QLineEdit", ""},
        {IDC_SEGMENT, "QLabel", ""},
        {IDC_SEGMENTS, "QLabel", ""},
        {IDC_STEP, "QLabel", ""},
        {IDC_STEPS, "QLabel", ""},
        {IDC_POWER, "QLabel", ""},
        {IDC_UNITS, "QLabel", "dBm"},
        {IDC_NPR, "QLabel", ""},
        {IDC_PROGRESS, "QProgressBar", ""},
        {IDC_STATUS, "QLabel", "Status"},
        {IDCANCEL, "QPushButton", "Cancel"},
    };
    std::vector<int> tabStops;
    std::map<QWidget*, int> ids;
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        QWidget* w = dialog.Control(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->inherits(c.kind));
        // Text() knows neither combo boxes nor progress bars and would return "?" for these two,
        // so only their type is checked.
        if (c.id != IDC_SETUP_LIST && c.id != IDC_PROGRESS) {
            EXPECT_EQ(Text(w), c.text);
        }
        // Labels and other controls without tab focus drop out here by their own policy, so the
        // table needs no separate flag for tab stops.
        if (w->focusPolicy() & Qt::TabFocus)
            tabStops.push_back(c.id);
        ids[w] = c.id;
    }
    // The table's order is the template's: Tab walks it.
    std::vector<int> walked;
    QWidget* const first = dialog.Control(IDC_SETUP_LIST);
    QWidget* w = first;
    // Qt's focus chain is a ring, so the walk ends when it is back at the setup list; testing at
    // the bottom lets the first widget be recorded too. The chain also holds widgets outside the
    // table, and the lookup in ids skips those.
    do {
        auto it = ids.find(w);
        if (it != ids.end() && (w->focusPolicy() & Qt::TabFocus))
            walked.push_back(it->second);
        w = w->nextInFocusChain();
    } while (w != first);
    EXPECT_EQ(walked, tabStops);

    // Enter in a QDialog presses the default button, so this property decides what the key does in
    // the dialog.
    auto* start = qobject_cast<QPushButton*>(dialog.Control(IDC_START));
    EXPECT_TRUE(start->isDefault());

    // The group titles are compared as a whole set, so an extra or missing group fails. The labels
    // are only searched for the fixed texts, because value fields are QLabels too; as a set holds
    // a text once, a count of 1 means "present", however many labels show it.
    std::set<std::string> groups, labels;
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>())
        groups.insert(g->title().toStdString());
    for (QLabel* l : dialog.findChildren<QLabel*>())
        labels.insert(l->text().toStdString());
    EXPECT_EQ(groups, (std::set<std::string>{"Frequency Range", "Notch Filter",
                                             "Header Information", "Progress", "Measurement"}));
    for (const char* text : {"Pick a setup file", "Technician", "Model", "Serial#", "Notes",
                             "Optional: this information may be added later.", "Segment", "Step",
                             "of", "Power", "NPR", "dB"}) {
        EXPECT_EQ(labels.count(text), 1u) << text;
    }
}

// Definition names are file names (UTF-8 on disk); the header texts are in the files' code
// page. Both show as in every other window and come back byte for byte.
TEST_F(PowerSweepDialogTest, DefinitionNamesAndHeaderTextsShowAsEverywhere) {
    PowerSweepDialog dialog(*m_pDoc, *m_pContext, nullptr);
    // The text calls go through the PwrSweepControls interface and the results are read from the
    // widgets, so both directions of the conversion are covered.
    PwrSweepControls& controls = dialog;
    // The two bytes c3 a4 are one UTF-8 character and must show as a single letter. Read as
    // single-byte text they would show as two.
    controls.AddListEntry("Verst\xc3\xa4rker");
    auto* list = qobject_cast<QComboBox*>(dialog.Control(IDC_SETUP_LIST));
    EXPECT_EQ(list->itemText(0), QString::fromUtf8("Verst\u00e4rker"));
    EXPECT_EQ(controls.GetListEntry(0), "Verst\xc3\xa4rker");
    // Byte 96 is the en dash in Windows-1252 and is not valid UTF-8 on its own, so header texts
    // cannot share the conversion used for list entries.
    controls.SetText(IDC_NOTES, "Gain \x96 3 dB");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(IDC_NOTES))->text(),
              QString::fromUtf8("Gain \u2013 3 dB"));
    EXPECT_EQ(controls.GetText(IDC_NOTES), "Gain \x96 3 dB");
}

// A serial number tested before: when the technician leaves the field, the unit's earlier tests
// in the station's database show under the header fields; a number never tested brings the
// note back, and so does a station that records nothing.
TEST_F(PowerSweepDialogTest, AUnitTestedBeforeShowsItsHistoryWhenItsSerialIsTyped) {
    const std::string data = m_dir.Dir() + "Data/";
    std::filesystem::create_directories(data);
    m_pContext->m_values.m_strDataDir = data;
    ResultsTextOptions o;
    o.serial = "SN1001";
    o.peak = 50.0; // fails
    std::ofstream(data + "SN1001.txt", std::ios::binary) << ResultsText(o);
    // The earlier test is loaded into a document of its own, so m_pDoc, which the dialog works on,
    // stays empty.
    CVorlaneDoc earlier(m_pContext->m_settings);
    ASSERT_TRUE(OpenResultsFile(data + "SN1001.txt", earlier));
    const StoreConfig config = StoreConfigFromSettings(m_pContext->m_settings, data);
    RecordContext when;
    // A fixed time makes the date in the expected note predictable.
    when.savedAt = "2026-12-14T09:00:00Z";
    // The rest depends on this row: without it the serial number would count as never tested and
    // the note would not change.
    ASSERT_EQ(RecordSavedTest(config, earlier, data + "SN1001.txt", when).outcome,
              RecordOutcome::Inserted);

    PowerSweepDialog dialog(*m_pDoc, *m_pContext, nullptr);
    auto* serial = qobject_cast<QLineEdit*>(dialog.Control(IDC_SERIAL));
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("HeaderNote"));
    ASSERT_NE(note, nullptr);
    const std::string optional = "Optional: this information may be added later.";
    EXPECT_EQ(Text(note), optional);
    // setText does not emit editingFinished, so the signal is sent by hand to stand for leaving
    // the field.
    const auto typed = [&](const char* text) {
        serial->setText(QString::fromLatin1(text));
        emit serial->editingFinished(); // focus leaves the field
    };
    typed("SN1001");
    // The note may change only after the event loop has run, so the test waits for any change
    // first and then compares the exact text. A wrong text thus fails at once instead of using up
    // the wait.
    EXPECT_TRUE(Spin([&] { return Text(note) != optional; })) << Text(note);
    EXPECT_EQ(Text(note), "SN1001: tested 1 time, last FAIL on 2026-12-14");
    typed("SN2002");
    EXPECT_TRUE(Spin([&] { return Text(note) == optional; })) << Text(note);

    // Changed while the dialog is open: the same serial number that showed a history above must
    // now leave the optional text in place.
    m_pContext->m_settings.WriteProfileInt("Database", "Record", 0);
    typed("SN1001");
    EXPECT_EQ(Text(note), optional);

    // The previous unit's number, back in the field when the dialog opens, shows its history
    // without the field being left first.
    m_pContext->m_settings.WriteProfileInt("Database", "Record", 1);
    // This entry fills the Serial# field when a dialog opens, so the second dialog starts with a
    // unit that has a history.
    m_pContext->m_settings.WriteProfileString("Previous", "Serial", "SN1001");
    m_dir.Write("Plans/Other.swp",
                DefinitionText({{-30.0f, -28.0f, 1.0f}}, "dBm", "5:65 MHz", "40 MHz"));
    ScopedSimPort sim(m_pContext->m_comm, m_model);
    CreateCommObjects(*m_pContext, kNoWindow);
    PowerSweepDialog reopened(*m_pDoc, *m_pContext, nullptr);
    auto* reopenedNote = reopened.findChild<QLabel*>(QStringLiteral("HeaderNote"));
    std::string shown;
    // exec() blocks, so the check is queued beforehand and runs inside the dialog's own loop. The
    // text is copied out before reject() ends that loop, and reject() is reached even if the wait
    // runs out.
    QTimer::singleShot(0, &reopened, [&] {
        Spin([&] { return Text(reopenedNote) != optional; });
        shown = Text(reopenedNote);
        reopened.reject();
    });
    reopened.exec();
    EXPECT_EQ(shown, "SN1001: tested 1 time, last FAIL on 2026-12-14");
}

// The barcode workflow: the dialog opens with the focus in Serial#; the scanner's Enter shows
// the unit's history and asks once about a unit tested before, without starting; the next
// Enter starts the sweep. Escape during the sweep asks before it cancels.
TEST_F(PowerSweepDialogTest, EnterInSerialAsksOnceThenStartsAndEscapeAsksBeforeCancelling) {
    const std::string data = m_dir.Dir() + "Data/";
    std::filesystem::create_directories(data);
    m_pContext->m_values.m_strDataDir = data;
    ResultsTextOptions o;
    o.serial = "SN1001";
    std::ofstream(data + "SN1001.txt", std::ios::binary) << ResultsText(o);
    CVorlaneDoc earlier(m_pContext->m_settings);
    ASSERT_TRUE(OpenResultsFile(data + "SN1001.txt", earlier));
    RecordContext when;
    when.savedAt = "2026-12-14T09:00:00Z";
    ASSERT_EQ(RecordSavedTest(StoreConfigFromSettings(m_pContext->m_settings, data), earlier,
                              data + "SN1001.txt", when)
                  .outcome,
              RecordOutcome::Inserted);
    // From -30 to -20 in steps of 0.5 makes 10 / 0.5 + 1 = 21 points, the upper limit checked at
    // the end.
    m_dir.Write("Plans/Other.swp", DefinitionText({{-30.0f, -20.0f, 0.5f}}));
    // Slows the model so that the sweep is still under way while two Escape questions are asked
    // and answered.
    m_model.Config().m_nMeasureDelayMs = 20;
    ScopedSimPort sim(m_pContext->m_comm, m_model);
    CreateCommObjects(*m_pContext, kNoWindow);
    m_pContext->m_settings.WriteProfileString("Previous", "Serial", "SN0999");

    PowerSweepDialog dialog(*m_pDoc, *m_pContext, nullptr);
    auto* serial = qobject_cast<QLineEdit*>(dialog.Control(IDC_SERIAL));
    auto* start = qobject_cast<QPushButton*>(dialog.Control(IDC_START));
    // Every question is answered from this list, and its text kept.
    std::vector<QMessageBox::StandardButton> answers;
    std::vector<std::string> questions;
    QTimer answering;
    // Polls for a message box every 20 ms. With no box open the active modal widget is the dialog
    // itself, the cast gives null and nothing happens. A box is left alone while the list is
    // empty, so each entry answers exactly one question and an unexpected one is not clicked away.
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || answers.empty())
            return;
        questions.push_back(box->text().toStdString());
        const QMessageBox::StandardButton answer = answers.front();
        answers.erase(answers.begin());
        box->button(answer)->click();
    });
    answering.start(20);
    // Each flag starts at the value that fails its check, so a callback that returns early cannot
    // pass the test.
    bool focused = false, startedByFirstEnter = true, started = false, keptByNo = false;
    QTimer::singleShot(0, &dialog, [&] {
        if (!Spin([&] { return start->isEnabled(); }))
            return;
        // The dialog is the active window, as a window manager makes it.
        dialog.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&dialog);
        // The previous number must be selected as well as focused: only then do the scanner's
        // characters replace "SN0999" instead of being added to it.
        focused = QApplication::focusWidget() == serial && serial->selectedText() == "SN0999";
        QTest::keyClicks(serial, "SN1001"); // over the previous number, as a scanner types
        // Set before the key press, because the question may open, and need its answer, before
        // keyClick returns.
        answers = {QMessageBox::Yes};
        QTest::keyClick(serial, Qt::Key_Return);
        Spin([&] { return !questions.empty(); });
        // Read after the first question was answered and before the second Enter, so it shows
        // whether answering Yes alone started the sweep.
        startedByFirstEnter = dialog.Sweep().SweepUnderWay();
        QTest::keyClick(serial, Qt::Key_Return);
        // Two stored points prove that the sweep is really measuring before Escape is pressed.
        started = Spin([&] { return m_pDoc->m_nCount >= 2; });
        answers = {QMessageBox::No};
        QTest::keyClick(&dialog, Qt::Key_Escape);
        Spin([&] { return questions.size() == 2; });
        keptByNo = dialog.Sweep().IsRunning() && !dialog.Sweep().IsCancelling();
        answers = {QMessageBox::Yes};
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    // Ends a stuck run: -1 is neither Accepted nor Rejected, so the result check fails instead of
    // the test hanging.
    QTimer::singleShot(60000, &dialog, [&] { dialog.done(-1); });
    const int result = dialog.exec();
    EXPECT_TRUE(focused);
    EXPECT_FALSE(startedByFirstEnter);
    EXPECT_TRUE(started);
    EXPECT_TRUE(keptByNo);
    EXPECT_EQ(result, QDialog::Accepted); // Cancel ends the test at the instrument
    // One question about the unit and two about stopping. A second question about the unit, at the
    // second Enter, would make it four.
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0],
              "SN1001: tested 1 time, last PASS on 2026-12-14.\n\nTest this unit again?");
    EXPECT_EQ(questions[1], "Stop the sweep? The points measured so far are kept.");
    // The cancelled sweep keeps its points but must not have finished: more than 0 and fewer than
    // the 21 of the definition.
    EXPECT_GT(m_pDoc->m_nCount, 0);
    EXPECT_LT(m_pDoc->m_nCount, 21);
}

TEST_F(PowerSweepDialogTest, MessageBoxAnswers) {
    PowerSweepDialog dialog(*m_pDoc, *m_pContext, nullptr);
    // Escape has to give a definite answer for each button set: with OK alone it counts as OK,
    // with OK and Cancel it counts as Cancel.
    const struct {
        MessageButtons buttons;
        QMessageBox::StandardButtons shown;
        QMessageBox::StandardButton press; // NoButton: Escape
        int answer;
    } cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MessageButtons::Ok, QMessageBox::Ok, QMessageBox::NoButton, IDOK},
        {MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, IDOK},
        {MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
         IDCANCEL},
        {MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton,
         IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.press));
        QMessageBox* seen = nullptr;
        QMessageBox::StandardButtons shown;
        std::string title, text;
        bool ownedByDialog = false;
        // MessageBox blocks until it is answered, so the callback is queued first and runs in the
        // box's event loop. It copies everything out before closing the box; afterwards the
        // pointer is only compared with null, as the box may be gone.
        QTimer::singleShot(0, &dialog, [&] {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!seen)
                return;
            shown = seen->standardButtons();
            title = seen->windowTitle().toStdString();
            text = seen->text().toStdString();
            ownedByDialog = seen->parent() == &dialog;
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(seen, Qt::Key_Escape);
            else
                seen->button(c.press)->click();
        });
        EXPECT_EQ(dialog.MessageBox("Data out of range, continue with test?", "Error", c.buttons,
                                    MessageKind::Warning),
                  c.answer);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(title, "Error");
        EXPECT_EQ(text, "Data out of range, continue with test?");
        EXPECT_TRUE(ownedByDialog);
    }
}

// Run Sweep with the real widgets: choose the definition in the list, then START (a whole
// sweep; the document gets the model's points and the dialog closes with OK) or Escape before
// the start (nothing is done to the document).
TEST_F(PowerSweepDialogTest, RunThroughTheWidgets) {
    const struct {
        const char* name;
        bool start;
        int result;
        int points;
    } cases[] = {
        {"START", true, QDialog::Accepted, 5},
        {"Escape", false, QDialog::Rejected, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case starts with an empty command log, so the check of the last
        // commands sees this run alone. It is replaced before the port is attached to it.
        m_model = InstrumentModel();
        m_model.Config().m_nMeasureDelayMs = 5; // a running sweep lets the window repaint
        // The document is shared by both cases. Without this the five points of the first would
        // remain and the Escape case could not expect 0.
        m_pDoc->ClearPoints();
        // Other.swp has a single point, so a sweep that ran the wrong definition would show up in
        // the point count.
        m_dir.Write("Plans/Other.swp", DefinitionText({{-10.0f, -10.0f, 1.0f}}));
        // The first segment gives -30, -29 and -28, the second -25.5 and -25, which makes the five
        // points expected.
        m_dir.Write("Plans/Test.swp",
                    DefinitionText({{-30.0f, -28.0f, 1.0f}, {-25.5f, -25.0f, 0.5f}}, "dBm",
                                   "5:65 MHz", "40 MHz"));
        ScopedSimPort sim(m_pContext->m_comm, m_model);
        CreateCommObjects(*m_pContext, kNoWindow);

        QWidget parent;
        parent.setGeometry(100, 50, 1000, 700);
        parent.show();
        PowerSweepDialog dialog(*m_pDoc, *m_pContext, &parent);
        auto* list = qobject_cast<QComboBox*>(dialog.Control(IDC_SETUP_LIST));
        auto* start = qobject_cast<QPushButton*>(dialog.Control(IDC_START));
        auto* technician = qobject_cast<QLineEdit*>(dialog.Control(IDC_TECHNICIAN));
        bool ready = false;
        QRect placed;
        QTimer::singleShot(0, &dialog, [&] {
            // Taken once the dialog's loop runs, when the dialog has been shown and placed.
            placed = dialog.frameGeometry();
            ready = Spin([&] { return start->isEnabled(); });
            if (!ready)
                return;
            // The definition "Test" is chosen with the keyboard, as a user would.
            list->setFocus();
            const int wanted = list->findText("Test");
            // One key press moves one entry, towards the wanted index from either side, so the
            // test does not depend on the order of the list. In the second case "Test" is already
            // the remembered name, and no key may be needed.
            while (list->currentIndex() != wanted) {
                QTest::keyClick(list, list->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
            }
            // keyClicks adds to what the field holds, so a name left from an earlier run has to go
            // first.
            technician->clear();
            QTest::keyClicks(technician, "Ann");
            if (c.start) {
                QTest::mouseClick(start, Qt::LeftButton);
            } else {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
        });
        // A broken run must not hang the test.
        QTimer::singleShot(60000, &dialog, [&] { dialog.done(-1); });
        const int result = dialog.exec();

        ASSERT_TRUE(ready);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_pContext->m_values.m_strListName, "Test");
        // Right edge 10 pixels inside the parent's, vertically at half the parent's height.
        EXPECT_EQ(placed.right(), parent.frameGeometry().right() - 10);
        // The parent's own top is not part of the sum: with a parent 700 high and a dialog 400
        // high, the top is 350 - 200 = 150.
        EXPECT_EQ(placed.top(), parent.frameGeometry().height() / 2 - placed.height() / 2);
        // The definition's range text picked the button of the instrument's label.
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog.Control(IDC_RANGE2))->isChecked());
        EXPECT_FALSE(qobject_cast<QRadioButton*>(dialog.Control(IDC_RANGE1))->isChecked());
        EXPECT_EQ(Text(dialog.Control(IDC_RANGE3)), "50:550 MHz");
        // An assertion rather than an expectation, because the loop below indexes the points up to
        // this count.
        ASSERT_EQ(m_pDoc->m_nCount, c.points);
        if (c.start) {
            EXPECT_EQ(m_pDoc->m_strTestName, "Test");
            EXPECT_EQ(m_pDoc->m_strTechnician, "Ann");
            EXPECT_EQ(Text(dialog.Control(IDC_STATUS)), "Test complete.");
            auto* bar = qobject_cast<QProgressBar*>(dialog.Control(IDC_PROGRESS));
            EXPECT_EQ(bar->value(), bar->maximum());
            // The levels are in hundredths, so -2550 stands for -25.5, and they run through both
            // segments in sweep order.
            const int levels[] = {-3000, -2900, -2800, -2550, -2500};
            for (int i = 0; i < c.points; ++i) {
                // A default configuration is enough for the prediction, since the model differs
                // from it only in its measuring delay.
                const Reading r = PredictedReading(InstrumentConfig{}, levels[i]);
                const MeasurementPoint& p = m_pDoc->m_pPoints[static_cast<std::size_t>(i)];
                // Exact comparison of floats works here because the expected value is an integer
                // divided by 100.0f, not a sum of steps that could gather rounding errors.
                EXPECT_EQ(p.input, static_cast<float>(levels[i]) / 100.0f) << i;
                EXPECT_EQ(p.carrier, static_cast<float>(r.carrier) / 100.0f) << i;
                EXPECT_EQ(p.noise, static_cast<float>(r.noise) / 100.0f) << i;
                EXPECT_EQ(p.npr, static_cast<float>(r.npr) / 100.0f) << i;
            }
            EXPECT_EQ(Tail(m_model.CommandLog(), 2), (std::vector<std::string>{"A031F0000", "Q"}));
        }
        // Done inside the loop, while this case's simulated port still exists; the next case
        // attaches a new port and creates its own comm objects.
        DestroyCommObjects(*m_pContext);
    }
}

} // namespace
