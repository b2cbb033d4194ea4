// The unattended run as a production line starts it: a separate Vorlane process, kvax-sim on a
// pseudo-terminal, a settings file of the run's own. The exit status, the summary line, the
// results file (numbered when the name is taken) and the PDF report.

#include "results/ResultsFile.h"
#include "results/Verdict.h"
#include "results/VorlaneDoc.h"
#include "store/ResultsStore.h"
#include "toolkit/ChildProcess.h"
#include "toolkit/SimProcess.h"
#include "toolkit/TempDir.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Starts Vorlane with `args` on the settings file, offscreen, its output captured.
std::unique_ptr<ChildProcess> StartVorlane(const std::string& settings,
                                           const std::vector<std::string>& args) {
    ChildOptions options;
    options.environment = {"VORLANE_SETTINGS=" + settings, "VORLANE_PRINT_TO_PDF=1",
                           "QT_QPA_PLATFORM=offscreen"};
    return std::make_unique<ChildProcess>(VORLANE_PATH, args, options);
}

// Runs Vorlane with `args` on the settings file and waits for it (one that does not end within
// the toolkit's bound is killed and reported as status -1).
ProcessRun RunVorlane(const std::string& settings, const std::vector<std::string>& args) {
    return StartVorlane(settings, args)->Wait();
}

// The points in the journal of the sweep under way in `dataDir` (0 when there is none).
int JournalPoints(const std::string& dataDir) {
    for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
        if (e.path().extension() != ".journal")
            continue;
        const std::string text = TempDir::Read(e.path().string());
        int points = 0;
        for (std::size_t at = text.find("\nP\t"); at != std::string::npos;
             at = text.find("\nP\t", at + 1))
            ++points;
        return points;
    }
    return 0;
}

// Waits (up to a minute) until the sweep's journal holds `points` points.
bool WaitForJournalPoints(const std::string& dataDir, int points) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (JournalPoints(dataDir) < points) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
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

// The summary line's words after the verdict for the saved test: its margin, and a failure's
// cause, from the one judgement of the file.
std::string JudgedWords(const CVorlaneDoc& doc) {
    const std::optional<TestVerdict> v = JudgeTest(doc);
    if (!v)
        return "";
    std::string words;
    if (!MarginText(*v).empty())
        words += " margin=" + MarginText(*v);
    if (v->verdict == Verdict::Fail)
        words += std::string(" cause=") + FailureCauseKey(v->reason);
    return words;
}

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
        const ProcessRun run = RunVorlane(settings, {"Amp12", "Sample", "1", "1", "/p"});
        EXPECT_EQ(run.status, device.status) << run.err;
        EXPECT_EQ(TempDir::Read(Data("Amp12.txt")), "earlier");
        CVorlaneDoc doc{Profile()};
        ASSERT_TRUE(OpenResultsFile(Data("Amp12_001.txt"), doc));
        EXPECT_EQ(run.out, "Vorlane: results=" + Data("Amp12_001.txt") +
                               " report=" + Data("Amp12_001.pdf") + " verdict=" + device.verdict +
                               JudgedWords(doc) + " steps=51/51 recorded=yes\n");
        EXPECT_EQ(doc.m_nCount, 51); // every step of Sample.swp
        EXPECT_EQ(doc.m_strTestName, "Sample");
        EXPECT_EQ(doc.m_strNotes, "Range 5:42 MHz Notch 20 MHz");
        EXPECT_EQ(TempDir::Read(Data("Amp12_001.pdf")).substr(0, 5), "%PDF-");
    }
}

