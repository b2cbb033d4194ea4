// A 200-step power sweep run by CPwrSweep through the real serial driver and link against
// kvax-sim, which paces its line at 9600 baud and measures at once. Reports the steps per
// second as a ratio of the line limit.
//
// One step is one level exchange: 8 bytes out ("R" and four digits, framed) and 22 bytes in
// (the "R" reply), 30 bytes of 10 bits, so 9600 baud allows 32 steps a second. Whatever the
// sequencer adds between a reply and the next command shows as a lower ratio. The target is
// 0.70 or more.
//
// Usage: sweep_bench [--baud N] [--runs N]

#include "comm/CommObjects.h"
#include "context/ProgramContext.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "results/VorlaneDoc.h"
#include "sweep/PwrSweep.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/SimProcess.h"
#include "toolkit/TempDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr int kSteps = 200;

// The dialog's controls, unseen: message boxes answer OK and are counted.
class HeadlessControls : public PwrSweepControls {
public:
    void SetText(int, const std::string&) override {}
    std::string GetText(int) const override { return {}; }
    void Enable(int, bool) override {}
    void SetCheck(int, bool) override {}
    void ResetList() override {}
    void AddListEntry(const std::string&) override {}
    void SelectListEntry(int) override {}
    int GetListSelection() const override { return -1; }
    std::string GetListEntry(int) const override { return {}; }
    void SetProgressRange(int, int) override {}
    void SetProgressStep(int) override {}
    void SetProgressPos(int) override {}
    int MessageBox(const std::string& text, const std::string&, MessageButtons,
                   MessageKind) override {
        std::fprintf(stderr, "sweep_bench: message \"%s\"\n", text.c_str());
        ++m_nBoxes;
        return IDOK;
    }
    void EndDialog(int) override {}
    ScreenRect GetWindowRect() const override { return {0, 0, 400, 300}; }
    ScreenRect GetParentRect() const override { return {0, 0, 1200, 800}; }
    void MoveWindow(int, int) override {}

    int m_nBoxes = 0;
};

// One sweep; returns the time in seconds from START to the last point, or a negative value.
double RunSweep(const std::string& dir, const std::string& link, const std::string& baudText) {
    TestEventLoop loop(true);
    SpawnProcessLauncher launcher;
    ProgramContext context(loop, launcher, Profile(dir + "Vorlane.ini"));
    ProgramValues& program = context.m_values;
    program.m_strInstallDir = dir;
    program.m_strPlansDir = dir + "Plans/";
    program.m_strListName = "Bench";
    const Profile& settings = context.m_settings;
    settings.WriteProfileString("Communication", "Com1", link);
    settings.WriteProfileInt("Communication", "Port", 1);
    settings.WriteProfileString("Communication", "Baud", baudText);

    HeadlessControls controls;
    CVorlaneDoc doc(settings);
    std::chrono::steady_clock::time_point last;
    doc.AddView([&] {
        if (doc.m_nCount == kSteps)
            last = std::chrono::steady_clock::now();
    });
    CreateCommObjects(context, kNoWindow);
    double seconds = -1.0;
    {
        CPwrSweep sweep(controls, &doc, context);
        sweep.OnInitDialog();
        if (!loop.RunUntil([&] { return sweep.GetPhase() == CPwrSweep::Ready && sweep.m_pSetup; },
                           20000)) {
            std::fprintf(stderr, "sweep_bench: the instrument did not get ready\n");
        } else {
            const auto start = std::chrono::steady_clock::now();
            sweep.OnStart();
            const bool closed = loop.RunUntil([&] { return sweep.GetResult() != 0; }, 120000);
            // Let the answer to "Q" arrive before the port closes, so the next run's
            // identification does not meet it.
            loop.RunFor(300);
            if (closed && doc.m_nCount == kSteps && controls.m_nBoxes == 0) {
                seconds = std::chrono::duration<double>(last - start).count();
            } else {
                std::fprintf(stderr, "sweep_bench: the sweep did not end with %d points (%d)\n",
                             kSteps, doc.m_nCount.get());
            }
        }
    }
    DestroyCommObjects(context);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    unsigned baud = 9600;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--baud") == 0)
            baud = static_cast<unsigned>(std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
    }
    if (baud < 1200 || runs < 1) {
        std::fputs("usage: sweep_bench [--baud N] [--runs N]\n", stderr);
        return 2;
    }

    TempDir tempDir;
    const std::string dir = tempDir.Dir();
    const std::string baudText = Format("%u", baud);
    SimProcess sim({"--baud", baudText, "--delay", "0"});
    const std::string& link = sim.Link();

    // 200 steps of 0.1 dB from -30.0 dBm.
    std::filesystem::create_directories(dir + "Plans");
    std::ofstream(dir + "Plans/Bench.swp", std::ios::binary)
        << "Version=4\r\nTitle=Bench\r\nSpecLimit=35.0\r\nRangeLimit=12.0\r\nGraphMin=5.00\r\n"
           "GraphMax=45.00\r\nXMin=-30.00\r\nXMax=-10.10\r\nAuto=1\r\nUnits=dBm\r\n"
           "FreqRange=5:42 MHz\r\nNotchFreq=20 MHz\r\nSegments=1\r\nMin\tMax\tStep\r\n"
           "-30.00\t-10.10\t0.10\r\n";

    const double limit = baud / 10.0 / 30.0;
    double best = 0.0;
    int status = 0;
    for (int run = 0; run < runs; ++run) {
        const double seconds = RunSweep(dir, link, baudText);
        if (seconds <= 0.0) {
            status = 1;
            break;
        }
        const double rate = kSteps / seconds;
        best = std::max(best, rate / limit);
        std::printf(
            "run %d: %d steps in %.3f s, %.2f steps/s, line limit at %u baud %.2f/s, ratio %.3f\n",
            run + 1, kSteps, seconds, rate, baud, limit, rate / limit);
    }
    if (status == 0) {
        std::printf("best ratio: %.3f (target 0.70)\n", best);
    }

    return status;
}
