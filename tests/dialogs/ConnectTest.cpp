// The connect dialog's logic on the deterministic loop, with the instrument model behind the
// ports that have one and silence behind the others.

#include "dialogs/Connect.h"

#include "ScriptedDialogControls.h"
#include "context/ProgramContext.h"
#include "sim/SimTransport.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kNoResponse = "No response from KVAX 7300. Make sure unit is powered on and "
                                "connected, then press CONNECT to try again.";

class ConnectTest : public ::testing::Test {
protected:
    ConnectTest() {
        // With a limit of 0 this model answers nothing, yet it still logs the commands it
        // receives, so attempts on dead ports can be counted.
        m_silent.Config().m_nSilentAfter = 0;
        // The factory is asked for each port the program opens. It notes the number, picks the
        // instrument mapped to that port or else the silent model, and leaves the rest to the
        // simulated transport.
        m_context.m_comm.SetPortFactory([this](CommContext& comm, WindowHandle owner,
                                               unsigned message, int port, unsigned baud) {
            m_opened.push_back(port);
            auto it = m_instruments.find(port);
            InstrumentModel& model = it == m_instruments.end() ? m_silent : *it->second;
            return MakeSimPortFactory(model)(comm, owner, message, port, baud);
        });
    }
    // The dialog works on the context's communication objects, so it is destroyed before they are.
    ~ConnectTest() override {
        m_pConnect.reset();
        DestroyCommObjects(m_context);
    }

    // The view's Connect: the communication objects anew, then the dialog opens and runs for
    // two minutes of the virtual clock, long enough for every time-out of a search.
    void Connect() {
        CreateCommObjects(m_context, kNoWindow);
        // The dialog object is made once and used again by later calls, as one that is closed and
        // reopened; only the communication objects are new each time.
        if (!m_pConnect)
            m_pConnect = std::make_unique<CConnect>(m_ui, m_context);
        m_pConnect->OnInitDialog();
        Run();
    }
    void Run() {
        // The clock is virtual, so this costs no real time. The longest search here, three ports
        // with two time-outs of 5 s, needs 30 s of the 120.
        m_loop.AdvanceBy(120000);
        m_loop.RunUntilIdle();
    }
    std::string Status() const { return m_ui.GetText(CConnect::IDC_STATUS); }
    int StoredPortUsed() const { return m_settings.GetProfileInt("Communication", "PortUsed", -1); }

    TestEventLoop m_loop;
    RecordingProcessLauncher m_launcher;
    TempDir m_dir;
    // The context is built from the loop, the launcher and a path in the temporary directory, so
    // those three must stay declared above it.
    ProgramContext m_context{m_loop, m_launcher, Profile(m_dir.Path("Vorlane.ini"))};
    const Profile& m_settings = m_context.m_settings;
    InstrumentModel m_instrument;
    InstrumentModel m_silent;
    std::map<int, InstrumentModel*> m_instruments{{1, &m_instrument}};
    std::vector<int> m_opened;
    ScriptedDialogControls m_ui;
    std::unique_ptr<CConnect> m_pConnect;
};

TEST_F(ConnectTest, IdentifiedInstrumentIsVerifiedAndTheNoteGoes) {
    Connect();
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_MODEL), "KVAX 7300");
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_SERIAL), "0012345");
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_VERSION), "V3.00");
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_PROGRAM), "NPR1");
    EXPECT_EQ(Status(), "Connection verified.");
    EXPECT_TRUE(m_ui.m_boxes.empty());
    EXPECT_TRUE(m_ui.m_note.centred);
    EXPECT_FALSE(m_ui.m_note.visible);
    EXPECT_EQ(m_ui.m_note.shownTexts, std::vector<std::string>{"Reading port 1..."});
    EXPECT_EQ(m_instrument.CommandLog().front(), "X");

    // CONNECT again empties serial number and version while it asks; model and program stay.
    m_pConnect->OnConnect();
    EXPECT_EQ(Status(), "Connecting...");
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_SERIAL), "");
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_VERSION), "");
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_MODEL), "KVAX 7300");
    EXPECT_TRUE(m_ui.m_note.visible);
    Run();
    EXPECT_EQ(Status(), "Connection verified.");
}

TEST_F(ConnectTest, AnotherModelIsNamedWithoutAMessageBox) {
    m_instrument.Config().m_strModel = "ZX 900   ";
    Connect();
    EXPECT_EQ(Status(), "INCORRECT DEVICE");
    // Only the first six characters are compared, since the model name is sent padded with blanks.
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_MODEL).substr(0, 6), "ZX 900");
    EXPECT_TRUE(m_ui.m_boxes.empty());
    EXPECT_FALSE(m_ui.m_note.visible);
}

