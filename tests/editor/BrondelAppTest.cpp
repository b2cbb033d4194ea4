// The editor's application and main window logic: paths, new and opened documents, the
// recent files, the command line and which commands are enabled.

#include "editor/BrondelApp.h"

#include "ScriptedViewControls.h"
#include "ViewFixture.h"
#include "editor/MainFrame.h"
#include "platform/Profile.h"
#include "platform/RecentFiles.h"

#include <filesystem>
#include <string>

namespace {

// The install directory is what remains of the program path once the trailing "Brondel" is cut
// off, and the plans and options paths are built on it. The blank in "kvax 7300" has to come
// through unchanged. OptionsFileName() gives this Vorlane.ini only while VORLANE_SETTINGS is
// unset, because SetupPaths takes that variable's file instead.
TEST(EditorPathsTest, SettingsBesideTheProgramAndPlansBelowIt) {
    const EditorPaths paths = SetupPaths("/opt/kvax 7300/Brondel");
    EXPECT_EQ(paths.m_strSettingsFile, "/opt/kvax 7300/Brondel.ini");
    EXPECT_EQ(paths.m_strInstallDir, "/opt/kvax 7300/");
    EXPECT_EQ(paths.m_strPlansDir, "/opt/kvax 7300/Plans/");
    EXPECT_EQ(paths.OptionsFileName(), "/opt/kvax 7300/Vorlane.ini");
    // A program of another name: the install directory is empty, the working directory serves.
    const EditorPaths other = SetupPaths("/usr/bin/sweep-editor");
    // The settings name is the whole program path plus ".ini", so it keeps its directory even when
    // the install directory comes out empty.
    EXPECT_EQ(other.m_strSettingsFile, "/usr/bin/sweep-editor.ini");
    EXPECT_EQ(other.m_strInstallDir, "");
    EXPECT_EQ(other.m_strPlansDir, "Plans/");
}

TEST(EditorPathsTest, InstalledEditorUsesTheUsersSettingsPlansAndOptions) {
    // With null for both optional base directories, the user's files fall back to .config and
    // .local/share below the home directory.
    const ProgramLayout layout =
        MakeProgramLayout("/usr/bin", true, UserBaseDirsFrom("/home/tech", nullptr, nullptr));
    const EditorPaths paths = SetupPaths("/usr/bin/Brondel", layout);
    EXPECT_EQ(paths.m_strSettingsFile, "/home/tech/.config/vorlane/Brondel.ini");
    EXPECT_EQ(paths.m_strInstallDir, "/usr/bin/"); // where Vorlane starts it from
    EXPECT_EQ(paths.m_strPlansDir, "/home/tech/.local/share/vorlane/Plans/");
    // The labels come from the settings file the installed test application writes.
    EXPECT_EQ(paths.OptionsFileName(), "/home/tech/.config/vorlane/Vorlane.ini");
}

class App : public ViewFixture {
protected:
    // Built from the base fixture's paths and scripted user interface, which exist before this
    // member does. Each test gets a fresh application, so document numbers and message boxes start
    // over.
    CBrondelApp m_app{m_paths, m_ui};
};

TEST_F(App, NewDocumentsAreNumbered) {
    EXPECT_EQ(m_app.OnFileNew()->GetTitle(), "SwpDef1");
    EXPECT_EQ(m_app.OnFileNew()->GetTitle(), "SwpDef2");
    EXPECT_TRUE(m_ui.m_boxes.empty());
}

TEST_F(App, OpeningAFileShowsTheNoteAndRemembersIt) {
    const std::string path =
        WritePlan("My Plan.swp", PlanText("Mine", "dBm", {"-30.00\t-20.00\t1.00"}));
    auto document = m_app.OpenDocumentFile(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetTitle(), "My Plan.swp");
    EXPECT_EQ(document->GetPathName(), path);
    EXPECT_EQ(document->Setup().m_strTitle, "Mine");
    // ASSERT rather than EXPECT, since the next lines index the first box and must not run on an
    // empty vector.
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "Read file: My Plan.swp");
    EXPECT_EQ(m_ui.m_boxes[0].caption, "Note");
    EXPECT_EQ(m_app.Recent().Files(), std::vector<std::string>{path});

    m_ui.m_boxes.clear();
    // A file that can't be opened yields a null document and one message. Only its first 11
    // characters, the length of "Cannot open", are compared, which leaves the rest of the wording
    // free.
    EXPECT_FALSE(m_app.OpenDocumentFile(m_dir.Path("Plans/missing.swp")));
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text.substr(0, 11), "Cannot open");
}

