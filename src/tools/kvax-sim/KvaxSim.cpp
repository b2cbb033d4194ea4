// kvax-sim: serves the simulated KVAX 7300 on a pseudo-terminal, so that the test application,
// the tests and the benchmark talk to it through a real serial device.
//
// The line is modelled honestly: a pseudo-terminal delivers bytes at once whatever the baud
// rate, so the simulator paces what it sends (one byte every 10 bit times, about 1.04 ms at
// 9600 baud) and takes what it receives no faster than the line would deliver it.

#include "VorlaneVersion.h"
#include "platform/Text.h"
#include "sim/InstrumentModel.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

const char kUsage[] =
    "Usage: kvax-sim --link PATH [options]\n"
    "Simulates a KVAX 7300 NPR test instrument on a pseudo-terminal. PATH becomes a symbolic\n"
    "link to the terminal's device (recreated on every start, removed on SIGINT or SIGTERM);\n"
    "point the program's settings at it, e.g. Com1=PATH in section [Communication].\n"
    "\n"
    "Line:\n"
    "  --link PATH            where to make the symbolic link (required)\n"
    "  --baud N               line rate used to pace bytes in both directions (default 9600)\n"
    "  --instant              no pacing and no measurement delay: answers go out at once\n"
    "  --log                  write every frame received (<) and sent (>) to standard error\n"
    "\n"
    "Identity:\n"
    "  --model TEXT           model text of the identity reply (default \"KVAX 7300\");\n"
    "                         another text, e.g. \"XYZ 1000\", plays a wrong device\n"
    "  --fw-version TEXT      V2.10, V3.00 (default) or V4.00: V2 and V3 serve the labels\n"
    "                         through G memory reads, V4 through the M command\n"
    "  --serial TEXT          serial number, up to 7 characters (default 0012345)\n"
    "  --program TEXT         program designation, up to 4 characters (default NPR1)\n"
    "  --variant N            hardware variant byte of the identity block (default 1)\n"
    "  --range-labels A,B,C,D labels of the four frequency ranges\n"
    "  --notch-labels A,B,C,D labels of the four notch filters\n"
    "  --nul-labels           pad the label fields with NULs (M reply, label memory), as\n"
    "                         firmware 4.00 does\n"
    "  --busy N               answer the first N identifications with V (busy on another port)\n"
    "\n"
    "Measurement:\n"
    "  --delay MS             time a level measurement takes (default 0)\n"
    "  --gain DB              gain of the simulated device under test (default 10)\n"
    "  --noise-floor DBM      its output noise in the notch (default -40)\n"
    "  --compression DBM      input at which its output is 3 dB compressed (default 0)\n"
    "  --npr-at-compression DB  its distortion-limited NPR there (default 10)\n"
    "  --over-limit DBM       level commands above this get a P reply, status 1 (default 20)\n"
    "  --under-limit DBM      level commands below this get a P reply, status 2 (default -70)\n"
    "  --h-reply-n FLOOR      answer H with an N reply of FLOOR tenths of a dB (default ACK)\n"
    "  --r-ack-only           answer level commands with ACK only (a faulty instrument)\n"
    "  --out-of-range-steps LIST   level commands (counted from 1) answered with carrier 32001\n"
    "  --out-of-range-levels LIST  levels (hundredths of a dBm) answered with carrier 32001\n"
    "  --t-ack                answer T with ACK instead of a T reply\n"
    "  --temps LIST           six temperatures in tenths of a degree\n"
    "\n"
    "Faults (drawn per answer, reproducible from the seed):\n"
    "  --seed N               seed of the fault draws (default 1)\n"
    "  --nak-rate P           probability of refusing a command with NAK (0 to 1)\n"
    "  --drop-rate P          probability of answering nothing\n"
    "  --bad-checksum-rate P  probability of a reply frame with a wrong checksum\n"
    "  --stray-rate P         probability of stray bytes before an answer\n"
    "  --split-rate P         probability of an answer sent in pieces\n"
    "  --split-pause MS       pause between those pieces (default 20)\n"
    "  --silent-after N       answer nothing after N commands\n"
    "  --late-rate P          probability of an answer sent late (--late MS after its time)\n"
    "  --late MS              how late (default 6000)\n"
    "  --late-letters LETTERS answer every command of these first letters --late MS late\n"
    "                         (a slow instrument), e.g. XG\n"
    "  --other-letter-rate P  probability of a reply of another command instead of the answer\n"
    "  --other-letter L       its letter: N (default), T, V, X, G, M or R; one that would\n"
    "                         answer the command is replaced by T, N or V\n"
    "  --short-reading-rate P probability of a level reply without its fields: \"R\" alone,\n"
    "                         then \"R\" with the input field only, by turns\n"
    "  --other-input-rate P   probability of a level reply that reads another level (the\n"
    "                         level sent + 1 dB) and says so in its input field\n"
    "\n"
    "  --help                 this text\n"
    "  --version              the version of the programs\n";

