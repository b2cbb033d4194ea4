// Level commands exchanged per second through CCommPort, CSerialLink and CInstrument against
// kvax-sim, which paces its line at the given baud rate, compared with the line-rate limit.
//
// One exchange is 8 bytes out ("R" and four digits, framed) and 22 bytes in (the "R" reply):
// 30 bytes of 10 bits, so at 9600 baud the line allows 32 exchanges a second when the
// instrument answers at once. The driver hands received bytes over only after a 10 ms gap,
// which the ratio pays for.
//
// Usage: comm_bench [--count N] [--baud N]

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

int main(int argc, char** argv) {
    int count = 300;
    unsigned baud = 9600;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--baud") == 0)
            baud = static_cast<unsigned>(std::atoi(argv[i + 1]));
    }
    if (count < 1 || baud < 1200) {
        std::fputs("usage: comm_bench [--count N] [--baud N]\n", stderr);
        return 2;
    }

    TempDir dir;
    const std::string ini = dir.Path("Vorlane.ini");
    std::string baudText = Format("%u", baud);
    SimProcess sim({"--baud", baudText});
    const std::string& link = sim.Link();

    int status = 1;
    {
        TestEventLoop loop(true);
        SpawnProcessLauncher launcher;
        ProgramContext context(loop, launcher, Profile(ini));
        const Profile& settings = context.m_settings;
        settings.WriteProfileString("Communication", "Com1", link);
        settings.WriteProfileString("Communication", "Port", "1");
        settings.WriteProfileString("Communication", "Baud", baudText);
        settings.WriteProfileString("Communication", "Timeout", "2000");
        CommObjects& comm = context.m_commObjects;

        int done = 0;
        int failures = 0;
        int last = 0;
        MessageWindow owner(loop, [&](unsigned message, WPARAM code, LPARAM) {
            if (message == WM_COMM_EVENT) {
                comm.m_pLink->OnCommEvent(static_cast<unsigned>(code));
            } else if (message == WM_LINK_RESULT) {
                last = comm.m_pInstrument->ParseResult(static_cast<unsigned>(code));
                if (last == RSP_LEVEL) {
                    ++done;
                } else if (last != RSP_IN_PROGRESS && last != RSP_IDENTIFIED) {
                    ++failures;
                }
            }
        });
        CreateCommObjects(context, owner.Handle());
        CInstrument& instrument = *comm.m_pInstrument;

        instrument.Identify();
        bool ready = loop.RunUntil([&] { return last == RSP_IDENTIFIED; }, 10000);
        if (!ready) {
            std::fprintf(stderr, "comm_bench: no identification from kvax-sim\n");
        } else {
            // Each reply sends the next command at once, as a sweep does.
            int sent = 0;
            auto next = [&] {
                instrument.SetLevel(static_cast<std::int16_t>(-3000 + (sent++ % 40) * 100));
            };
            int seen = 0;
            const auto start = std::chrono::steady_clock::now();
            next();
            while (done + failures < count) {
                loop.RunUntil([&] { return done + failures > seen; }, 10000);
                if (done + failures == seen)
                    break; // stuck
                seen = done + failures;
                if (seen < count)
                    next();
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double rate = done / seconds;
            const double limit = baud / 10.0 / 30.0;
            std::printf("level exchanges: %d in %.3f s (%d failed)\n", done, seconds, failures);
            std::printf("rate: %.2f exchanges/s, line limit at %u baud: %.2f/s, ratio: %.3f\n",
                        rate, baud, limit, rate / limit);
            status = failures == 0 && done == count ? 0 : 1;
        }
        DestroyCommObjects(context);
    }
    return status;
}
