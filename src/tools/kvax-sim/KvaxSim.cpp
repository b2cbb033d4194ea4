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

// The one thing the signal handler touches. Line::Run reads it at the top of each round, so a
// signal ends the loop there and main can still remove the link.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

// Microseconds of the steady clock, which does not jump when the time of day is set. The queues of
// Line, the model's output times and the log all use this scale, so they can be compared directly.
std::uint64_t NowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Empty items are kept: "A,,C" gives three parts and an empty text gives one empty part. Labels
// can therefore be left out in the middle, while NumberList refuses such an item as no number.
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

// The whole text must be a number: "10x" fails because `end` stops at the x, and an empty text
// because `end` never moves. errno is cleared first since strtod sets it on overflow but does not
// reset it on success.
bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0';
}

std::string Hex(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        // The cast through unsigned char matters where char is signed: the byte 0x80 would
        // otherwise be widened with its sign and print as FFFFFF80.
        out += Format("%02X ", static_cast<unsigned>(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Printable(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        // Bytes from 0x80 up become dots whether char is signed or not: as negative values they
        // fail the first test, as positive ones the second.
        out.push_back(c >= 0x20 && c < 0x7F ? c : '.');
    }
    return out;
}

// What ParseOptions fills in. m_config goes to the InstrumentModel as it is; the other fields are
// used by main and Line, apart from m_bInstant, which also clears the measurement delay in
// m_config.
struct Options {
    std::string m_strLink;
    unsigned m_nBaud = 9600;
    bool m_bInstant = false;
    bool m_bLog = false;
    InstrumentConfig m_config;
};

// The help text before the table's options.
const char kIntro[] =
    "Usage: kvax-sim --link PATH [options]\n"
    "Simulates a KVAX 7300 NPR test instrument on a pseudo-terminal. PATH becomes a symbolic\n"
    "link to the terminal's device (recreated on every start, removed on SIGINT or SIGTERM);\n"
    "point the program's settings at it, e.g. Com1=PATH in section [Communication].\n"
    "\n";

// What an option's argument must be.
enum class Check {
    None,        // the option takes no argument
    Text,        // any text
    Number,      // a number
    NonNegative, // a number, 0 or more
    AtLeastOne,  // a number, 1 or more
};

// One option: its name, what its argument must be, how it is stored and its lines of the help
// text. `apply` gets the argument (null for none) and, for a number, its value; it returns 0 to
// go on, -1 to end with status 0 (--help, --version), otherwise the exit status. A row without a
// name is help text between the options.
struct SimOption {
    // Null marks a heading: ParseOptions gives getopt_long no entry for it, so its `apply` may be
    // null too.
    const char* name;
    Check check;
    // A plain function pointer, so the lambdas of the table cannot capture anything: what an
    // option changes has to be reached through `o`.
    int (*apply)(Options& o, const char* text, double number);
    const char* help;
};

// The four labels of a group from "A,B,C,D"; those not given are empty.
void SetLabels(std::string (&target)[4], const char* text) {
    // All four labels are replaced, including those not given: "A,B" leaves the last two empty
    // instead of keeping their defaults. A fifth item is dropped.
    const std::vector<std::string> labels = SplitList(text);
    for (std::size_t i = 0; i < 4; ++i) {
        target[i] = i < labels.size() ? labels[i] : std::string();
    }
}

// Each number of the comma-separated `text` to `store`: 0, or 2 on an item that is no number.
template <class Store> int NumberList(const char* text, Store store) {
    // Items are stored as they are read, so those before a bad one have already reached `store`.
    // That does no harm here, as the status 2 ends the program.
    for (const std::string& item : SplitList(text)) {
        double v = 0.0;
        if (!ParseNumber(item.c_str(), v)) {
            std::fprintf(stderr, "kvax-sim: bad number \"%s\" in a list\n", item.c_str());
            return 2;
        }
        store(v);
    }
    return 0;
}

// Declared ahead because the --help row of kOptions calls it, while its body goes through kOptions
// and so has to follow the table.
std::string Usage();

// One table serves both the parser and the help text. The order of the rows is the order of the
// help, and a row's index becomes its getopt_long id, worked out on each start, so rows can be
// added or moved freely. The defaults named in the help are plain text: a changed default, such as
// the 9600 of Options::m_nBaud, has to be changed here as well.
const SimOption kOptions[] = {
    {nullptr, Check::None, nullptr, "Line:\n"},
    {"link", Check::Text,
     [](Options& o, const char* text, double) -> int {
         o.m_strLink = text;
         return 0;
     },
     "  --link PATH            where to make the symbolic link (required)\n"},
    {"baud", Check::AtLeastOne,
     [](Options& o, const char*, double number) -> int {
         // The fraction is dropped. AtLeastOne keeps the result at 1 or more, which the
         // constructor of Line needs because it divides by the rate.
         o.m_nBaud = static_cast<unsigned>(number);
         return 0;
     },
     "  --baud N               line rate used to pace bytes in both directions (default 9600)\n"},
    {"instant", Check::None,
     [](Options& o, const char*, double) -> int {
         // Only noted here; ParseOptions acts on it after the last option, so that its place on
         // the command line does not matter.
         o.m_bInstant = true;
         return 0;
     },
     "  --instant              no pacing and no measurement delay: answers go out at once\n"},
    {"log", Check::None,
     [](Options& o, const char*, double) -> int {
         o.m_bLog = true;
         return 0;
     },
     "  --log                  write every frame received (<) and sent (>) to standard error\n"},
    {nullptr, Check::None, nullptr, "\nIdentity:\n"},
    {"model", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_strModel = text;
         return 0;
     },
     "  --model TEXT           model text of the identity reply (default \"KVAX 7300\");\n"
     "                         another text, e.g. \"XYZ 1000\", plays a wrong device\n"},
    {"fw-version", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_strVersion = text;
         return 0;
     },
     "  --fw-version TEXT      V2.10, V3.00 (default) or V4.00: V2 and V3 serve the labels\n"
     "                         through G memory reads, V4 through the M command\n"},
    {"serial", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_strSerial = text;
         return 0;
     },
     "  --serial TEXT          serial number, up to 7 characters (default 0012345)\n"},
    {"program", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_strProgram = text;
         return 0;
     },
     "  --program TEXT         program designation, up to 4 characters (default NPR1)\n"},
    {"variant", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_nVariant = static_cast<int>(number);
         return 0;
     },
     "  --variant N            hardware variant byte of the identity block (default 1)\n"},
    {"range-labels", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         SetLabels(c.m_strRangeLabels, text);
         return 0;
     },
     "  --range-labels A,B,C,D labels of the four frequency ranges\n"},
    {"notch-labels", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         SetLabels(c.m_strNotchLabels, text);
         return 0;
     },
     "  --notch-labels A,B,C,D labels of the four notch filters\n"},
    {"nul-labels", Check::None,
     [](Options& o, const char*, double) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_bNulLabels = true;
         return 0;
     },
     "  --nul-labels           pad the label fields with NULs (M reply, label memory), as\n"
     "                         firmware 4.00 does\n"},
    {"busy", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_nBusyCount = static_cast<int>(number);
         return 0;
     },
     "  --busy N               answer the first N identifications with V (busy on another port)\n"},
    {nullptr, Check::None, nullptr, "\nMeasurement:\n"},
    {"delay", Check::NonNegative,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         // NonNegative has already refused values below 0, which have no meaning as unsigned
         // milliseconds.
         c.m_nMeasureDelayMs = static_cast<unsigned>(number);
         return 0;
     },
     "  --delay MS             time a level measurement takes (default 0)\n"},
    {"gain", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_dut.m_fGain = static_cast<float>(number);
         return 0;
     },
     "  --gain DB              gain of the simulated device under test (default 10)\n"},
    {"noise-floor", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_dut.m_fNoiseFloor = static_cast<float>(number);
         return 0;
     },
     "  --noise-floor DBM      its output noise in the notch (default -40)\n"},
    {"compression", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_dut.m_fCompression = static_cast<float>(number);
         return 0;
     },
     "  --compression DBM      input at which its output is 3 dB compressed (default 0)\n"},
    {"npr-at-compression", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_dut.m_fNprAtCompression = static_cast<float>(number);
         return 0;
     },
     "  --npr-at-compression DB  its distortion-limited NPR there (default 10)\n"},
    {"over-limit", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fOverLimit = static_cast<float>(number);
         return 0;
     },
     "  --over-limit DBM       level commands above this get a P reply, status 1 (default 20)\n"},
    {"under-limit", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fUnderLimit = static_cast<float>(number);
         return 0;
     },
     "  --under-limit DBM      level commands below this get a P reply, status 2 (default -70)\n"},
    {"h-reply-n", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         // A separate flag, because a floor of 0 is a valid value and could not stand for "answer
         // with ACK".
         c.m_bHReplyN = true;
         c.m_nNFloor = static_cast<int>(number);
         return 0;
     },
     "  --h-reply-n FLOOR      answer H with an N reply of FLOOR tenths of a dB (default ACK)\n"},
    {"r-ack-only", Check::None,
     [](Options& o, const char*, double) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_bRAckOnly = true;
         return 0;
     },
     "  --r-ack-only           answer level commands with ACK only (a faulty instrument)\n"},
    {"out-of-range-steps", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         // Inserts into the steps already there, so the option given twice adds up instead of
         // replacing the first list.
         return NumberList(text,
                           [&c](double v) { c.m_outOfRangeSteps.insert(static_cast<int>(v)); });
     },
     "  --out-of-range-steps LIST   level commands (counted from 1) answered with carrier 32001\n"},
    {"out-of-range-levels", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         // The items are whole hundredths of a dBm: -12.5 dBm is written as -1250. A fraction in
         // an item is cut off.
         return NumberList(text,
                           [&c](double v) { c.m_outOfRangeLevels.insert(static_cast<int>(v)); });
     },
     "  --out-of-range-levels LIST  levels (hundredths of a dBm) answered with carrier 32001\n"},
    {"t-ack", Check::None,
     [](Options& o, const char*, double) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_bTReplyAck = true;
         return 0;
     },
     "  --t-ack                answer T with ACK instead of a T reply\n"},
    {"temps", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         // Counts the items of this one call. With fewer than six the remaining temperatures keep
         // their values; items after the sixth must still be numbers but are not stored.
         int i = 0;
         return NumberList(text, [&c, &i](double v) {
             if (i < 6)
                 c.m_nTemps[i++] = static_cast<int>(v);
         });
     },
     "  --temps LIST           six temperatures in tenths of a degree\n"},
    {nullptr, Check::None, nullptr, "\nFaults (drawn per answer, reproducible from the seed):\n"},
    {"seed", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_nSeed = static_cast<std::uint32_t>(number);
         return 0;
     },
     "  --seed N               seed of the fault draws (default 1)\n"},
    {"nak-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fNakRate = number;
         return 0;
     },
     "  --nak-rate P           probability of refusing a command with NAK (0 to 1)\n"},
    {"drop-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fDropRate = number;
         return 0;
     },
     "  --drop-rate P          probability of answering nothing\n"},
    {"bad-checksum-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fBadChecksumRate = number;
         return 0;
     },
     "  --bad-checksum-rate P  probability of a reply frame with a wrong checksum\n"},
    {"stray-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fStrayRate = number;
         return 0;
     },
     "  --stray-rate P         probability of stray bytes before an answer\n"},
    {"split-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fSplitRate = number;
         return 0;
     },
     "  --split-rate P         probability of an answer sent in pieces\n"},
    {"split-pause", Check::NonNegative,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_nSplitPauseMs = static_cast<unsigned>(number);
         return 0;
     },
     "  --split-pause MS       pause between those pieces (default 20)\n"},
    {"silent-after", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_nSilentAfter = static_cast<int>(number);
         return 0;
     },
     "  --silent-after N       answer nothing after N commands\n"},
    {"late-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fLateRate = number;
         return 0;
     },
     "  --late-rate P          probability of an answer sent late (--late MS after its time)\n"},
    {"late", Check::NonNegative,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_nLateMs = static_cast<unsigned>(number);
         return 0;
     },
     "  --late MS              how late (default 6000)\n"},
    {"late-letters", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_strLateLetters = text;
         return 0;
     },
     "  --late-letters LETTERS answer every command of these first letters --late MS late\n"
     "                         (a slow instrument), e.g. XG\n"},
    {"other-letter-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fOtherLetterRate = number;
         return 0;
     },
     "  --other-letter-rate P  probability of a reply of another command instead of the answer\n"},
    {"other-letter", Check::Text,
     [](Options& o, const char* text, double) -> int {
         InstrumentConfig& c = o.m_config;
         // The length is tested first because strchr also finds the terminating NUL: an empty text
         // would otherwise pass as a letter of the list.
         if (std::strlen(text) != 1 || std::strchr("NTVXGMR", text[0]) == nullptr) {
             std::fprintf(
                 stderr, "kvax-sim: --other-letter takes one of N T V X G M R, not \"%s\"\n", text);
             return 2;
         }
         c.m_cOtherLetter = text[0];
         return 0;
     },
     "  --other-letter L       its letter: N (default), T, V, X, G, M or R; one that would\n"
     "                         answer the command is replaced by T, N or V\n"},
    {"short-reading-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fShortReadingRate = number;
         return 0;
     },
     "  --short-reading-rate P probability of a level reply without its fields: \"R\" alone,\n"
     "                         then \"R\" with the input field only, by turns\n"},
    {"other-input-rate", Check::Number,
     [](Options& o, const char*, double number) -> int {
         InstrumentConfig& c = o.m_config;
         c.m_fOtherInputRate = number;
         return 0;
     },
     "  --other-input-rate P   probability of a level reply that reads another level (the\n"
     "                         level sent + 1 dB) and says so in its input field\n"},
    {nullptr, Check::None, nullptr, "\n"},
    {"help", Check::None,
     [](Options&, const char*, double) -> int {
         // Goes to standard output because it was asked for; after a wrong option the same text
         // goes to standard error. The -1 stops the parsing, and main turns it into exit status 0.
         std::fputs(Usage().c_str(), stdout);
         return -1;
     },
     "  --help                 this text\n"},
    {"version", Check::None,
     [](Options&, const char*, double) -> int {
         std::printf("kvax-sim %s\n", kVorlaneVersion);
         return -1;
     },
     "  --version              the version of the programs\n"},
};