std::uint64_t NowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0';
}

std::string Hex(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        out += Format("%02X ", static_cast<unsigned>(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Printable(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        out.push_back(c >= 0x20 && c < 0x7F ? c : '.');
    }
    return out;
}

struct Options {
    std::string m_strLink;
    unsigned m_nBaud = 9600;
    bool m_bInstant = false;
    bool m_bLog = false;
    InstrumentConfig m_config;
};

// Returns 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& o) {
    enum {
        kLink = 1000,
        kBaud,
        kInstant,
        kLog,
        kModel,
        kVersion,
        kSerial,
        kProgram,
        kVariant,
        kRanges,
        kNotches,
        kNulLabels,
        kBusy,
        kDelay,
        kGain,
        kFloor,
        kCompression,
        kNprAtCompression,
        kOver,
        kUnder,
        kHReplyN,
        kRAckOnly,
        kStepsOut,
        kLevelsOut,
        kTAck,
        kTemps,
        kSeed,
        kNakRate,
        kDropRate,
        kBadRate,
        kStrayRate,
        kSplitRate,
        kSplitPause,
        kSilent,
        kLateRate,
        kLate,
        kLateLetters,
        kOtherRate,
        kOtherLetter,
        kShortRate,
        kOtherInputRate,
        kHelp,
        kPrintVersion
    };
    static const option longOptions[] = {
        {"link", required_argument, nullptr, kLink},
        {"baud", required_argument, nullptr, kBaud},
        {"instant", no_argument, nullptr, kInstant},
        {"log", no_argument, nullptr, kLog},
        {"model", required_argument, nullptr, kModel},
        {"fw-version", required_argument, nullptr, kVersion},
        {"serial", required_argument, nullptr, kSerial},
        {"program", required_argument, nullptr, kProgram},
        {"variant", required_argument, nullptr, kVariant},
        {"range-labels", required_argument, nullptr, kRanges},
        {"notch-labels", required_argument, nullptr, kNotches},
        {"nul-labels", no_argument, nullptr, kNulLabels},
        {"busy", required_argument, nullptr, kBusy},
        {"delay", required_argument, nullptr, kDelay},
        {"gain", required_argument, nullptr, kGain},
        {"noise-floor", required_argument, nullptr, kFloor},
        {"compression", required_argument, nullptr, kCompression},
        {"npr-at-compression", required_argument, nullptr, kNprAtCompression},
        {"over-limit", required_argument, nullptr, kOver},
        {"under-limit", required_argument, nullptr, kUnder},
        {"h-reply-n", required_argument, nullptr, kHReplyN},
        {"r-ack-only", no_argument, nullptr, kRAckOnly},
        {"out-of-range-steps", required_argument, nullptr, kStepsOut},
        {"out-of-range-levels", required_argument, nullptr, kLevelsOut},
        {"t-ack", no_argument, nullptr, kTAck},
        {"temps", required_argument, nullptr, kTemps},
        {"seed", required_argument, nullptr, kSeed},
        {"nak-rate", required_argument, nullptr, kNakRate},
        {"drop-rate", required_argument, nullptr, kDropRate},
        {"bad-checksum-rate", required_argument, nullptr, kBadRate},
        {"stray-rate", required_argument, nullptr, kStrayRate},
        {"split-rate", required_argument, nullptr, kSplitRate},
        {"split-pause", required_argument, nullptr, kSplitPause},
        {"silent-after", required_argument, nullptr, kSilent},
        {"late-rate", required_argument, nullptr, kLateRate},
        {"late", required_argument, nullptr, kLate},
        {"late-letters", required_argument, nullptr, kLateLetters},
        {"other-letter-rate", required_argument, nullptr, kOtherRate},
        {"other-letter", required_argument, nullptr, kOtherLetter},
        {"short-reading-rate", required_argument, nullptr, kShortRate},
        {"other-input-rate", required_argument, nullptr, kOtherInputRate},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kPrintVersion},
        {nullptr, 0, nullptr, 0},
    };
    InstrumentConfig& c = o.m_config;
    int opt = 0;
    while ((opt = getopt_long(argc, argv, "", longOptions, nullptr)) != -1) {
        double number = 0.0;
        const bool numeric = optarg != nullptr && ParseNumber(optarg, number);
        auto needNumber = [&]() {
            if (!numeric) {
                std::fprintf(stderr, "kvax-sim: --%s needs a number, not \"%s\"\n",
                             longOptions[opt - kLink].name, optarg);
            }
            return numeric;
        };
        auto numberList = [&](auto store) {
            for (const std::string& item : SplitList(optarg)) {
                double v = 0.0;
                if (!ParseNumber(item.c_str(), v)) {
                    std::fprintf(stderr, "kvax-sim: bad number \"%s\" in a list\n", item.c_str());
                    return false;
                }
                store(v);
            }
            return true;
        };
        switch (opt) {
        case kLink:
            o.m_strLink = optarg;
            break;
        case kBaud:
            if (!needNumber() || number < 1)
                return 2;
            o.m_nBaud = static_cast<unsigned>(number);
            break;
        case kInstant:
            o.m_bInstant = true;
            break;
        case kLog:
            o.m_bLog = true;
            break;
        case kModel:
            c.m_strModel = optarg;
            break;
        case kVersion:
            c.m_strVersion = optarg;
            break;
        case kSerial:
            c.m_strSerial = optarg;
            break;
        case kProgram:
            c.m_strProgram = optarg;
            break;
        case kVariant:
            if (!needNumber())
                return 2;
            c.m_nVariant = static_cast<int>(number);
            break;
        case kRanges:
        case kNotches: {
            std::vector<std::string> labels = SplitList(optarg);
            std::string* target = opt == kRanges ? c.m_strRangeLabels : c.m_strNotchLabels;
            for (std::size_t i = 0; i < 4; ++i) {
                target[i] = i < labels.size() ? labels[i] : std::string();
            }
            break;
        }
        case kNulLabels:
            c.m_bNulLabels = true;
            break;
        case kBusy:
            if (!needNumber())
                return 2;
            c.m_nBusyCount = static_cast<int>(number);
            break;
        case kDelay:
            if (!needNumber() || number < 0)
                return 2;
            c.m_nMeasureDelayMs = static_cast<unsigned>(number);
            break;
        case kGain:
            if (!needNumber())
                return 2;
            c.m_dut.m_fGain = static_cast<float>(number);
            break;
        case kFloor:
            if (!needNumber())
                return 2;
            c.m_dut.m_fNoiseFloor = static_cast<float>(number);
            break;
        case kCompression:
            if (!needNumber())
                return 2;
            c.m_dut.m_fCompression = static_cast<float>(number);
            break;
        case kNprAtCompression:
            if (!needNumber())
                return 2;
            c.m_dut.m_fNprAtCompression = static_cast<float>(number);
            break;
        case kOver:
            if (!needNumber())
                return 2;
            c.m_fOverLimit = static_cast<float>(number);
            break;
        case kUnder:
            if (!needNumber())
                return 2;
            c.m_fUnderLimit = static_cast<float>(number);
            break;
        case kHReplyN:
            if (!needNumber())
                return 2;
            c.m_bHReplyN = true;
            c.m_nNFloor = static_cast<int>(number);
            break;
        case kRAckOnly:
            c.m_bRAckOnly = true;
            break;
        case kStepsOut:
            if (!numberList([&](double v) { c.m_outOfRangeSteps.insert(static_cast<int>(v)); }))
                return 2;
            break;
        case kLevelsOut:
            if (!numberList([&](double v) { c.m_outOfRangeLevels.insert(static_cast<int>(v)); }))
                return 2;
            break;
        case kTAck:
            c.m_bTReplyAck = true;
            break;
        case kTemps: {
            int i = 0;
            if (!numberList([&](double v) {
                    if (i < 6)
                        c.m_nTemps[i++] = static_cast<int>(v);
                }))
                return 2;
            break;
        }
        case kSeed:
            if (!needNumber())
                return 2;
            c.m_nSeed = static_cast<std::uint32_t>(number);
            break;
        case kNakRate:
            if (!needNumber())
                return 2;
            c.m_fNakRate = number;
            break;
        case kDropRate:
            if (!needNumber())
                return 2;
            c.m_fDropRate = number;
            break;
        case kBadRate:
            if (!needNumber())
                return 2;
            c.m_fBadChecksumRate = number;
            break;
        case kStrayRate:
            if (!needNumber())
                return 2;
            c.m_fStrayRate = number;
            break;
        case kSplitRate:
            if (!needNumber())
                return 2;
            c.m_fSplitRate = number;
            break;
        case kSplitPause:
            if (!needNumber() || number < 0)
                return 2;
            c.m_nSplitPauseMs = static_cast<unsigned>(number);
            break;
        case kSilent:
            if (!needNumber())
                return 2;
            c.m_nSilentAfter = static_cast<int>(number);
            break;
        case kLateRate:
            if (!needNumber())
                return 2;
            c.m_fLateRate = number;
            break;
        case kLate:
            if (!needNumber() || number < 0)
                return 2;
            c.m_nLateMs = static_cast<unsigned>(number);
            break;
        case kLateLetters:
            c.m_strLateLetters = optarg;
            break;
        case kOtherRate:
            if (!needNumber())
                return 2;
            c.m_fOtherLetterRate = number;
            break;
        case kOtherLetter:
            if (std::strlen(optarg) != 1 || std::strchr("NTVXGMR", optarg[0]) == nullptr) {
                std::fprintf(stderr,
                             "kvax-sim: --other-letter takes one of N T V X G M R, not \"%s\"\n",
                             optarg);
                return 2;
            }
            c.m_cOtherLetter = optarg[0];
            break;
        case kShortRate:
            if (!needNumber())
                return 2;
            c.m_fShortReadingRate = number;
            break;
        case kOtherInputRate:
            if (!needNumber())
                return 2;
            c.m_fOtherInputRate = number;
            break;
        case kHelp:
            std::fputs(kUsage, stdout);
            return -1;
        case kPrintVersion:
            std::printf("kvax-sim %s\n", kVorlaneVersion);
            return -1;
        default:
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "kvax-sim: unexpected argument \"%s\"\n%s", argv[optind], kUsage);
        return 2;
    }
    if (o.m_strLink.empty()) {
        std::fprintf(stderr, "kvax-sim: --link PATH is required\n%s", kUsage);
        return 2;
    }
    if (o.m_bInstant) {
        c.m_nMeasureDelayMs = 0;
    }
    return 0;
}

