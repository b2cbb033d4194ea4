// The unattended run as a production line starts it: a separate Vorlane process, kvax-sim on a
// pseudo-terminal, a settings file of the run's own. The exit status, the summary line, the
// results file (numbered when the name is taken) and the PDF report.

#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs Vorlane with `args` on the settings file, offscreen, and waits for it (a run that does
// not end within 3 minutes is killed and reported as status -1).
ProcessRun RunVorlane(const TempDir& dir, const std::string& settings,
                      const std::vector<std::string>& args) {
    const std::string out = dir.Path("stdout.txt"), err = dir.Path("stderr.txt");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("VORLANE_SETTINGS", settings.c_str(), 1);
        ::setenv("VORLANE_PRINT_TO_PDF", "1", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, STDOUT_FILENO);
        ::dup2(e, STDERR_FILENO);
        std::vector<std::string> all = {VORLANE_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProcessRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TempDir::Read(out);
    run.err = TempDir::Read(err);
    return run;
}

class UnattendedRunTest : public ::testing::Test {
protected:
    // Settings of the run's own: COM1 is `device`, results go to the test's Data directory.
    std::string Settings(const std::string& device) {
        std::filesystem::create_directories(m_dir.Path("Data"));
        return m_dir.Write("run.ini", "[Communication]\r\nPort=1\r\nCom1=" + device +
                                          "\r\n[Paths]\r\nData=" + m_dir.Path("Data/") + "\r\n");
    }
    std::string Data(const std::string& name) const { return m_dir.Path("Data/" + name); }

    TempDir m_dir;
};

TEST_F(UnattendedRunTest, FailAndPassDevicesGiveTheirVerdictsFilesAndReports) {
    const struct {
        const char* name;
        std::vector<std::string> simOptions;
        int status;
        const char* verdict;
    } devices[] = {
        {"FAIL", {"--instant"}, 1, "FAIL"},
        {"PASS", {"--instant", "--noise-floor", "-70", "--npr-at-compression", "30"}, 0, "PASS"},
    };
    for (const auto& device : devices) {
        SCOPED_TRACE(device.name);
        for (const char* file : {"Amp12.txt", "Amp12_001.txt", "Amp12.pdf", "Amp12_001.pdf"})
            std::filesystem::remove(Data(file));
        SimProcess sim(device.simOptions);
        ASSERT_TRUE(sim.Ready());
        const std::string settings = Settings(sim.Link());
        // An earlier result under the name stays as it is: the run takes the next number.
        m_dir.Write("Data/Amp12.txt", "earlier");
        const ProcessRun run = RunVorlane(m_dir, settings, {"Amp12", "Sample", "1", "1", "/p"});
        EXPECT_EQ(run.status, device.status) << run.err;
        EXPECT_EQ(run.out, "Vorlane: results=" + Data("Amp12_001.txt") +
                               " report=" + Data("Amp12_001.pdf") + " verdict=" + device.verdict +
                               " recorded=yes\n");
        EXPECT_EQ(TempDir::Read(Data("Amp12.txt")), "earlier");
        CVorlaneDoc doc{Profile()};
        ASSERT_TRUE(OpenResultsFile(Data("Amp12_001.txt"), doc));
        EXPECT_EQ(doc.m_nCount, 51); // every step of Sample.swp
        EXPECT_EQ(doc.m_strTestName, "Sample");
        EXPECT_EQ(doc.m_strNotes, "Range 5:42 MHz Notch 20 MHz");
        EXPECT_EQ(TempDir::Read(Data("Amp12_001.pdf")).substr(0, 5), "%PDF-");
    }
}

TEST_F(UnattendedRunTest, NoInstrumentEndsWithStatusTwoAndNothingSaved) {
    const ProcessRun run = RunVorlane(m_dir, Settings(m_dir.Path("no-such-port")),
                                      {"Amp12", "Sample", "1", "1", "/p"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "Vorlane: results=none report=none verdict=INCOMPLETE\n");
    EXPECT_NE(run.err.find("Vorlane: "), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path("Data")));
}

TEST_F(UnattendedRunTest, AnInstrumentThatFallsSilentKeepsItsPointsButNeverPasses) {
    SimProcess sim({"--instant", "--noise-floor", "-70", "--npr-at-compression", "30",
                    "--silent-after", "20"});
    ASSERT_TRUE(sim.Ready());
    const ProcessRun run =
        RunVorlane(m_dir, Settings(sim.Link()), {"Amp12", "Sample", "1", "1", "/p"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "Vorlane: results=" + Data("Amp12.txt") +
                           " report=none verdict=INCOMPLETE recorded=yes\n");
    CVorlaneDoc doc{Profile()};
    ASSERT_TRUE(OpenResultsFile(Data("Amp12.txt"), doc));
    EXPECT_GT(doc.m_nCount, 0);
    EXPECT_LT(doc.m_nCount, 51);
}

} // namespace
