// The Brondel program's Qt host, offscreen: its windows and menus, the list edited in place
// through real key and mouse events, the form's buttons, the close questions, a round trip
// read back by vorlane-cli, and the program started with a path holding blanks.

#include "ChildWindow.h"
#include "DefinitionForm.h"
#include "MainWindow.h"
#include "ScriptedViewControls.h"
#include "SegmentListWidget.h"
#include "editor/BrondelApp.h"
#include "editor/MainFrame.h"
#include "platform/ProcessLauncher.h"
#include "platform/Text.h"
#include "toolkit/ChildProcess.h"
#include "toolkit/QtWait.h"
#include "toolkit/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

class BrondelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir.Path("Plans"));
        m_pApp = std::make_unique<CBrondelApp>(SetupPaths(m_dir.Path("Brondel")), m_ui);
        m_pWindow = std::make_unique<MainWindow>(*m_pApp, m_ui);
        m_pWindow->show();
        m_pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
    }
    void TearDown() override {
        // Whatever is left is discarded without questions.
        for (ChildWindow* child : m_pWindow->Children()) {
            child->Document().SetModifiedFlag(false);
            child->Form()->View().List().SetModified(0);
        }
        m_ui.m_answers.assign(20, IDNO);
        m_pWindow.reset();
    }

    ChildWindow* Child() { return m_pWindow->ActiveChild(); }
    DefinitionForm* Form() { return Child()->Form(); }
    SegmentListWidget* List() { return Form()->List(); }
    QLineEdit* Editor() { return List()->Editor(); }
    std::string Cell(int row, int col) { return List()->GetItemText(row, col); }
    void ClickCell(int row, int col) {
        const QRect rect = List()->visualRect(List()->model()->index(row, col));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_TRUE(Editor() && Editor()->isVisible());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(Editor(), key, modifiers);
    }
    void Type(const char* text) {
        Editor()->selectAll();
        QTest::keyClicks(Editor(), text);
    }
    QWidget* Control(int id) { return Form()->Control(id); }

    TempDir m_dir;
    ScriptedUi m_ui;
    std::unique_ptr<CBrondelApp> m_pApp;
    std::unique_ptr<MainWindow> m_pWindow;
};

