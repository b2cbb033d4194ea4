// The Qt hosts of the small dialogs, offscreen: the connect dialog with its note window over
// the in-process instrument model on the program's Qt event loop, the port setup's entries,
// Graph Setup's unit change and placement, Header Information, and Copy's clipboard image.

#include "context/ProgramContext.h"
#include "dialogs/ComSetupDialog.h"
#include "dialogs/CommCommands.h"
#include "dialogs/ConnectDialog.h"
#include "dialogs/GraphSetupDialog.h"
#include "dialogs/HdrInfoDialog.h"
#include "dialogs/ViewCommands.h"
#include "graph/GraphTestSupport.h"
#include "graph/VorlaneView.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtSurface.h"
#include "sim/SimTransport.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "toolkit/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `step` on the Qt loop every 20 ms until it returns true (or 30 s have passed).
void Every20ms(const std::function<bool()>& step) {
    // The timer and clock live on the heap because they must outlast this function: it returns at
    // once, and the polling starts only when the caller enters an event loop. The callback copies
    // `step`, but whatever `step` captures by reference must stay alive until the timer stops.
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, step] {
        if (step() || clock->elapsed() > 30000) {
            // The timer is stopped first so that no further tick can use the deleted clock. It
            // goes through deleteLater because this code runs inside its own timeout signal; the
            // clock is a plain object and can be deleted directly.
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start(20);
}

std::string LabelText(QWidget* w) {
    // qobject_cast gives null for a null pointer as well as for another kind of widget, so a wrong
    // or absent control shows up as "?" in a failed comparison and not as a crash.
    auto* label = qobject_cast<QLabel*>(w);
    return label ? label->text().toStdString() : "?";
}

// Records the text of the "Note" window each time it is shown.
class NoteWatcher : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* note = qobject_cast<QDialog*>(object);
        // Installed on the application, the filter sees the events of the objects in the main
        // thread, so it picks out the window by type, event and title. The label is read at the
        // moment of the Show event, which catches a note that is hidden again before a 20 ms poll
        // would see it.
        if (note && event->type() == QEvent::Show && note->windowTitle() == "Note") {
            shown.push_back(LabelText(note->findChild<QLabel*>()));
        }
        // False lets the event go on to its receiver; true would swallow it and change what the
        // test observes.
        return false;
    }
    std::vector<std::string> shown;
};

// Connects the program context to an in-process instrument through a port factory. The destructor
// body ends the comm objects while the members they work with still exist.
class ConnectDialogTest : public ::testing::Test {
protected:
    ConnectDialogTest() { m_context.m_comm.SetPortFactory(MakeSimPortFactory(m_model)); }
    ~ConnectDialogTest() override { DestroyCommObjects(m_context); }

    QtEventLoop m_loop;
    RecordingProcessLauncher m_launcher;
    TempDir m_dir;
    InstrumentModel m_model;
    // Declared last because it is built from the loop, the launcher and the directory above it. It
    // is therefore destroyed first, before the model its port factory was made from.
    ProgramContext m_context{m_loop, m_launcher, Profile(m_dir.Path("Vorlane.ini"))};
};