// What counts as a repetition differs by failure. NAK and silence with 2 retries give 1 + 2 = 3
// command frames; a busy instrument is not asked again although 3 retries are allowed; and a bad
// checksum leaves the command log at 1 although one retry is allowed.
TEST_F(ConnectTest, EachFailureHasItsMessageAndNoteRule) {
    struct Case {
        const char* name;
        int retries;
        std::vector<SimFault> faults;
        int busyCount;
        ScriptedDialogControls::Box box;
        // Whether the "Reading port" note is still showing when the message box appears, and also
        // after it. Only the busy case keeps it.
        bool noteStays;
        std::size_t commands; // frames the instrument received
    };
    const Case cases[] = {
        {"busy",
         3,
         {},
         1,
         {"KVAX 7300 is allocated to another port.  Please try again later.", "Note"},
         true,
         1},
        {"NAK",
         2,
         {SimFault::Nak, SimFault::Nak, SimFault::Nak},
         0,
         {"NAK received from KVAX 7300.", "Error"},
         false,
         3},
        {"checksum",
         1,
         {SimFault::BadChecksum, SimFault::BadChecksum},
         0,
         {"Error from KVAX 7300 communication driver.", "Error"},
         false,
         1},
        {"silence on a fixed port",
         2,
         {SimFault::Drop, SimFault::Drop, SimFault::Drop},
         0,
         {kNoResponse, "Error"},
         false,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.WriteProfileInt("Communication", "Port", 1);
        m_settings.WriteProfileInt("Communication", "Retries", c.retries);
        // Assigning a new model clears the command log and any leftover faults, while the pointer
        // in m_instruments stays valid because the object itself remains in place.
        m_instrument = InstrumentModel();
        m_instrument.Config().m_nBusyCount = c.busyCount;
        for (SimFault f : c.faults)
            m_instrument.QueueFaults({f});
        // The controls outlive a single case, so old boxes must go before the size check and the
        // use of index 0 below.
        m_ui.m_boxes.clear();
        m_ui.m_noteVisibleAtBox.clear();
        m_opened.clear();
        Connect();
        ASSERT_EQ(m_ui.m_boxes.size(), 1u);
        EXPECT_EQ(m_ui.m_boxes[0], c.box);
        EXPECT_EQ(m_ui.m_noteVisibleAtBox[0], c.noteStays);
        EXPECT_EQ(m_ui.m_note.visible, c.noteStays);
        EXPECT_EQ(Status(), "Connecting...");
        // A fixed port is never left for another one.
        EXPECT_EQ(m_opened, std::vector<int>{1});
        EXPECT_EQ(m_instrument.CommandLog().size(), c.commands);
        EXPECT_TRUE(m_pConnect->IsOpen());
    }
}

// Port 0 asks for the automatic search, and PortUsed says where it begins. From 17 it tries 17, 18
// and 19 and then gives up, without going back to port 1.
TEST_F(ConnectTest, AutomaticSearchFromTheStoredPortEndsAtPort19) {
    m_instruments.clear();
    m_settings.WriteProfileInt("Communication", "Port", 0);
    m_settings.WriteProfileInt("Communication", "PortUsed", 17);
    Connect();
    EXPECT_EQ(m_opened, (std::vector<int>{17, 18, 19}));
    EXPECT_EQ(m_ui.m_note.shownTexts,
              (std::vector<std::string>{"Reading port 17...", "Reading port 18...",
                                        "Reading port 19..."}));
    EXPECT_EQ(m_ui.m_boxes, (std::vector<ScriptedDialogControls::Box>{{kNoResponse, "Error"}}));
    EXPECT_FALSE(m_ui.m_note.visible);
    // The last port tried is stored even though nothing answered there.
    EXPECT_EQ(StoredPortUsed(), 19);
    EXPECT_EQ(m_context.m_commObjects.m_nPortUsed, 19);
    // One repetition of "X" on each port: two time-outs of 5 s each.
    EXPECT_EQ(m_silent.CommandLog().size(), 6u);
}

// With no port stored at all, the search is automatic and begins at 1. Ports 1 and 2 are silent,
// so the instrument on port 3 is reached only after their time-outs.
TEST_F(ConnectTest, AutomaticSearchStartsAtPort1AndKeepsThePortThatAnswered) {
    m_instruments = {{3, &m_instrument}};
    Connect();
    EXPECT_EQ(m_opened, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Status(), "Connection verified.");
    EXPECT_EQ(m_ui.GetText(CConnect::IDC_PORT), "COM3 (/dev/ttyS2), found by the automatic search");
    EXPECT_TRUE(m_ui.m_boxes.empty());
    EXPECT_EQ(StoredPortUsed(), 3);

    // The next search starts where the instrument answered.
    m_opened.clear();
    Connect();
    EXPECT_EQ(m_opened, std::vector<int>{3});
    EXPECT_EQ(Status(), "Connection verified.");
}

// The dialog is closed between sending the command and the arrival of the answer. The late answer
// must be dropped, which shows in the status still reading "Connecting..." after the loop has run.
TEST_F(ConnectTest, TheDialogIsOpenedAgainAndDropsAnswersAfterClosing) {
    Connect();
    m_pConnect->OnConnect();
    m_pConnect->OnOK();
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_FALSE(m_ui.m_note.visible);
    Run(); // the answer to the second CONNECT finds no dialog
    EXPECT_EQ(Status(), "Connecting...");

    Connect();
    // One note was made for each of the two openings; the second CONNECT within the first opening
    // used the existing one.
    EXPECT_EQ(m_ui.m_nNotesMade, 2);
    EXPECT_EQ(Status(), "Connection verified.");
    m_pConnect->OnCancel();
    EXPECT_EQ(m_ui.m_results, (std::vector<int>{IDOK, IDCANCEL}));
}

} // namespace