// The station's sweep settings in a real run: with StopAfterFail=1 the passing device's sweep
// ends at its verdict with the full sweep's analysis, verdict and exit status; with a MaxInput
// below the definition's top level nothing is swept, the run says why and ends with status 2.
TEST_F(UnattendedRunTest, StopAtTheVerdictAndTheInputLimit) {
    SimProcess sim({"--instant", "--noise-floor", "-70", "--npr-at-compression", "30"});
    ASSERT_TRUE(sim.Ready());
    const std::string settings = Settings(sim.Link());
    const ProcessRun full = RunVorlane(settings, {"Full", "Sample", "1", "1"});
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.out, "Vorlane: results=" + Data("Full.txt") +
                            " report=none verdict=PASS margin=+20.0 steps=51/51 recorded=yes\n");

    Profile(settings).WriteProfileInt("Sweep", "StopAfterFail", 1);
    const ProcessRun stopped = RunVorlane(settings, {"Stopped", "Sample", "1", "1"});
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    CVorlaneDoc a{Profile()};
    CVorlaneDoc b{Profile()};
    ASSERT_TRUE(OpenResultsFile(Data("Full.txt"), a));
    ASSERT_TRUE(OpenResultsFile(Data("Stopped.txt"), b));
    ASSERT_LT(b.m_nCount, a.m_nCount);
    EXPECT_EQ(stopped.out, "Vorlane: results=" + Data("Stopped.txt") +
                               " report=none verdict=PASS margin=+20.0 steps=" +
                               std::to_string(b.m_nCount) + "/51 recorded=yes\n");
    EXPECT_EQ(b.m_strNotes, "Range 5:42 MHz Notch 20 MHz - Ended at the verdict: " +
                                std::to_string(b.m_nCount) + " of 51 planned steps");
    EXPECT_TRUE(b.m_bEndedAtVerdict);
    EXPECT_FALSE(b.IsIncomplete());
    // The saved analysis is the full sweep's, to the hundredth the file keeps.
    const std::string full1 = TempDir::Read(Data("Full.txt"));
    const std::string stopped1 = TempDir::Read(Data("Stopped.txt"));
    auto from = [](const std::string& text, const char* key) {
        const std::size_t at = text.find(key);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    for (const char* key :
         {"Minimum:", "Maximum:", "Peak:", "MinSpecInput:", "MaxSpecInput:", "DynamicRange:"}) {
        EXPECT_EQ(from(stopped1, key), from(full1, key));
    }
    EXPECT_EQ(a.m_fMinPassing, b.m_fMinPassing);
    EXPECT_EQ(a.m_fMaxPassing, b.m_fMaxPassing);
    EXPECT_EQ(a.m_bPass, b.m_bPass);

    // The definition's top is 10.00 dBm.
    Profile(settings).WriteProfileString("Sweep", "MaxInput", "9.99 dBm");
    const ProcessRun refused = RunVorlane(settings, {"Refused", "Sample", "1", "1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "Vorlane: results=none report=none verdict=INCOMPLETE\n");
    EXPECT_NE(refused.err.find("up to 10.00 dBm, above this station's input limit of 9.99 dBm"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(Data("Refused.txt")));
}

// The unit's identity named after the positional arguments reaches the results file, the
// page's header texts and the results database; the file's texts are Windows-1252, as typed in
// the sweep dialog, and the database's UTF-8.
TEST_F(UnattendedRunTest, NamedArgumentsRecordTheUnitsIdentity) {
    SimProcess sim({"--instant"});
    ASSERT_TRUE(sim.Ready());
    const ProcessRun run =
        RunVorlane(Settings(sim.Link()), {"Amp12", "Sample", "1", "1", "--serial", "SN1001",
                                          "--model=Amp \"12\"; DROP TABLE tests", "--technician",
                                          "J. M\xC3\xBCller", "--notes", "retest after rework"});
    EXPECT_EQ(run.status, 1) << run.err;
    CVorlaneDoc doc{Profile()};
    ASSERT_TRUE(OpenResultsFile(Data("Amp12.txt"), doc));
    EXPECT_EQ(run.out, "Vorlane: results=" + Data("Amp12.txt") + " report=none verdict=FAIL" +
                           JudgedWords(doc) + " steps=51/51 recorded=yes\n");
    EXPECT_EQ(doc.m_strSerial, "SN1001");
    EXPECT_EQ(doc.m_strModel, "Amp \"12\"; DROP TABLE tests");
    EXPECT_EQ(doc.m_strTechnician, "J. M\xFC"
                                   "ller");
    EXPECT_EQ(doc.m_strNotes, "retest after rework");

    std::string error;
    const auto store = OpenResultsStore(Data("results.sqlite"), error);
    ASSERT_TRUE(store) << error;
    std::vector<TestRow> rows;
    ASSERT_TRUE(store->SelectTests({}, false, 0, rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].serial, "SN1001");
    EXPECT_EQ(rows[0].model, "Amp \"12\"; DROP TABLE tests");
    EXPECT_EQ(rows[0].technician, "J. M\xC3\xBCller"); // the database's texts are UTF-8
}

TEST_F(UnattendedRunTest, NoInstrumentEndsWithStatusTwoAndNothingSaved) {
    const ProcessRun run =
        RunVorlane(Settings(m_dir.Path("no-such-port")), {"Amp12", "Sample", "1", "1", "/p"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "Vorlane: results=none report=none verdict=INCOMPLETE\n");
    EXPECT_NE(run.err.find("Vorlane: "), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path("Data")));
}

TEST_F(UnattendedRunTest, AnInstrumentThatFallsSilentKeepsItsPointsButNeverPasses) {
    SimProcess sim({"--instant", "--noise-floor", "-70", "--npr-at-compression", "30",
                    "--silent-after", "20"});
    ASSERT_TRUE(sim.Ready());
    const ProcessRun run = RunVorlane(Settings(sim.Link()), {"Amp12", "Sample", "1", "1", "/p"});
    EXPECT_EQ(run.status, 2) << run.err;
    CVorlaneDoc doc{Profile()};
    ASSERT_TRUE(OpenResultsFile(Data("Amp12.txt"), doc));
    EXPECT_EQ(run.out, "Vorlane: results=" + Data("Amp12.txt") +
                           " report=none verdict=INCOMPLETE steps=" + std::to_string(doc.m_nCount) +
                           "/51 recorded=yes\n");
    EXPECT_GT(doc.m_nCount, 0);
    EXPECT_LT(doc.m_nCount, 51);
}

// The payloads the instrument received, in order, from kvax-sim's frame log: "<" lines, the
// frame's bytes in hexadecimal, the payload between STX (02) and ETX (03).
std::vector<std::string> ReceivedPayloads(const std::string& log) {
    std::vector<std::string> payloads;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string time, direction, word;
        if (!(words >> time >> direction) || direction != "<")
            continue;
        std::string payload;
        bool inFrame = false;
        while (words >> word && word.size() == 2 &&
               std::isxdigit(static_cast<unsigned char>(word[0])) &&
               std::isxdigit(static_cast<unsigned char>(word[1]))) {
            const int byte = std::stoi(word, nullptr, 16);
            if (byte == 0x02) {
                inFrame = true;
            } else if (byte == 0x03) {
                break;
            } else if (inFrame) {
                payload.push_back(static_cast<char>(byte));
            }
        }
        if (inFrame)
            payloads.push_back(payload);
    }
    return payloads;
}

// SIGTERM, SIGINT and SIGHUP in the middle of a sweep: the sweep stops, the instrument gets the
// end-of-test commands (A, then Q) before the points measured so far are saved (never PASS),
// the summary line is printed and the status is 2; no journal stays.
TEST_F(UnattendedRunTest, SignalsEndTheRunEarlyWithItsPointsSaved) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove_all(m_dir.Path("Data"));
        SimProcess sim({"--delay", "100"}, true); // a tenth of a second a step
        ASSERT_TRUE(sim.Ready());
        const auto vorlane =
            StartVorlane(Settings(sim.Link()), {"Amp12", "Sample", "1", "1", "/p"});
        ASSERT_TRUE(WaitForJournalPoints(Data(""), 5));
        ::kill(vorlane->Pid(), signal);
        const ProcessRun run = vorlane->Wait();
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("the run ends early."), std::string::npos) << run.err;
        CVorlaneDoc doc{Profile()};
        ASSERT_TRUE(OpenResultsFile(Data("Amp12.txt"), doc));
        EXPECT_EQ(run.out, "Vorlane: results=" + Data("Amp12.txt") +
                               " report=none verdict=INCOMPLETE steps=" +
                               std::to_string(doc.m_nCount) + "/51 recorded=yes\n");
        EXPECT_GE(doc.m_nCount, 5);
        EXPECT_LT(doc.m_nCount, 51);
        EXPECT_TRUE(doc.IsIncomplete());
        EXPECT_EQ(JournalPoints(Data("")), 0);
        const std::vector<std::string> received = ReceivedPayloads(sim.StopAndReadLog());
        ASSERT_GE(received.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(received.end() - 2, received.end()),
                  (std::vector<std::string>{"A031F0000", "Q"}));
    }
}