// Runs one dialog twice, first to a verified connection and then to a refusal. Run() does not
// return until the dialog ends, so each user action is scheduled with Every20ms before the call
// and takes place inside the dialog's own loop.
TEST_F(ConnectDialogTest, ConnectsWhileTheNoteIsUpAndOutlivesTheWindowItWasOpenedFrom) {
    QWidget home;
    home.resize(800, 600);
    home.show();
    auto dialog = std::make_unique<ConnectDialog>(m_context, &home);
    EXPECT_EQ(dialog->windowTitle(), "Connect to KVAX 7300");
    EXPECT_EQ(qobject_cast<QPushButton*>(dialog->Control(CConnect::IDC_CONNECT))->text(),
              "CONNECT");
    EXPECT_TRUE(qobject_cast<QPushButton*>(dialog->Control(IDOK))->isDefault());

    auto view = std::make_unique<QWidget>(&home);
    // Every showing of the note, as it happens (the answer may come before any timer would look).
    NoteWatcher watcher;
    qApp->installEventFilter(&watcher);
    CreateCommObjects(m_context, kNoWindow);
    Every20ms([&] {
        if (LabelText(dialog->Control(CConnect::IDC_STATUS)) != "Connection verified.")
            return false;
        // OK is pressed only after the status text reports success; until then the step returns
        // false and is tried again 20 ms later.
        qobject_cast<QPushButton*>(dialog->Control(IDOK))->click();
        return true;
    });
    EXPECT_EQ(dialog->Run(view.get()), IDOK);
    qApp->removeEventFilter(&watcher);
    // The exact list also proves that the note was shown once and for port 1 alone.
    EXPECT_EQ(watcher.shown, std::vector<std::string>{"Reading port 1..."});
    EXPECT_FALSE(dialog->NoteWindow()->isModal());
    EXPECT_FALSE(dialog->NoteWindow()->isVisible());
    EXPECT_EQ(LabelText(dialog->Control(CConnect::IDC_MODEL)), "KVAX 7300");
    // Run() was given the view, yet the parent is still the home window. Qt deletes children with
    // their parent, so a dialog reparented to the view would be gone after the view's reset below.
    EXPECT_EQ(dialog->parentWidget(), &home);

    // The view closes; the dialog lives on and opens again for the next Connect.
    view.reset();
    // A busy count of 1 makes this attempt end in the "allocated to another port" box that the
    // next step waits for.
    m_model.Config().m_nBusyCount = 1;
    CreateCommObjects(m_context, kNoWindow);
    bool noteUpDuringBox = false;
    Every20ms([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return false;
        EXPECT_EQ(box->text().toStdString(),
                  "KVAX 7300 is allocated to another port.  Please try again later.");
        EXPECT_EQ(box->windowTitle(), "Note");
        // Noted while the box is up, because after Run() has returned the note's state during the
        // box can no longer be read.
        noteUpDuringBox = dialog->NoteWindow()->isVisible();
        box->accept();
        // Cancel is queued, not clicked here: accept() only asks the box's loop to end, and this
        // callback has to return before that can happen. The dialog behind the box gets its click
        // afterwards.
        QTimer::singleShot(0,
                           [&] { qobject_cast<QPushButton*>(dialog->Control(IDCANCEL))->click(); });
        return true;
    });
    EXPECT_EQ(dialog->Run(nullptr), IDCANCEL);
    EXPECT_TRUE(noteUpDuringBox);
}

TEST_F(ConnectDialogTest, SetupComPortThenConnectFollowsOnOkAndNothingOnCancel) {
    // Declared before the commands and the view, so it is destroyed after them. The view is a
    // child on the stack and has to go before its parent, which would otherwise delete it.
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    CommCommands commands(m_context, [&mainWindow] { return &mainWindow; });
    std::vector<std::string> seen;
    Every20ms([&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* setup = qobject_cast<ComSetupDialog*>(modal)) {
            seen.push_back("setup");
            qobject_cast<QPushButton*>(setup->Control(IDCANCEL))->click();
            return true;
        }
        return false;
    });
    commands.OnMainSetupComPort(kNoWindow);
    EXPECT_EQ(seen, std::vector<std::string>{"setup"});
    // No instrument object and an empty command log show that Cancel in the port setup ended the
    // command before any connection was tried.
    EXPECT_EQ(m_context.m_commObjects.m_pInstrument, nullptr);
    EXPECT_TRUE(m_model.CommandLog().empty());

    seen.clear();
    Every20ms([&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* setup = qobject_cast<ComSetupDialog*>(modal)) {
            // Recorded once only, since the timer keeps running after the click on OK and a later
            // tick could meet the setup dialog again.
            if (seen.empty())
                seen.push_back("setup");
            // Entry 0 is "Auto", so an entry's index equals its port number: index 2 is COM2,
            // which is why "connected on 2" and a stored Port of 2 are expected below.
            qobject_cast<QComboBox*>(setup->Control(CComSetup::IDC_PORT))->setCurrentIndex(2);
            qobject_cast<QPushButton*>(setup->Control(IDOK))->click();
        } else if (auto* connect = qobject_cast<ConnectDialog*>(modal)) {
            if (LabelText(connect->Control(CConnect::IDC_STATUS)) != "Connection verified.")
                return false;
            seen.push_back("connected on " + std::to_string(m_context.m_commObjects.m_nPortUsed));
            qobject_cast<QPushButton*>(connect->Control(IDOK))->click();
            return true;
        }
        return false;
    });
    // One call covers both dialogs: the step above answers the setup, returns false to stay
    // active, and then answers the connect dialog that follows.
    commands.OnMainSetupComPort(kNoWindow);
    EXPECT_EQ(seen, (std::vector<std::string>{"setup", "connected on 2"}));
    EXPECT_EQ(m_context.m_settings.GetProfileInt("Communication", "Port", -1), 2);

    // The view's Connect keeps its dialog for the next time.
    QWidget view(&mainWindow);
    Every20ms([&] {
        auto* connect = qobject_cast<ConnectDialog*>(QApplication::activeModalWidget());
        if (!connect || LabelText(connect->Control(CConnect::IDC_STATUS)) != "Connection verified.")
            return false;
        qobject_cast<QPushButton*>(connect->Control(IDOK))->click();
        return true;
    });
    commands.OnViewConnect(&view, kNoWindow);
    ASSERT_NE(commands.KeptConnectDialog(), nullptr);
    // The command was started from the view, but the kept dialog belongs to the main window and so
    // does not die with the view.
    EXPECT_EQ(commands.KeptConnectDialog()->parentWidget(), &mainWindow);
}

