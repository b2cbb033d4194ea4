// Edit: the sweep definition editor started as a process of its own, with the definition's
// path as its one argument.

#include "SweepFixture.h"
#include "platform/ProcessLauncher.h"
#include "testdoubles/RecordingProcessLauncher.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace {

using EditButton = SweepFixture; // its context's launcher records the starts

TEST_F(EditButton, StartsTheEditorOnTheSelectedDefinition) {
    WriteDefinition("My Plan", DefinitionText({{-30.0f, -28.0f, 1.0f}}));
    Values().m_strListName = "My Plan";
    m_ui.m_window = {200, 100, 600, 400};
    Open();
    m_pDialog->OnEdit();
    ASSERT_EQ(m_launcher.m_started.size(), 1u);
    const auto& started = m_launcher.m_started[0];
    const std::string program = m_dir.Dir() + "Brondel";
    EXPECT_EQ(started.program, program);
    // Exactly [program, path]: the blank stays inside the one argument.
    EXPECT_EQ(started.arguments,
              (std::vector<std::string>{program, m_dir.Dir() + "Plans/My Plan.swp"}));
    ASSERT_TRUE(started.position.has_value());
    const ScreenRect moved = m_ui.m_window; // placed by the opening
    EXPECT_EQ(started.position->x, moved.left + moved.Width());
    EXPECT_EQ(started.position->y, moved.top + 20);
    EXPECT_TRUE(m_ui.m_boxes.empty());

    m_launcher.m_bSucceed = false;
    m_pDialog->OnEdit();
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "Error creating subprocess.");
    EXPECT_EQ(m_ui.m_boxes[0].title, "Error");
}

// The real launcher: a stand-in editor in a directory with a blank in its name writes down
// what it was given, and the settings file passed on in place of the caller's own variable.
TEST(SpawnProcessLauncherTest, PassesTheArgumentVectorThePositionAndTheSettingsFile) {
    TempDir dir;
    const std::string program = dir.Path("Install Dir/Brondel");
    const std::string out = dir.Path("Install Dir/out.txt");
    dir.Write("Install Dir/Brondel",
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$0\" \"$1\" \"$VORLANE_WINDOW_POS\" "
              "\"$VORLANE_SETTINGS\" > \"$0.tmp\"\n"
              "mv \"$0.tmp\" \"$(dirname \"$0\")/out.txt\"\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const std::string path = "/plans/with blank/A b.swp";
    ::setenv("VORLANE_SETTINGS", "/not/this.ini", 1);
    SpawnProcessLauncher launcher;
    launcher.SetEnvironment("VORLANE_SETTINGS", "/station/kvax.ini");
    ASSERT_TRUE(launcher.Start(program, {program, path}, WindowPosition{640, 120}));
    ::unsetenv("VORLANE_SETTINGS");
    // The stand-in runs on its own; 10 s is a generous bound for a shell script.
    std::string written;
    for (int i = 0; i < 1000 && written.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        written = TempDir::Read(out);
    }
    EXPECT_EQ(written, "1\n" + program + "\n" + path + "\n640,120\n/station/kvax.ini\n");
}

TEST(SpawnProcessLauncherTest, RefusesWhatCannotBeExecuted) {
    TempDir dir;
    const std::string plain = dir.Write("Brondel", "#!/bin/sh\nexit 0\n"); // no execute bit
    ::chmod(plain.c_str(), 0644);
    for (const std::string& program : {dir.Path("missing"), plain, dir.Dir(), std::string()}) {
        EXPECT_FALSE(SpawnProcessLauncher().Start(program, {program}, std::nullopt)) << program;
    }
}

} // namespace