// Headings and options alike add their `help`, so a new row of the table shows up here without
// further work.
std::string Usage() {
    std::string text = kIntro;
    for (const SimOption& row : kOptions) {
        text += row.help;
    }
    return text;
}

// Returns 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& o) {
    // Ids start well above the character codes, so the '?' that getopt_long returns for an unknown
    // option or a missing argument cannot be taken for a row.
    constexpr int kFirstId = 1000;
    std::vector<option> longOptions;
    for (const SimOption& row : kOptions) {
        if (row.name) {
            // The id carries the row's index: "link" is row 1, after the heading in row 0, and
            // gets 1001. With the null flag pointer getopt_long returns this id instead of storing
            // it.
            longOptions.push_back({row.name,
                                   row.check == Check::None ? no_argument : required_argument,
                                   nullptr, kFirstId + static_cast<int>(&row - kOptions)});
        }
    }
    // getopt_long finds the end of the array by this entry of zeros; without it the search would
    // run past the vector.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    int opt = 0;
    while ((opt = getopt_long(argc, argv, "", longOptions.data(), nullptr)) != -1) {
        // For '?' the subtraction wraps to a huge index, which is why the range is tested before
        // kOptions is read. getopt_long has by then printed its own message about the option.
        const auto index = static_cast<std::size_t>(opt - kFirstId);
        if (opt < kFirstId || index >= std::size(kOptions)) {
            std::fputs(Usage().c_str(), stderr);
            return 2;
        }
        const SimOption& row = kOptions[index];
        double number = 0.0;
        // For None and Text the number stays 0 and `apply` ignores it. With None optarg is null,
        // so it must not reach ParseNumber.
        if (row.check != Check::None && row.check != Check::Text) {
            if (!ParseNumber(optarg, number)) {
                std::fprintf(stderr, "kvax-sim: --%s needs a number, not \"%s\"\n", row.name,
                             optarg);
                return 2;
            }
            // For example, --delay -5 and --baud 0 both end here with status 2, while --delay 0 is
            // accepted.
            if ((row.check == Check::NonNegative && number < 0) ||
                (row.check == Check::AtLeastOne && number < 1)) {
                return 2;
            }
        }
        // Options take effect in the order given, so a later one overrides an earlier one, and
        // --help ends the parsing before what follows it is looked at.
        const int status = row.apply(o, optarg, number);
        if (status != 0) {
            return status;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "kvax-sim: unexpected argument \"%s\"\n%s", argv[optind],
                     Usage().c_str());
        return 2;
    }
    // Tested after the loop, so that --help and --version work without a link.
    if (o.m_strLink.empty()) {
        std::fprintf(stderr, "kvax-sim: --link PATH is required\n%s", Usage().c_str());
        return 2;
    }
    // Done after the loop so that --instant wins over --delay in either order. Of the delays in
    // m_config only this one is cleared: m_nLateMs and m_nSplitPauseMs keep their values. The
    // pacing of bytes is switched off in the constructor of Line.
    if (o.m_bInstant) {
        o.m_config.m_nMeasureDelayMs = 0;
    }
    return 0;
}