TEST(ComSetupDialogTest, EntriesWithTheirDevicesAndOkStoresThePort) {
    TempDir dir;
    Profile settings(dir.Path("Vorlane.ini"));
    settings.WriteProfileString("Communication", "Com2", "/dev/ttyUSB0");
    // The device list is handed in as a function, so the test does not depend on the serial
    // devices of the machine it runs on.
    ComSetupDialog dialog(settings, nullptr, [] {
        return std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyACM0"};
    });
    EXPECT_EQ(dialog.windowTitle(), "Com Port Setup");
    auto* combo = qobject_cast<QComboBox*>(dialog.Control(CComSetup::IDC_PORT));
    ASSERT_NE(combo, nullptr);
    // "Auto" plus COM1 to COM14 make 15 entries; the two devices in the list add none.
    ASSERT_EQ(combo->count(), 15);
    EXPECT_EQ(combo->itemText(0), "Auto");
    EXPECT_EQ(combo->itemText(14), "COM14");
    EXPECT_EQ(combo->currentText(), "COM1");
    // The device name is in the model's second column, beside the entry text. COM2 shows the
    // device mapped in the settings, while COM3 has no mapping and shows the default, whose number
    // is one lower: /dev/ttyS2.
    EXPECT_EQ(combo->model()->index(2, 1).data().toString(), "/dev/ttyUSB0");
    EXPECT_EQ(combo->model()->index(3, 1).data().toString(), "/dev/ttyS2");
    EXPECT_FALSE(dialog.findChildren<QLabel*>().isEmpty());
    bool prompt = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        prompt |= label->text() == "Select the com port to use.";
    EXPECT_TRUE(prompt);

    combo->setCurrentIndex(0);
    // The dialog is never run. The click calls the handler directly, and result() then holds what
    // exec() would have returned.
    qobject_cast<QPushButton*>(dialog.Control(IDOK))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Automatic search is stored as port 0. The default of -1 tells a stored 0 from a key that was
    // never written.
    EXPECT_EQ(settings.GetProfileInt("Communication", "Port", -1), 0);
    EXPECT_EQ(settings.GetProfileInt("Communication", "PortUsed", -1), 0);
}

TEST(GraphSetupDialogTest, PlacedBesideTheOwnerAndUnitButtonsConvertTheXLimits) {
    auto doc = MakeFivePointDoc();
    doc->m_fGraphXMin = -50.0f;
    doc->m_fGraphXMax = 10.0f;
    QWidget owner;
    owner.setGeometry(100, 100, 900, 700);
    owner.show();
    int redraws = 0;
    GraphSetupDialog dialog(*doc, &owner, [&] { ++redraws; });
    EXPECT_EQ(dialog.windowTitle(), "Graph Setup");
    Every20ms([&] {
        // The placement can be checked only once the dialog is on screen, so the step waits for
        // that inside exec().
        if (!dialog.isVisible())
            return false;
        const QRect frame = dialog.frameGeometry();
        // QRect::right() is the last column inside the rectangle, so 1 is added on both sides to
        // compare outer edges: the dialog's frame ends 10 pixels inside the owner's.
        EXPECT_EQ(frame.right() + 1, owner.frameGeometry().right() + 1 - 10);
        qobject_cast<QRadioButton*>(dialog.Control(CGraphSetup::IDC_DBMV))->click();
        // From dBm to dBmV the limits move up by 48.75: -50 becomes -1.25 and 10 becomes 58.75.
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(CGraphSetup::IDC_XMIN))->text(), "-1.25");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(CGraphSetup::IDC_XMAX))->text(), "58.75");
        EXPECT_EQ(LabelText(dialog.Control(CGraphSetup::IDC_UNIT_LABEL)), "dBmV");
        qobject_cast<QLineEdit*>(dialog.Control(CGraphSetup::IDC_YMAX))->setText("80");
        qobject_cast<QPushButton*>(dialog.Control(CGraphSetup::IDC_APPLY))->click();
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return true;
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Apply accounts for the single redraw; neither the unit button nor Escape asked for one.
    EXPECT_EQ(redraws, 1);
    // Escape rejects the dialog but takes back neither the unit, set as soon as its button was
    // clicked, nor the Y maximum stored by Apply.
    EXPECT_EQ(doc->m_nUnits, 1);
    EXPECT_EQ(doc->m_fGraphYMax, 80.0f);
}

