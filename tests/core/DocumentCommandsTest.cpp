#include "results/DocumentCommands.h"

#include "context/ProgramContext.h"
#include "core/Startup.h"
#include "results/ResultsFile.h"
#include "setup/NprSetup.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Every file saved or read makes its directory the data directory; a command that fails leaves
// it where it was.
TEST(DocumentCommands, SucceedingCommandsMoveTheDataDirectory) {
    TempDir dir;
    ProgramValues program;
    program.m_strDataDir = "/previous/";
    CVorlaneDoc doc{Profile()};
    doc.AddMeasurement(-30, -15, -60, 45);

    // Failures: nothing written, nothing read.
    std::filesystem::create_directory(dir.Path("taken"));
    EXPECT_FALSE(SaveDocument(program, dir.Path("no/such/Amp.txt"), doc));
    EXPECT_FALSE(SaveDocument(program, dir.Path("taken"), doc));
    EXPECT_FALSE(OpenDocument(program, dir.Path("missing.txt"), doc));
    // Only a results file opens; what is wrong with any other is said.
    const struct {
        std::string bytes;
        const char* why;
    } others[] = {
        {"", "the file is empty"},
        {"junk\r\n", "it is not a results file (its first line has no \"Version\")"},
        {std::string("\x89PNG\r\n\x1a\n\0\0", 10),
         "it is not a results file (its first line has no \"Version\")"},
    };
    for (const auto& other : others) {
        std::string why;
        bool recognised = true;
        const std::string path = dir.Write("sub/other.txt", other.bytes);
        EXPECT_FALSE(OpenDocument(program, path, doc, &recognised, &why));
        EXPECT_EQ(why, other.why);
        EXPECT_EQ(ResultsFileProblem(path), other.why);
    }
    std::string why;
    EXPECT_FALSE(OpenDocument(program, dir.Path("missing.txt"), doc, nullptr, &why));
    EXPECT_EQ(why, "the file does not exist");
    EXPECT_EQ(ResultsFileProblem(dir.Dir()), "it is a directory");
    EXPECT_EQ(program.m_strDataDir, "/previous/");

    ASSERT_TRUE(SaveDocument(program, dir.Path("Amp.txt"), doc));
    EXPECT_EQ(program.m_strDataDir, dir.Dir());

    const std::string copy = dir.Write("a/Amp.txt", TempDir::Read(dir.Path("Amp.txt")));
    CVorlaneDoc opened{Profile()};
    bool recognised = false;
    ASSERT_TRUE(OpenDocument(program, copy, opened, &recognised));
    EXPECT_TRUE(recognised);
    EXPECT_EQ(program.m_strDataDir, dir.Dir() + "a/");

    EXPECT_EQ(ResultsFileProblem(copy), "");

    // A backslash is part of a directory's name: "run\1/" is the directory, not "run\".
    const std::string odd = dir.Write("run\\1/Amp.txt", TempDir::Read(dir.Path("Amp.txt")));
    ASSERT_TRUE(OpenDocument(program, odd, opened));
    EXPECT_EQ(program.m_strDataDir, dir.Dir() + "run\\1/");
}

// Two programs in one process: each context's settings reach only what is made with it.
TEST(ProgramContext, TwoContextsKeepTheirOwnSettingsAndValues) {
    TempDir dir;
    dir.Write("one/Vorlane.ini", "[Graph]\r\nSpecLimit=41\r\n[NPR Range]\r\nLimit=50\r\n"
                                 "[Options]\r\nRange1=5:42 MHz\r\n"
                                 "[Communication]\r\nCom1=/nonexistent/tty\r\n");
    dir.Write("two/Vorlane.ini", "[Graph]\r\nSpecLimit=52\r\n[Options]\r\nRange1=5:65 MHz\r\n");
    TestEventLoop loop;
    RecordingProcessLauncher launcher;
    ProgramContext one(loop, launcher);
    ProgramContext two(loop, launcher);
    one.m_settings = InitProgramValues(
        dir.Dir() + "one/Vorlane", ProgramLayoutFor(dir.Dir() + "one/"), nullptr, {}, one.m_values);
    two.m_settings =
        InitProgramValues(dir.Dir() + "two/Vorlane", ProgramLayoutFor(dir.Dir() + "two/"), nullptr,
                          {"Amp"}, two.m_values);

    EXPECT_EQ(one.m_values.m_strDataDir, dir.Dir() + "one/Data/");
    EXPECT_EQ(two.m_values.m_strDataDir, dir.Dir() + "two/Data/");
    EXPECT_FALSE(one.m_values.m_bUnattended);
    EXPECT_TRUE(two.m_values.m_bUnattended);

    CNprSetup first(one.m_settings, one.OptionsSettings());
    CNprSetup second(two.m_settings, two.OptionsSettings());
    EXPECT_FLOAT_EQ(first.m_fSpecLimit, 41.0f);
    EXPECT_FLOAT_EQ(second.m_fSpecLimit, 52.0f);
    EXPECT_EQ(first.GetFreqRange(), "5:42 MHz");
    EXPECT_EQ(second.GetFreqRange(), "5:65 MHz");

    CVorlaneDoc firstDoc(one.m_settings);
    CVorlaneDoc secondDoc(two.m_settings);
    EXPECT_FLOAT_EQ(firstDoc.m_fSlopeLimit, 0.5f);
    EXPECT_FLOAT_EQ(secondDoc.m_fSlopeLimit, 0.9f);

    // The communication objects write the port used into their own program's settings (the
    // port itself does not exist and stays closed).
    CreateCommObjects(one, kNoWindow);
    EXPECT_EQ(one.m_settings.GetProfileInt("Communication", "PortUsed", 0), 1);
    EXPECT_EQ(two.m_settings.GetProfileInt("Communication", "PortUsed", 0), 0);
    EXPECT_EQ(two.m_commObjects.m_pLink, nullptr);
}

} // namespace