// Opens the pseudo-terminal, sets its line raw (the slave starts in cooked mode and would echo
// and translate bytes) and makes the link. Returns the master, or -1.
int OpenTerminal(const std::string& link, std::string& slaveName) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("kvax-sim: pseudo-terminal");
        return -1;
    }
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) {
        std::perror("kvax-sim: ptsname");
        return -1;
    }
    slaveName = name;
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios tio{};
        if (::tcgetattr(slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            tio.c_cflag |= CLOCAL | CREAD;
            ::tcsetattr(slave, TCSANOW, &tio);
        }
        ::close(slave);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // Only a symbolic link (a stale one from an earlier run) is replaced: any other file at
    // that path is somebody else's and stays.
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "kvax-sim: %s exists and is not a symbolic link\n", link.c_str());
            return -1;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(name, link.c_str()) != 0) {
        std::fprintf(stderr, "kvax-sim: cannot make %s: %s\n", link.c_str(), std::strerror(errno));
        return -1;
    }
    return master;
}

// The line between the simulator and the port.
class Line {
public:
    Line(int master, InstrumentModel& model, unsigned baud, bool instant)
        : m_nMaster(master), m_model(model),
          m_nByteUs(instant ? 0 : (10ull * 1000000ull + baud - 1) / baud) {}