TEST_F(App, ACorruptSegmentTableIsRefused) {
    const std::string header = "Version=4\r\nTitle=T\r\nSpecLimit=60.0\r\nRangeLimit=0.0\r\n"
                               "GraphMin=5.00\r\nGraphMax=30.00\r\nXMin=-50.00\r\n"
                               "XMax=10.00\r\nAuto=1\r\nUnits=dBm\r\nFreqRange=R\r\n"
                               "NotchFreq=N\r\n";
    // Three ways for the table to contradict its count: three segments announced but no rows, a
    // row without numbers, and a count far above the 100 segments a definition holds.
    for (const char* table :
         {"Segments=3\r\nMin\tMax\tStep\r\n", "Segments=1\r\nMin\tMax\tStep\r\nabc def ghi\r\n",
          "Segments=100000\r\nMin\tMax\tStep\r\n-30\t-20\t1\r\n"}) {
        SCOPED_TRACE(table);
        m_ui.m_boxes.clear();
        const std::string path = WritePlan("Bad.swp", header + table);
        EXPECT_FALSE(m_app.OpenDocumentFile(path));
        ASSERT_EQ(m_ui.m_boxes.size(), 1u);
        EXPECT_EQ(m_ui.m_boxes[0].text, "Error reading selected setup file.");
        // A refused file must not enter the recent list. The same application serves all three
        // tables, so an entry left by one would also fail the next.
        EXPECT_TRUE(m_app.Recent().Files().empty());
    }
}

TEST_F(App, TheRecentFilesKeepFourInTheSettingsFile) {
    // After a to d the list is d, c, b, a. Adding e drops a, the oldest, and gives e, d, c, b.
    // Adding c again moves it to the front without a duplicate: c, e, d, b.
    for (const char* name : {"a", "b", "c", "d", "e", "c"}) {
        m_app.Recent().Add(std::string("/plans/") + name + ".swp");
    }
    const std::vector<std::string> expected{"/plans/c.swp", "/plans/e.swp", "/plans/d.swp",
                                            "/plans/b.swp"};
    EXPECT_EQ(m_app.Recent().Files(), expected);
    // In "Brondel.ini", where the next start reads them.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Keys count from 1, with File1 the newest. Nothing asks for a save after Add, so the list
        // has to be in the file already.
        EXPECT_EQ(GetPrivateProfileString("Recent File List", "File" + std::to_string(i + 1), "",
                                          m_paths.m_strSettingsFile),
                  expected[i]);
    }
    const Profile settings(m_paths.m_strSettingsFile);
    EXPECT_EQ(RecentFiles(settings, 4).Files(), expected);
}

TEST_F(App, AFailedStartIsReported) {
    m_app.ReportStartupFailure();
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "Returned false.");
    EXPECT_EQ(m_ui.m_boxes[0].caption, "cmdInfo");
}

TEST_F(App, TheOpenDialogStartsInThePlansDirectory) {
    std::string chosen;
    EXPECT_FALSE(m_app.OnFileOpen(chosen)); // cancelled: nothing to open
    // The proposal is recorded even though no choice was scripted and the dialog counts as
    // cancelled.
    EXPECT_EQ(m_ui.m_proposed, std::vector<std::string>{m_paths.m_strPlansDir + "*.swp"});
}

TEST(CommandLineTest, NoArgumentIsNewAndOnePathOpens) {
    EXPECT_EQ(CBrondelApp::ParseCommandLine({}).kind, ShellCommand::FileNew);
    const ShellCommand open = CBrondelApp::ParseCommandLine({"/a dir/My Plan.swp"});
    EXPECT_EQ(open.kind, ShellCommand::FileOpen);
    EXPECT_EQ(open.path, "/a dir/My Plan.swp");
    // Relative to the current directory, so that the recent-file list opens it from anywhere.
    EXPECT_EQ(CBrondelApp::ParseCommandLine({"Plans/./My Plan.swp"}).path,
              (std::filesystem::current_path() / "Plans/My Plan.swp").string());

    // A position needs two whole numbers around a comma: null, a single number and trailing text
    // each give an empty result. Negative coordinates are valid, as the -20 below shows.
    EXPECT_FALSE(CBrondelApp::WindowPositionFrom(nullptr));
    EXPECT_FALSE(CBrondelApp::WindowPositionFrom("12"));
    EXPECT_FALSE(CBrondelApp::WindowPositionFrom("12,13x"));
    const auto position = CBrondelApp::WindowPositionFrom("640,-20");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->x, 640);
    EXPECT_EQ(position->y, -20);
}

TEST(MainFrameTest, MenusAndDisabledCommands) {
    EXPECT_EQ(CMainFrame::MenuResource(false), 128);
    EXPECT_EQ(CMainFrame::MenuResource(true), 129);
    EXPECT_EQ(CMainFrame::Menus(false).size(), 3u);
    EXPECT_EQ(CMainFrame::Menus(true).size(), 5u);
    for (bool open : {false, true}) {
        for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_EDIT_UNDO, ID_EDIT_CUT,
                       ID_EDIT_COPY, ID_EDIT_PASTE}) {
            EXPECT_FALSE(CMainFrame::IsCommandEnabled(id, open)) << id;
        }
        EXPECT_TRUE(CMainFrame::IsCommandEnabled(ID_FILE_OPEN, open));
        // Save follows the open document, unlike Open, which is enabled either way.
        EXPECT_EQ(CMainFrame::IsCommandEnabled(ID_FILE_SAVE, open), open);
    }
    EXPECT_EQ(CMainFrame::Command(ID_APP_ABOUT).menuText, "&About Brondel...");
}

} // namespace
