// Level commands exchanged per second through CCommPort, CSerialLink and CInstrument against
// kvax-sim, which paces its line at the given baud rate, compared with the line-rate limit.
//
// One exchange is 8 bytes out ("R" and four digits, framed) and 22 bytes in (the "R" reply):
// 30 bytes of 10 bits, so at 9600 baud the line allows 32 exchanges a second when the
// instrument answers at once. The driver hands received bytes over only after a 10 ms gap,
// which the ratio pays for.
//
// With --drop-rate P the simulator also loses that share of its answers (reproducibly, from its
// seed), and the bench measures the same exchanges again: what each lost reply costs beyond the
// clean pace, against the response time-out (2 s here). One time-out per lost reply is the
// target; the link's wait for a late answer must not add a second.
//
// Usage: comm_bench [--count N] [--baud N] [--drop-rate P]

#include "context/ProgramContext.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/SimProcess.h"
#include "toolkit/TempDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct BenchRun {
    bool ok = false;
    int done = 0;
    int failures = 0;
    int timeouts = 0; // response time-outs the link saw
    double seconds = 0.0;
};

BenchRun RunExchanges(int count, unsigned baud, const std::string& dropRate) {
    BenchRun run;
    TempDir dir;
    const std::string ini = dir.Path("Vorlane.ini");
    std::string baudText = Format("%u", baud);
    std::vector<std::string> simOptions = {"--baud", baudText};
    if (!dropRate.empty()) {
        simOptions.insert(simOptions.end(), {"--drop-rate", dropRate});
    }
    SimProcess sim(simOptions);
    const std::string& link = sim.Link();

    TestEventLoop loop(true);
    SpawnProcessLauncher launcher;
    ProgramContext context(loop, launcher, Profile(ini));
    const Profile& settings = context.m_settings;
    settings.WriteProfileString("Communication", "Com1", link);
    settings.WriteProfileString("Communication", "Port", "1");
    settings.WriteProfileString("Communication", "Baud", baudText);
    settings.WriteProfileString("Communication", "Timeout", "2000");
    CommObjects& comm = context.m_commObjects;

    int last = 0;
    MessageWindow owner(loop, [&](unsigned message, WPARAM code, LPARAM) {
        if (message == WM_COMM_EVENT) {
            // A response time-out, not the end of the wait for a late answer.
            run.timeouts += code == COMM_TIMEOUT && !comm.m_pLink->IsHoldingCommand() ? 1 : 0;
            comm.m_pLink->OnCommEvent(static_cast<unsigned>(code));
        } else if (message == WM_LINK_RESULT) {
            last = comm.m_pInstrument->ParseResult(static_cast<unsigned>(code));
            if (last == RSP_LEVEL) {
                ++run.done;
            } else if (last != RSP_IN_PROGRESS && last != RSP_IDENTIFIED) {
                ++run.failures;
            }
        }
    });
    CreateCommObjects(context, owner.Handle());
    CInstrument& instrument = *comm.m_pInstrument;

    instrument.Identify();
    if (!loop.RunUntil([&] { return last == RSP_IDENTIFIED; }, 30000)) {
        std::fprintf(stderr, "comm_bench: no identification from kvax-sim\n");
        DestroyCommObjects(context);
        return run;
    }
    run.timeouts = 0;
    // Each reply sends the next command at once, as a sweep does.
    int sent = 0;
    auto next = [&] {
        instrument.SetLevel(static_cast<std::int16_t>(-3000 + (sent++ % 40) * 100));
    };
    int seen = 0;
    const auto start = std::chrono::steady_clock::now();
    next();
    while (run.done + run.failures < count) {
        loop.RunUntil([&] { return run.done + run.failures > seen; }, 30000);
        if (run.done + run.failures == seen)
            break; // stuck
        seen = run.done + run.failures;
        if (seen < count)
            next();
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = run.failures == 0 && run.done == count;
    DestroyCommObjects(context);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    int count = 300;
    unsigned baud = 9600;
    std::string dropRate;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--baud") == 0)
            baud = static_cast<unsigned>(std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--drop-rate") == 0)
            dropRate = argv[i + 1];
    }
    if (count < 1 || baud < 1200) {
        std::fputs("usage: comm_bench [--count N] [--baud N] [--drop-rate P]\n", stderr);
        return 2;
    }

    const BenchRun clean = RunExchanges(count, baud, {});
    const double rate = clean.done / clean.seconds;
    const double limit = baud / 10.0 / 30.0;
    std::printf("level exchanges: %d in %.3f s (%d failed)\n", clean.done, clean.seconds,
                clean.failures);
    std::printf("rate: %.2f exchanges/s, line limit at %u baud: %.2f/s, ratio: %.3f\n", rate, baud,
                limit, rate / limit);
    if (!clean.ok) {
        return 1;
    }
    if (dropRate.empty()) {
        return 0;
    }
    const BenchRun lossy = RunExchanges(count, baud, dropRate);
    std::printf("with --drop-rate %s: %d exchanges in %.3f s (%d failed), %d time-outs\n",
                dropRate.c_str(), lossy.done, lossy.seconds, lossy.failures, lossy.timeouts);
    if (lossy.timeouts > 0) {
        const double extra = lossy.seconds - lossy.done / rate;
        std::printf("cost of one lost reply: %.2f s beyond the clean pace (time-out 2.00 s), "
                    "%.2f time-outs\n",
                    extra / lossy.timeouts, extra / lossy.timeouts / 2.0);
    }
    return lossy.ok ? 0 : 1;
}