    // Serves until stopped. Returns the exit status.
    int Run() {
        while (g_stop == 0) {
            const std::uint64_t now = NowUs();
            Deliver(now);
            Send(now);
            if (m_bClosed) {
                // No program has the port open: POLLHUP would return at once, so look again
                // a little later.
                pollfd p{m_nMaster, POLLIN, 0};
                ::poll(&p, 1, 0);
                if ((p.revents & POLLHUP) != 0) {
                    ::usleep(10000);
                    continue;
                }
                m_bClosed = false;
            }
            pollfd p{m_nMaster, POLLIN, 0};
            const timespec timeout = Timeout(NowUs());
            int ready = ::ppoll(&p, 1, &timeout, nullptr);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("kvax-sim: poll");
                return 1;
            }
            if ((p.revents & POLLIN) != 0) {
                char buffer[512];
                ssize_t n = ::read(m_nMaster, buffer, sizeof buffer);
                if (n > 0) {
                    std::uint64_t at = std::max(NowUs(), m_nRxFreeUs);
                    for (ssize_t i = 0; i < n; ++i) {
                        at += m_nByteUs;
                        m_incoming.push_back({at, buffer[i]});
                    }
                    m_nRxFreeUs = at;
                } else if (n < 0 && errno == EIO) {
                    PortClosed();
                }
            } else if ((p.revents & (POLLHUP | POLLERR)) != 0) {
                PortClosed();
            }
        }
        return 0;
    }