TEST(HdrInfoDialogTest, SunkenValueLabelsAndOk) {
    auto doc = MakeFivePointDoc();
    HdrInfoDialog dialog(*doc, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Header Information");
    auto* name = qobject_cast<QLabel*>(dialog.Control(CHdrInfo::IDC_FILE_NAME));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Run1.txt");
    EXPECT_EQ(name->frameShadow(), QFrame::Sunken);
    qobject_cast<QLineEdit*>(dialog.Control(CHdrInfo::IDC_NOTES))->setText("re-tested");
    qobject_cast<QPushButton*>(dialog.Control(IDOK))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(doc->m_strNotes, "re-tested");
}

// Notes in the files' code page and a results file with a UTF-8 name show as every program
// shows them, and OK gives the bytes back unchanged.
TEST(HdrInfoDialogTest, EightBitNotesAndFileNamesShowAndComeBackUnchanged) {
    auto doc = MakeFivePointDoc();
    // A hex escape runs on through every hex digit that follows it. Here each one ends at an "r",
    // a space or the closing quote; a letter from a to f or a digit straight after it would change
    // the byte.
    doc->m_strFileName = "/data/Verst\xc3\xa4rker.txt";
    doc->m_strNotes = "Gain \x96 3 dB, 5\x80 \x81";
    HdrInfoDialog dialog(*doc, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(CHdrInfo::IDC_FILE_NAME))->text(),
              QString::fromUtf8("Verst\u00e4rker.txt"));
    auto* notes = qobject_cast<QLineEdit*>(dialog.Control(CHdrInfo::IDC_NOTES));
    // The notes are read as Windows-1252: byte 0x96 is an en dash and 0x80 the euro sign. 0x81 has
    // no character there and is carried as U+0081, which lets OK restore the same byte.
    EXPECT_EQ(notes->text(), QString::fromUtf8("Gain \u2013 3 dB, 5\u20ac \u0081"));
    qobject_cast<QPushButton*>(dialog.Control(IDOK))->click();
    EXPECT_EQ(doc->m_strNotes, "Gain \x96 3 dB, 5\x80 \x81");
}

TEST(CopyTest, TheClipboardHoldsThePageImageOfTheCopyGeometry) {
    auto doc = MakeFivePointDoc();
    FakeHost host;
    host.client = {0, 0, 700, 500}; // narrower than the page: the rest of the image is not filled
    CVorlaneView view(*doc, host);
    view.AddOverlay(MakeFivePointDoc(40.0f, 8.0f, "Run2.txt"));
    view.OnInitialUpdate();
    {
        // The image is declared before the painter so that it outlives it; a painter must end
        // before its paint device is destroyed. This first draw comes before the copy because the
        // expected image height uses the line count it leaves in the view.
        QImage screen(700, 500, QImage::Format_RGB32);
        QPainter painter(&screen);
        QtSurface surface(painter, 96, 500);
        view.OnPrepareDC(surface, false);
        view.OnDraw(surface);
    }
    const int lastDrawLines = view.m_nGraphLines;
    // c and h of the 10-point "Arial" at 96 dpi.
    int c = 0, h = 0;
    {
        // A one-pixel image is enough, since only the font's metrics at 96 dpi are wanted and
        // nothing is drawn.
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        QtSurface surface(painter, 96, 1);
        surface.SelectFont(surface.PointFont(100, "Arial"));
        c = surface.GetTextMetrics().aveCharWidth;
        h = surface.GetTextMetrics().height;
    }
    ASSERT_GT(c, 0);
    // Emptied first, so that the image found afterwards can only come from the copy.
    QGuiApplication::clipboard()->clear();
    CopyPageToClipboard(view, host.client);
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 120 * c);
    // The size follows the font, not the client area. Were c 7, h 16 and the line count 20, the
    // image would be 840 wide and (20 + 1 + 12) * 16 = 528 high.
    EXPECT_EQ(image.height(), (lastDrawLines + 1 + 12) * h);
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::white));
    // This pixel lies to the right of the 700-pixel client area, where the page's white background
    // does not reach. That needs an image wider than the client area, so c must be at least 6.
    EXPECT_EQ(QColor(image.pixel(image.width() - 2, 5)), QColor(Qt::black));
    EXPECT_FALSE(view.m_bCopyRender);
    // The page itself is drawn: some pixels of the client area are neither white nor black.
    int drawn = 0;
    // Every third pixel in both directions is sampled. The scan stops at x = 700 because the
    // unfilled black strip beyond it would count as drawn.
    for (int y = 0; y < 500 && y < image.height(); y += 3)
        for (int x = 0; x < 700; x += 3)
            drawn += QColor(image.pixel(x, y)) != QColor(Qt::white);
    EXPECT_GT(drawn, 100);
}

} // namespace
