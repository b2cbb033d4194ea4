// Connect through the real serial driver against kvax-sim on pseudo-terminals mapped to COM
// numbers: an automatic search that passes a port with nothing behind it and one with another
// device, and finds the instrument. Real time: time-outs are short, the bounds generous.

#include "ScriptedDialogControls.h"
#include "comm/CommPort.h"
#include "context/ProgramContext.h"
#include "dialogs/Connect.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/SimProcess.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

TEST(SerialConnect, AutomaticSearchFindsTheInstrumentBehindItsComNumber) {
    SimProcess other({"--instant", "--model", "XYZ 1000"});
    SimProcess kvax({"--baud", "9600"});
    ASSERT_TRUE(other.Ready());
    ASSERT_TRUE(kvax.Ready());

    TestEventLoop loop(true);
    RecordingProcessLauncher launcher;
    TempDir dir;
    ProgramContext context(loop, launcher, Profile(dir.Path("Vorlane.ini")));
    const Profile& settings = context.m_settings;
    settings.WriteProfileString("Communication", "Com5", dir.Path("nothing-here"));
    settings.WriteProfileString("Communication", "Com6", other.Link());
    settings.WriteProfileString("Communication", "Com7", kvax.Link());
    settings.WriteProfileInt("Communication", "PortUsed", 5);
    settings.WriteProfileInt("Communication", "Timeout", 300);

    ScriptedDialogControls ui;
    CConnect connect(ui, context);
    CreateCommObjects(context, kNoWindow);
    connect.OnInitDialog();
    const auto status = [&ui] { return ui.GetText(CConnect::IDC_STATUS); };
    ASSERT_TRUE(loop.RunUntil([&] { return status() != "Connecting..."; }, 20000)) << status();

    // Port 6 answers, but as another device: that ends the search there.
    EXPECT_EQ(status(), "INCORRECT DEVICE");
    EXPECT_EQ(ui.GetText(CConnect::IDC_MODEL).substr(0, 8), "XYZ 1000");
    EXPECT_TRUE(ui.m_boxes.empty());
    EXPECT_EQ(settings.GetProfileInt("Communication", "PortUsed", 0), 6);
    EXPECT_EQ(ui.m_note.shownTexts,
              (std::vector<std::string>{"Reading port 5...", "Reading port 6..."}));

    // With the other device gone from the list, the next search from port 6 on reaches the
    // instrument on port 7.
    settings.WriteProfileString("Communication", "Com6", dir.Path("nothing-here"));
    CreateCommObjects(context, kNoWindow);
    connect.OnInitDialog();
    ASSERT_TRUE(loop.RunUntil([&] { return status() != "Connecting..."; }, 20000)) << status();
    EXPECT_EQ(status(), "Connection verified.");
    // An automatic search says where it ended.
    EXPECT_EQ(ui.GetText(CConnect::IDC_PORT),
              "COM7 (" + kvax.Link() + "), found by the automatic search");
    EXPECT_EQ(ui.GetText(CConnect::IDC_MODEL), "KVAX 7300");
    EXPECT_EQ(ui.GetText(CConnect::IDC_SERIAL), "0012345");
    EXPECT_EQ(settings.GetProfileInt("Communication", "PortUsed", 0), 7);
    EXPECT_FALSE(ui.m_note.visible);

    connect.OnOK();
    DestroyCommObjects(context);
}