private:
    struct Timed {
        std::uint64_t at;
        char byte;
    };

    // The port was closed (POLLHUP, EIO): what was under way is lost, like on a real line.
    void PortClosed() {
        m_bClosed = true;
        m_incoming.clear();
        m_outgoing.clear();
        m_model.PortClosed();
    }

    void Deliver(std::uint64_t now) {
        std::string bytes;
        while (!m_incoming.empty() && m_incoming.front().at <= now) {
            bytes.push_back(m_incoming.front().byte);
            m_incoming.pop_front();
        }
        if (!bytes.empty()) {
            m_model.Receive(bytes, now);
        }
        std::uint64_t due = 0;
        while (m_model.NextOutputTime(due) && due <= now) {
            std::string out = m_model.TakeOutput(due);
            std::uint64_t at = std::max(due, m_nTxFreeUs);
            for (char c : out) {
                at += m_nByteUs; // a byte reaches the far end once its 10 bits are on the line
                m_outgoing.push_back({at, c});
            }
            m_nTxFreeUs = at;
        }
    }

    void Send(std::uint64_t now) {
        std::string bytes;
        while (!m_outgoing.empty() && m_outgoing.front().at <= now) {
            bytes.push_back(m_outgoing.front().byte);
            m_outgoing.pop_front();
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(m_nMaster, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                ::usleep(1000);
            } else {
                PortClosed(); // EIO: nobody has the port open
                return;
            }
        }
    }

    // Until the next byte is due (microseconds matter: a byte takes about 1 ms at 9600 baud).
    timespec Timeout(std::uint64_t now) const {
        std::uint64_t next = now + 500000;
        if (!m_incoming.empty())
            next = std::min(next, m_incoming.front().at);
        if (!m_outgoing.empty())
            next = std::min(next, m_outgoing.front().at);
        std::uint64_t due = 0;
        if (m_model.NextOutputTime(due))
            next = std::min(next, due);
        const std::uint64_t wait = next > now ? next - now : 0;
        timespec t{};
        t.tv_sec = static_cast<time_t>(wait / 1000000);
        t.tv_nsec = static_cast<long>((wait % 1000000) * 1000);
        return t;
    }

    int m_nMaster;
    InstrumentModel& m_model;
    std::uint64_t m_nByteUs;
    bool m_bClosed = false;
    std::deque<Timed> m_incoming;
    std::deque<Timed> m_outgoing;
    std::uint64_t m_nRxFreeUs = 0;
    std::uint64_t m_nTxFreeUs = 0;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    int status = ParseOptions(argc, argv, options);
    if (status != 0) {
        return status < 0 ? 0 : status;
    }

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::string slave;
    int master = OpenTerminal(options.m_strLink, slave);
    if (master < 0) {
        return 1;
    }

    InstrumentModel model(options.m_config);
    if (options.m_bLog) {
        const std::uint64_t start = NowUs();
        model.m_frameLogger = [start](bool sent, std::string_view bytes) {
            std::fprintf(stderr, "%10.3f %c %s %s\n", static_cast<double>(NowUs() - start) / 1000.0,
                         sent ? '>' : '<', Hex(bytes).c_str(), Printable(bytes).c_str());
        };
    }
    std::printf("kvax-sim: %s -> %s, %u baud%s\n", options.m_strLink.c_str(), slave.c_str(),
                options.m_nBaud, options.m_bInstant ? " (instant)" : "");
    std::fflush(stdout);

    Line line(master, model, options.m_nBaud, options.m_bInstant);
    status = line.Run();
    ::unlink(options.m_strLink.c_str());
    ::close(master);
    return status;
}