// A signal reaches a Vorlane used by hand while a question is on the screen (here: the port
// cannot be opened, as the Power Sweep dialog opens): the question is answered as Escape
// answers it and the program ends, with nobody there to press OK.
TEST_F(UnattendedRunTest, ASignalEndsVorlaneWhileAQuestionIsOnTheScreen) {
    const auto vorlane = StartVorlane(Settings(m_dir.Path("no-such-port")), {});
    // Time for the dialog and its message to come up; the program must end either way.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::kill(vorlane->Pid(), SIGTERM);
    const ProcessRun run = vorlane->Wait(std::chrono::seconds(60));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("SIGTERM: the run ends early."), std::string::npos) << run.err;
}

// kill -9 after some steps: the journal keeps them; the next run of the same NAME recovers
// them into NAME_recovered.txt (INCOMPLETE) and says so, then makes its own sweep.
TEST_F(UnattendedRunTest, AKilledRunIsRecoveredByTheNextRunOfItsName) {
    {
        SimProcess sim({"--delay", "100"});
        ASSERT_TRUE(sim.Ready());
        const auto vorlane = StartVorlane(Settings(sim.Link()), {"Amp12", "Sample", "1", "1"});
        ASSERT_TRUE(WaitForJournalPoints(Data(""), 8));
        vorlane->Stop(SIGKILL);
    }
    const int kept = JournalPoints(Data(""));
    EXPECT_GE(kept, 8);
    SimProcess sim({"--instant"});
    ASSERT_TRUE(sim.Ready());
    const ProcessRun run = RunVorlane(Settings(sim.Link()), {"Amp12", "Sample", "1", "1"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Vorlane: an interrupted sweep of Amp12 (" + std::to_string(kept) +
                           " of 51 steps) was recovered into " + Data("Amp12_recovered.txt")),
              std::string::npos)
        << run.err;
    CVorlaneDoc recovered{Profile()};
    ASSERT_TRUE(OpenResultsFile(Data("Amp12_recovered.txt"), recovered));
    EXPECT_EQ(recovered.m_nCount, kept);
    EXPECT_TRUE(recovered.IsIncomplete());
    EXPECT_TRUE(std::filesystem::exists(Data("Amp12.txt")));
}

// Bad command lines end before anything is sent: the message names the argument, status 2.
TEST_F(UnattendedRunTest, BadArgumentsAreRefusedBeforeTheInstrumentIsTouched) {
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"../Amp12", "Sample", "1", "1"}, "Vorlane: NAME \"../Amp12\""},
        {{std::string(250, 'A'), "Sample", "1", "1"}, "is too long"},
        {{"Amp12", "../outside", "1", "1"}, "Vorlane: DEFINITION \"../outside\""},
        {{"Amp12", "Sample", "5", "1"}, "Vorlane: RANGE \"5\""},
        {{"Amp12", "Sample", "1", "9"}, "Vorlane: NOTCH \"9\""},
        {{"Amp12", "Sample", "1", "1", "--sn", "1"}, "Vorlane: unknown argument \"--sn\""},
        {{"Amp12", "Sample", "1", "1", "--serial"}, "Vorlane: --serial needs a text"},
        {{"--serial", "SN1"}, "Vorlane: --serial is for an unattended run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // No instrument at all: a run that got as far as the port would say so.
        const ProcessRun run = RunVorlane(Settings(m_dir.Path("no-such-port")), c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("No response"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "Vorlane: results=none report=none verdict=INCOMPLETE\n");
        EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path("Data")));
    }
}

} // namespace