TEST_F(BrondelWindow, StartsWithANewDefinitionAndTheDocumentMenu) {
    EXPECT_EQ(m_pWindow->MenuId(), 128);
    EXPECT_FALSE(m_pWindow->Action(ID_FILE_SAVE)->isEnabled());
    ASSERT_TRUE(m_pWindow->ProcessShellCommand(CBrondelApp::ParseCommandLine({})));
    ASSERT_TRUE(Child());
    EXPECT_EQ(Child()->Title(), "SwpDef1");
    EXPECT_EQ(m_pWindow->windowTitle(), "Brondel - SwpDef1[*]");
    EXPECT_EQ(m_pWindow->MenuId(), 129);
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY,
                   ID_EDIT_PASTE}) {
        EXPECT_FALSE(m_pWindow->Action(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(m_pWindow->Action(ID_FILE_SAVE)->isEnabled());
    m_pWindow->NewDocument();
    EXPECT_EQ(Child()->Title(), "SwpDef2");
    // The list as the form lays it out.
    EXPECT_EQ(List()->columnWidth(0), 62);
    EXPECT_EQ(List()->columnWidth(2), 62);
    EXPECT_EQ(List()->rowHeight(0), 22);
    EXPECT_EQ(List()->horizontalHeaderItem(2)->text(), "Size");
    EXPECT_TRUE(m_ui.m_boxes.empty());
}

TEST_F(BrondelWindow, WindowKeysAndTheModifiedMark) {
    ChildWindow* first = m_pWindow->NewDocument();
    ChildWindow* second = m_pWindow->NewDocument();
    ASSERT_EQ(Child(), second);
    QTest::keyClick(m_pWindow.get(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(Child(), first);

    // A change marks the window's title and the program's, and the Window menu's entry.
    EXPECT_FALSE(first->isWindowModified());
    first->Document().SetModifiedFlag(true);
    EXPECT_TRUE(first->isWindowModified());
    EXPECT_TRUE(m_pWindow->isWindowModified());
    QStringList entries;
    for (QAction* menu : m_pWindow->menuBar()->actions()) {
        if (menu->text() == "&Window") {
            for (QAction* item : menu->menu()->actions())
                entries << item->text();
        }
    }
    EXPECT_TRUE(entries.contains("&1 SwpDef1*")) << entries.join('|').toStdString();

    // Ctrl+F4 closes the active window, asking first about its changes (Cancel keeps it).
    m_ui.m_answers = {IDCANCEL};
    QTest::keyClick(Control(IDC_YMAX), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_pWindow->Children().size(), 2);
    first->Document().SetModifiedFlag(false);
    QTest::keyClick(Control(IDC_YMAX), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(Spin([this] { return m_pWindow->Children().size() == 1; }));
    EXPECT_EQ(Child(), second);

    // With the focus outside every child window (the main window's own), the main window
    // holds the key.
    m_pWindow->NewDocument();
    m_pWindow->show();
    m_pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_pWindow->setFocus();
    ASSERT_TRUE(Spin([this] { return QApplication::focusWidget() == m_pWindow.get(); }));
    QTest::keyClick(m_pWindow.get(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(Spin([this] { return m_pWindow->Children().size() == 1; }));
}

TEST_F(BrondelWindow, TheListIsEditedInPlace) {
    m_pWindow->NewDocument();
    CEditListCtrl& list = Form()->View().List();
    // Visiting cells without typing changes nothing.
    ClickCell(0, 0);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(list.IsModified(), 0);
    // Shift+Tab on (0, 0) and Up on row 0 stay.
    ClickCell(0, 0);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Up);
    EXPECT_EQ(list.m_nRow, 0);
    EXPECT_EQ(list.m_nCol, 0);
    EXPECT_EQ(list.IsModified(), 0);

    // " 12.5 " goes in as 12.5; Tab from the last cell grows a row that continues this one.
    ClickCell(0, 1);
    Type(" 12.5 ");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Cell(0, 1), "12.5");
    EXPECT_EQ(list.IsModified(), 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(List()->rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), "12.5");
    EXPECT_EQ(Cell(1, 1), "12.5");
    EXPECT_EQ(Cell(1, 2), "1.00");
    EXPECT_EQ(Editor()->text(), "12.5");
    EXPECT_EQ(Editor()->geometry().top(), List()->visualRect(List()->model()->index(1, 0)).top());

    // Delete Step removes the current row; on the only row it does nothing.
    QTest::mouseClick(Control(IDC_DELETESTEP), Qt::LeftButton);
    EXPECT_EQ(List()->rowCount(), 1);
    QTest::mouseClick(Control(IDC_DELETESTEP), Qt::LeftButton);
    EXPECT_EQ(List()->rowCount(), 1);
}

TEST_F(BrondelWindow, ScrollingWhileEditingKeepsTheTypedText) {
    m_pWindow->NewDocument();
    ClickCell(0, 2);
    for (int i = 0; i < 30; ++i) {
        Key(Qt::Key_Down);
    }
    EXPECT_EQ(List()->rowCount(), 31);
    EXPECT_TRUE(Editor()->isVisible());
    // The current row was kept in view.
    EXPECT_TRUE(List()->viewport()->rect().contains(Editor()->geometry().center()));
    Type("0.5");
    List()->verticalScrollBar()->setValue(0);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(Cell(30, 2), "0.5");
}

TEST_F(BrondelWindow, UnitsAreShownConvertedAndSavedInDbm) {
    m_pWindow->NewDocument();
    QTest::mouseClick(Control(IDC_DBMV), Qt::LeftButton);
    EXPECT_EQ(Cell(0, 0), "-1.25");
    EXPECT_EQ(Cell(0, 1), "58.75");
    EXPECT_EQ(qobject_cast<QLineEdit*>(Control(IDC_XMAX))->text(), "58.75");
    EXPECT_TRUE(
        qobject_cast<QLabel*>(Control(IDC_SUMMARY))->text().contains("Highest level: 58.75 dBmV"));
    const std::string path = m_dir.Path("Plans/Units.swp");
    m_ui.m_chosen.push_back(path);
    m_pWindow->Action(ID_FILE_SAVE)->trigger();
    const std::string written = TempDir::Read(path);
    EXPECT_NE(written.find("Units=dBmV\r\n"), std::string::npos);
    EXPECT_NE(written.find("-50.00\t10.00\t1.00\r\n"), std::string::npos);
    EXPECT_EQ(Child()->Title(), "Units.swp");
    EXPECT_EQ(m_pWindow->windowTitle(), "Brondel - Units.swp[*]");
}

TEST_F(BrondelWindow, CloseAsksYesNoCancelAndEnterInACellRunsIt) {
    m_pWindow->NewDocument();
    auto* name = qobject_cast<QLineEdit*>(Control(IDC_TESTNAME));
    QTest::keyClicks(name, "Amp");
    m_ui.m_answers = {IDCANCEL};
    QTest::mouseClick(Control(IDOK), Qt::LeftButton);
    QTest::qWait(20);
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "Save changes before closing?");
    EXPECT_EQ(m_pWindow->Children().size(), 1);

    // Enter while a cell is being edited runs Close; No closes without saving.
    ClickCell(0, 0);
    m_ui.m_answers = {IDNO};
    Key(Qt::Key_Return);
    EXPECT_TRUE(Spin([this] { return m_pWindow->Children().isEmpty(); }));
    EXPECT_EQ(m_ui.m_boxes.size(), 2u);
    EXPECT_EQ(m_pWindow->MenuId(), 128);
    EXPECT_EQ(m_pWindow->windowTitle(), "Brondel");
}

TEST_F(BrondelWindow, TheCloseBoxAsksForTypedInput) {
    m_pWindow->NewDocument();
    QTest::keyClicks(qobject_cast<QLineEdit*>(Control(IDC_YMAX)), "5");
    m_ui.m_answers = {IDCANCEL};
    EXPECT_FALSE(Child()->close());
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "Save changes to SwpDef1?");
    m_ui.m_answers = {IDCANCEL};
    // Ctrl+F4 is the child window's own close.
    QTest::keyClick(Control(IDC_YMAX), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(m_ui.m_boxes.size(), 2u);
    m_ui.m_boxes.pop_back();
    // Exit asks as well, and Cancel keeps the program.
    m_ui.m_answers = {IDCANCEL};
    EXPECT_FALSE(m_pWindow->close());
    EXPECT_EQ(m_ui.m_boxes.size(), 2u);
    m_ui.m_answers = {IDNO};
    EXPECT_TRUE(m_pWindow->close());
}

TEST_F(BrondelWindow, DroppedFilesOpenAndJoinTheRecentFiles) {
    const std::string a =
        m_dir.Write("Plans/A plan.swp", TempDir::Read(SAMPLE_DATA "Plans/Sample.swp"));
    const std::string b = m_dir.Write("Plans/B.swp", TempDir::Read(SAMPLE_DATA "Plans/Sample.swp"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)),
                  QUrl::fromLocalFile(QString::fromStdString(b))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pWindow.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pWindow.get(), &drop);
    ASSERT_EQ(m_pWindow->Children().size(), 2);
    EXPECT_EQ(Child()->Title(), "B.swp");
    EXPECT_EQ(m_ui.m_boxes.size(), 2u); // one "Read file: " note each
    EXPECT_EQ(m_pApp->Recent().Files(), (std::vector<std::string>{b, a}));
    // The File menu lists them, the newest first; a file that is open already is activated.
    QStringList recent;
    for (QAction* action : m_pWindow->menuBar()->actions().front()->menu()->actions()) {
        if (action->text().startsWith("&1") || action->text().startsWith("&2")) {
            recent << action->text();
        }
    }
    EXPECT_EQ(recent,
              (QStringList{"&1 " + QString::fromStdString(b), "&2 " + QString::fromStdString(a)}));
    EXPECT_EQ(m_pWindow->OpenFile(a), m_pWindow->Children().front());
    EXPECT_EQ(m_pWindow->Children().size(), 2);
}

// Output of "vorlane-cli plan" for a file, line by line.
std::vector<std::string> Plan(const std::string& path) {
    const ProcessRun cli = RunProcess(VORLANE_CLI, {"plan", path});
    std::vector<std::string> lines;
    std::istringstream out(cli.out);
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(BrondelWindow, ARoundTripChangesOnlyWhatWasEdited) {
    const std::string sample =
        m_dir.Write("Plans/Sample.swp", TempDir::Read(SAMPLE_DATA "Plans/Sample.swp"));
    const std::string before = m_dir.Write("before/Sample.swp", TempDir::Read(sample));
    ASSERT_TRUE(m_pWindow->OpenFile(sample));
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "Read file: Sample.swp");
    EXPECT_EQ(Cell(1, 2), "1.00");
    ClickCell(1, 2);
    Type("0.5");
    Key(Qt::Key_Tab);
    QTest::keyClick(Form(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Child()->Document().IsModified());

    const std::vector<std::string> old = Plan(before);
    const std::vector<std::string> now = Plan(sample);
    ASSERT_EQ(old.size(), now.size());
    ASSERT_GT(old.size(), 10u);
    std::vector<std::string> changed;
    for (size_t i = 0; i < old.size(); ++i) {
        if (old[i] != now[i]) {
            changed.push_back(now[i]);
        }
    }
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0], Format("%3d %9.2f %9.2f %9.2f %12.2f %12.2f %6d", 2, -20.0, -1.0, 0.5,
                                 -20.0, -1.0, 39));
    EXPECT_EQ(changed[1], "Total steps:       70 (sweep runs 70)");
}

// Placed beside the test application's window, which is maximized: the right edge of the
// screen would leave a few pixels of the editor visible. The whole window stays on the screen,
// and a place where it fits is kept as asked.
TEST(BrondelPlacement, TheWindowStaysWhollyOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TempDir dir;
    ScriptedUi ui;
    CBrondelApp app(SetupPaths(dir.Path("Brondel")), ui);
    const struct {
        QPoint asked;
        bool kept;
    } cases[] = {{{screen.right() - 80, screen.top() + 40}, false},
                 {{screen.left() + 20, screen.top() + 30}, true},
                 {{screen.right() + 500, screen.bottom() + 300}, false}};
    for (const auto& c : cases) {
        MainWindow window(app, ui);
        window.resize(std::min(600, screen.width() - 60), std::min(400, screen.height() - 60));
        window.PlaceAt(c.asked.x(), c.asked.y());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20); // the placement once the window is shown
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << window.frameGeometry().x() << "," << window.frameGeometry().y();
        EXPECT_EQ(window.frameGeometry().topLeft() == c.asked, c.kept);
        // Moved left, never right of where it was asked for.
        EXPECT_LE(window.frameGeometry().left(), c.asked.x());
    }
    // A window larger than the screen is made smaller.
    EXPECT_EQ(MainWindow::FitRect(QRect(900, 100, 902, 869), QRect(0, 0, 1024, 728)),
              QRect(122, 0, 902, 728));
}

// Brondel started under the settings file the test application runs on (VORLANE_SETTINGS,
// passed on by the test application, or set for both programs): the range and notch buttons
// carry the instrument's labels stored there, not "N/A".
TEST(BrondelSettings, TheLabelsComeFromTheSettingsFileChosen) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path("Plans"));
    const std::string chosen =
        dir.Write("station/kvax.ini", "[Options]\r\nRange1=5:42 MHz\r\nRange2=5:65 MHz\r\n"
                                      "Range3=50:550 MHz\r\nRange4=\r\nNotch1=20 MHz\r\n"
                                      "Notch2=40 MHz\r\nNotch3=310 MHz\r\nNotch4=520 MHz\r\n");
    ::setenv("VORLANE_SETTINGS", chosen.c_str(), 1);
    const EditorPaths paths = SetupPaths(dir.Path("Brondel"));
    ::unsetenv("VORLANE_SETTINGS");
    EXPECT_EQ(paths.OptionsFileName(), chosen);
    EXPECT_EQ(SetupPaths(dir.Path("Brondel")).OptionsFileName(), dir.Path("Vorlane.ini"));

    ScriptedUi ui;
    CBrondelApp app(paths, ui);
    MainWindow window(app, ui);
    ASSERT_TRUE(window.ProcessShellCommand(CBrondelApp::ParseCommandLine({})));
    ASSERT_TRUE(window.ActiveChild());
    DefinitionForm* form = window.ActiveChild()->Form();
    const struct {
        int id;
        const char* text;
        bool enabled;
    } buttons[] = {{IDC_RANGE1, "5:42 MHz", true},
                   {IDC_RANGE3, "50:550 MHz", true},
                   {IDC_RANGE4, "N/A", false},
                   {IDC_NOTCH1, "20 MHz", true},
                   {IDC_NOTCH4, "520 MHz", true}};
    for (const auto& b : buttons) {
        auto* radio = qobject_cast<QRadioButton*>(form->Control(b.id));
        ASSERT_TRUE(radio) << b.id;
        EXPECT_EQ(radio->text().toStdString(), b.text) << b.id;
        EXPECT_EQ(radio->isEnabled(), b.enabled) << b.id;
    }
    window.ActiveChild()->Document().SetModifiedFlag(false);
}

