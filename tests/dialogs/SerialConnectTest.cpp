// Connect through the real serial driver against kvax-sim on pseudo-terminals mapped to COM
// numbers: an automatic search that passes a port with nothing behind it and one with another
// device, and finds the instrument. Real time: time-outs are short, the bounds generous.

#include "ScriptedDialogControls.h"
#include "core/ProgramContext.h"
#include "dialogs/Connect.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "testsupport/RecordingProcessLauncher.h"
#include "testsupport/TestEventLoop.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(ui.GetText(CConnect::IDC_MODEL), "KVAX 7300");
    EXPECT_EQ(ui.GetText(CConnect::IDC_SERIAL), "0012345");
    EXPECT_EQ(settings.GetProfileInt("Communication", "PortUsed", 0), 7);
    EXPECT_FALSE(ui.m_note.visible);

    connect.OnOK();
    DestroyCommObjects(context);
}

} // namespace