// A port that cannot be opened is no silent instrument: a fixed port says why at once after
// its time-out; an automatic search goes on past ports that do not exist and, when nothing
// answers, names the first port that exists but was refused (here one held by another
// program).
TEST(SerialConnect, PortsThatCannotBeOpenedSayWhy) {
    SimProcess kvax({"--instant"});
    ASSERT_TRUE(kvax.Ready());
    TestEventLoop loop(true);
    RecordingProcessLauncher launcher;
    TempDir dir;
    ProgramContext context(loop, launcher, Profile(dir.Path("Vorlane.ini")));
    const Profile& settings = context.m_settings;
    settings.WriteProfileString("Communication", "Com3", dir.Path("ttyUSB9"));
    settings.WriteProfileString("Communication", "Com18", kvax.Link());
    settings.WriteProfileString("Communication", "Com19", dir.Path("nothing-here"));
    settings.WriteProfileInt("Communication", "Timeout", 300);
    settings.WriteProfileInt("Communication", "Retries", 0);
    settings.WriteProfileInt("Communication", "Port", 3);

    ScriptedDialogControls ui;
    CConnect connect(ui, context);
    CreateCommObjects(context, kNoWindow);
    connect.OnInitDialog();
    ASSERT_TRUE(loop.RunUntil([&] { return !ui.m_boxes.empty(); }, 20000));
    EXPECT_EQ(ui.m_boxes[0].text, "The serial port " + dir.Path("ttyUSB9") +
                                      " does not exist. Check that the instrument's adapter is "
                                      "plugged in, or choose another port in Com Port Setup.");
    EXPECT_EQ(ui.m_boxes[0].title, "Error");
    connect.OnOK();

    // Another program holds the instrument's port 18.
    CCommPort holder(context.m_comm, kNoWindow, WM_COMM_EVENT, 18, 9600);
    ASSERT_EQ(holder.OpenError(), 0);
    settings.WriteProfileInt("Communication", "Port", 0);
    settings.WriteProfileInt("Communication", "PortUsed", 18);
    ui.m_boxes.clear();
    CreateCommObjects(context, kNoWindow);
    connect.OnInitDialog();
    ASSERT_TRUE(loop.RunUntil([&] { return !ui.m_boxes.empty(); }, 20000));
    EXPECT_EQ(ui.m_boxes[0].text,
              "No response from KVAX 7300. Make sure unit is powered on and connected, then "
              "press CONNECT to try again.\n\nThe serial port " +
                  kvax.Link() + " is in use by another program. Close that program and try again.");
    connect.OnOK();
    holder.Close();
    DestroyCommObjects(context);
}

// The instrument goes away and comes back on the same port (switched off and on, a simulator
// restarted on the same link): CONNECT opens the port afresh each time, so the first press
// after its return finds it, without closing the dialog.
TEST(SerialConnect, ConnectRecoversWhenTheInstrumentComesBack) {
    TempDir dir;
    const std::string port = dir.Path("ttyKVAX"); // the station's stable name of the port
    auto first = std::make_unique<SimProcess>(std::vector<std::string>{"--baud", "9600"});
    ASSERT_TRUE(first->Ready());
    ASSERT_EQ(::symlink(first->Link().c_str(), port.c_str()), 0);

    TestEventLoop loop(true);
    RecordingProcessLauncher launcher;
    ProgramContext context(loop, launcher, Profile(dir.Path("Vorlane.ini")));
    context.m_settings.WriteProfileString("Communication", "Com3", port);
    context.m_settings.WriteProfileInt("Communication", "Port", 3);
    context.m_settings.WriteProfileInt("Communication", "Timeout", 300);

    ScriptedDialogControls ui;
    CConnect connect(ui, context);
    CreateCommObjects(context, kNoWindow);
    connect.OnInitDialog();
    const auto status = [&ui] { return ui.GetText(CConnect::IDC_STATUS); };
    const auto answered = [&] {
        return loop.RunUntil([&] { return status() != "Connecting..." || !ui.m_boxes.empty(); },
                             30000);
    };
    ASSERT_TRUE(answered()) << status();
    EXPECT_EQ(status(), "Connection verified.");
    EXPECT_EQ(ui.GetText(CConnect::IDC_PORT), "COM3 (" + port + ")");

    // Away: the simulator's pseudo-terminal is gone with it, and CONNECT says so.
    ASSERT_TRUE(first->Stop());
    first.reset();
    connect.OnConnect();
    ASSERT_TRUE(answered());
    ASSERT_EQ(ui.m_boxes.size(), 1u);
    EXPECT_EQ(ui.m_boxes[0].text.substr(0, 16 + port.size()), "The serial port " + port);

    // Back on the same port name: the next CONNECT reaches it.
    SimProcess second({"--baud", "9600"});
    ASSERT_TRUE(second.Ready());
    ASSERT_EQ(::unlink(port.c_str()), 0);
    ASSERT_EQ(::symlink(second.Link().c_str(), port.c_str()), 0);
    ui.m_boxes.clear();
    connect.OnConnect();
    ASSERT_TRUE(answered()) << status();
    EXPECT_EQ(status(), "Connection verified.");
    EXPECT_EQ(ui.GetText(CConnect::IDC_SERIAL), "0012345");
    EXPECT_TRUE(ui.m_boxes.empty());

    connect.OnOK();
    DestroyCommObjects(context);
}

} // namespace