// Brondel started as the test application's Edit starts it: the launcher's argument vector,
// with a definition whose path holds blanks, from an install directory with a blank too. An
// empty definition opens without the "Read file: " note, so the program reaches its recent
// files (in its "Brondel.ini") with nothing to answer.
TEST(BrondelProgram, OpensAPathWithBlanks) {
    TempDir dir;
    const std::string program = dir.Path("Install Dir/Brondel");
    std::filesystem::create_directories(dir.Path("Install Dir"));
    std::filesystem::copy_file(BRONDEL_PATH, program);
    const std::string path = dir.Write("Install Dir/Plans/My Sweep Plan.swp", "");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(SpawnProcessLauncher().Start(program, {program, path}, WindowPosition{300, 200}));

    const std::string ini = dir.Path("Install Dir/Brondel.ini");
    std::string settings;
    for (int i = 0; i < 2000 && settings.find("File1=") == std::string::npos; ++i) {
        ::usleep(10000); // a real program starting: a generous bound of 20 s
        settings = TempDir::Read(ini);
    }
    EXPECT_NE(settings.find("File1=" + path), std::string::npos) << settings;

    // The program stays open with the definition; it is ended here, by its own id.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
        if (!ec && exe == program) {
            ::kill(std::stoi(entry.path().filename().string()), SIGTERM);
        }
    }
}

} // namespace