// Opens the pseudo-terminal, sets its line raw (the slave starts in cooked mode and would echo
// and translate bytes) and makes the link. Returns the master, or -1.
int OpenTerminal(const std::string& link, std::string& slaveName) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the simulator.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The order counts: the slave can be opened only after grantpt has set its access rights and
    // unlockpt has released it.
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
    // Opened just to set the line and closed again: the settings belong to the terminal and last
    // while the master is open. If the open fails, the simulator goes on with the line as it is.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios tio{};
        if (::tcgetattr(slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            // CLOCAL ignores the modem control lines, which a pseudo-terminal does not have, and
            // CREAD enables reception.
            tio.c_cflag |= CLOCAL | CREAD;
            ::tcsetattr(slave, TCSANOW, &tio);
        }
        ::close(slave);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // Only a symbolic link (a stale one from an earlier run) is replaced: any other file at
    // that path is somebody else's and stays.
    struct stat st {};
    // lstat looks at the link itself. stat would follow it and fail for a link whose terminal is
    // gone; the old link would then stay and symlink would refuse the path.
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
    // The time of one byte is 10 bit times, rounded up so that the line is never faster than the
    // rate: 9600 baud gives 1042 us (1041.67 exactly), 115200 baud gives 87. With `instant` it is
    // 0 and each byte is due at once. Otherwise `baud` must not be 0.
    Line(int master, InstrumentModel& model, unsigned baud, bool instant)
        : m_nMaster(master), m_model(model),
          m_nByteUs(instant ? 0 : (10ull * 1000000ull + baud - 1) / baud) {}

    // Serves until stopped. Returns the exit status.
    int Run() {
        // Each round moves what is due, then sleeps until the next byte or output is due or the
        // port has something to read. Deliver runs before Send because it queues the model's
        // answers: one that is due at once, as with --instant, leaves in the same round.
        while (g_stop == 0) {
            const std::uint64_t now = NowUs();
            Deliver(now);
            Send(now);
            if (m_bClosed) {
                // No program has the port open: POLLHUP would return at once, so look again
                // a little later.
                pollfd p{m_nMaster, POLLIN, 0};
                ::poll(&p, 1, 0);
                // The hang-up lasts until a program opens the port. Once it is gone, control falls
                // through to the normal wait below.
                if ((p.revents & POLLHUP) != 0) {
                    ::usleep(10000);
                    continue;
                }
                m_bClosed = false;
            }
            pollfd p{m_nMaster, POLLIN, 0};
            // The clock is read again because Deliver and Send took time themselves; the `now`
            // from the top of the round would make the wait too long.
            const timespec timeout = Timeout(NowUs());
            // ppoll takes its timeout in nanoseconds. The whole milliseconds of poll are too
            // coarse for bytes about 1 ms apart.
            int ready = ::ppoll(&p, 1, &timeout, nullptr);
            if (ready < 0) {
                // A signal broke off the wait; the loop condition then sees g_stop.
                if (errno == EINTR)
                    continue;
                std::perror("kvax-sim: poll");
                return 1;
            }
            // Input is looked at before the hang-up, so bytes written just before the port was
            // closed are still read.
            if ((p.revents & POLLIN) != 0) {
                char buffer[512];
                ssize_t n = ::read(m_nMaster, buffer, sizeof buffer);
                if (n > 0) {
                    // The port hands over a whole block at once, and each byte gets the time at
                    // which the line would have delivered it. Three bytes read at time 0 at 9600
                    // baud are due at 1042, 2084 and 3126 us. A block read at 2000 us starts from
                    // 3126, because the line is still busy with the first one.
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
    // A byte and the time at which its last bit has passed the line. Times never decrease within a
    // queue, since each block starts no earlier than the end of the one before; Deliver, Send and
    // Timeout rely on this and look at the front only.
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

    // Feeds the model the bytes that have arrived by `now` and queues what it answers. The input
    // goes first, so that an answer due immediately is collected in the same call.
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
        // Ends when the model has no output due by `now`, so it depends on TakeOutput removing
        // what it returns.
        while (m_model.NextOutputTime(due) && due <= now) {
            std::string out = m_model.TakeOutput(due);
            // Counts from the time the output was due, not from `now`, so a late wake-up adds no
            // delay: output due at 5000 us and picked up at 5300 still has its first byte at 6042.
            // The maximum keeps an answer from overlapping the one before it.
            std::uint64_t at = std::max(due, m_nTxFreeUs);
            for (char c : out) {
                at += m_nByteUs; // a byte reaches the far end once its 10 bits are on the line
                m_outgoing.push_back({at, c});
            }
            m_nTxFreeUs = at;
        }
    }

    // Writes the bytes whose time has come as one block. They leave the queue before the write, so
    // on an error the rest of the block is lost, as are the bytes still queued.
    void Send(std::uint64_t now) {
        std::string bytes;
        while (!m_outgoing.empty() && m_outgoing.front().at <= now) {
            bytes.push_back(m_outgoing.front().byte);
            m_outgoing.pop_front();
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            // May take only part of the block, hence the loop. The master is non-blocking, so a
            // full buffer gives EAGAIN, and the write is tried again after 1 ms.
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
        // Wakes at least every half second even with nothing to do. This also limits the delay
        // when a signal arrives between the test of g_stop and the wait and so does not interrupt
        // it.
        std::uint64_t next = now + 500000;
        if (!m_incoming.empty())
            next = std::min(next, m_incoming.front().at);
        if (!m_outgoing.empty())
            next = std::min(next, m_outgoing.front().at);
        std::uint64_t due = 0;
        if (m_model.NextOutputTime(due))
            next = std::min(next, due);
        // Something overdue gives a wait of 0; the plain subtraction would wrap to an enormous
        // unsigned value.
        const std::uint64_t wait = next > now ? next - now : 0;
        timespec t{};
        t.tv_sec = static_cast<time_t>(wait / 1000000);
        // Nanoseconds must stay below one second, so whole seconds are split off first. A wait of
        // 1042 us gives 0 s and 1042000 ns.
        t.tv_nsec = static_cast<long>((wait % 1000000) * 1000);
        return t;
    }

    // Borrowed: main opens the master and closes it after Run.
    int m_nMaster;
    // Must outlive the Line; main therefore creates the model first.
    InstrumentModel& m_model;
    std::uint64_t m_nByteUs;
    bool m_bClosed = false;
    std::deque<Timed> m_incoming;
    std::deque<Timed> m_outgoing;
    // The times at which the last byte queued in each direction is through. They are separate
    // because a serial line carries both directions at the same time.
    std::uint64_t m_nRxFreeUs = 0;
    std::uint64_t m_nTxFreeUs = 0;
};

} // namespace

// Sets things up in a fixed order: options, signals, terminal, model, line. The handlers are in
// place before the link is made, so a signal that comes before Run starts merely sets g_stop; the
// loop then ends at once and the link is still removed.
int main(int argc, char** argv) {
    Options options;
    int status = ParseOptions(argc, argv, options);
    if (status != 0) {
        // A negative status comes from --help or --version and counts as success.
        return status < 0 ? 0 : status;
    }

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // With the signal ignored, writing to a closed pipe on standard output or standard error fails
    // with an error instead of ending the process and leaving the link behind.
    std::signal(SIGPIPE, SIG_IGN);

    std::string slave;
    int master = OpenTerminal(options.m_strLink, slave);
    if (master < 0) {
        return 1;
    }

    InstrumentModel model(options.m_config);
    if (options.m_bLog) {
        const std::uint64_t start = NowUs();
        // `start` is captured by value, so the logger does not depend on this block's variable.
        // Each line gives the milliseconds since the start, the direction, the bytes in
        // hexadecimal and the same bytes as text.
        model.m_frameLogger = [start](bool sent, std::string_view bytes) {
            std::fprintf(stderr, "%10.3f %c %s %s\n", static_cast<double>(NowUs() - start) / 1000.0,
                         sent ? '>' : '<', Hex(bytes).c_str(), Printable(bytes).c_str());
        };
    }
    // Printed once the link exists, so a script can wait for this line before it opens the port.
    std::printf("kvax-sim: %s -> %s, %u baud%s\n", options.m_strLink.c_str(), slave.c_str(),
                options.m_nBaud, options.m_bInstant ? " (instant)" : "");
    // Needed when standard output is a pipe or a file: it is then fully buffered, and the line
    // would not appear until the simulator ends.
    std::fflush(stdout);

    Line line(master, model, options.m_nBaud, options.m_bInstant);
    // Returns after a signal or a failed poll; in both cases the link is removed before the
    // program ends.
    status = line.Run();
    ::unlink(options.m_strLink.c_str());
    ::close(master);
    return status;
}
