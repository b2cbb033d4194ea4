// The serial driver on real pseudo-terminals, against kvax-sim or a terminal of the test's
// own. These are the only tests that run on real time; their bounds are generous.

#include "LinkOwner.h"
#include "comm/CommPort.h"
#include "comm/PortOpenError.h"
#include "context/ProgramContext.h"
#include "platform/Profile.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/SimProcess.h"
#include "toolkit/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    // Port 1 is the given device.
    void UseDevice(const std::string& path) {
        m_settings.WriteProfileString("Communication", "Com1", path);
    }
    int Count(unsigned event) const {
        return static_cast<int>(
            std::count(m_owner.m_events.begin(), m_owner.m_events.end(), event));
    }

    TestEventLoop m_loop{true};
    RecordingProcessLauncher m_launcher;
    TempDir m_dir;
    ProgramContext m_context{m_loop, m_launcher, Profile(m_dir.Path("Vorlane.ini"))};
    const Profile& m_settings = m_context.m_settings;
    CommContext& m_comm = m_context.m_comm;
    LinkOwner m_owner{m_loop};
};

// A pseudo-terminal of the test's own: the test writes at the master, the port opens the slave.
class Terminal {
public:
    Terminal() {
        m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        char name[128] = {};
        if (m_nMaster >= 0 && ::grantpt(m_nMaster) == 0 && ::unlockpt(m_nMaster) == 0) {
            ::ptsname_r(m_nMaster, name, sizeof name);
        }
        m_strSlave = name;
    }
    ~Terminal() {
        if (m_nMaster >= 0)
            ::close(m_nMaster);
    }
    bool Send(const std::string& bytes) const {
        return ::write(m_nMaster, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    const std::string& Slave() const { return m_strSlave; }

private:
    int m_nMaster = -1;
    std::string m_strSlave;
};

TEST_F(SerialPortTest, ExclusiveOpenRefusesASecondUser) {
    SimProcess sim({"--instant"});
    ASSERT_TRUE(sim.Ready());
    UseDevice(sim.Link());
    {
        CCommPort first(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
        EXPECT_EQ(first.GetError(), COMM_ERR_NONE) << first.GetSystemError();
        EXPECT_TRUE(first.IsThreadRunning());

        CCommPort second(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
        EXPECT_EQ(second.GetError(), COMM_ERR_PORT);
        EXPECT_FALSE(second.IsThreadRunning());
    }
    // Closed properly, the device can be opened again (also without CAP_SYS_ADMIN, which
    // needs the exclusive flag cleared).
    CCommPort again(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
    EXPECT_EQ(again.GetError(), COMM_ERR_NONE) << again.GetSystemError();
}

// A port that cannot be opened says which device, why, and what mends it: a missing device,
// one held by another program, one the user may not open (the pseudo-terminal made 0600 by
// root and opened by another user, as a technician outside the group dialout finds a serial
// device).
TEST_F(SerialPortTest, FailedOpenNamesTheDeviceTheReasonAndTheRemedy) {
    UseDevice(m_dir.Path("ttyUSB7"));
    {
        CCommPort missing(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
        EXPECT_EQ(missing.OpenError(), ENOENT);
        EXPECT_EQ(missing.OpenFailure(), "The serial port " + m_dir.Path("ttyUSB7") +
                                             " does not exist. Check that the instrument's "
                                             "adapter is plugged in, or choose another port in "
                                             "Com Port Setup.");
    }

    Terminal terminal;
    UseDevice(terminal.Slave());
    {
        CCommPort first(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
        ASSERT_EQ(first.OpenFailure(), "");
        CCommPort second(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
        EXPECT_NE(second.OpenFailure().find(terminal.Slave() + " is in use by another program"),
                  std::string::npos)
            << second.OpenFailure();
    }

    if (::geteuid() != 0) {
        GTEST_SKIP() << "the refused open needs root to hand the device to another user";
    }
    ASSERT_EQ(::chown(terminal.Slave().c_str(), 0, 0), 0);
    // The other user reads the settings (which map COM1 to the terminal), not the device.
    ASSERT_EQ(::chmod(m_dir.Path("").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(m_dir.Path("Vorlane.ini").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(terminal.Slave().c_str(), 0600), 0);
    // Another user in a child process (nobody, 65534), which reports the text through a pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(3);
        }
        CCommPort refused(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
        const std::string text = refused.OpenFailure();
        const bool written =
            ::write(pipeFds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written && refused.OpenError() == EACCES ? 0 : 4);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(text.find("Cannot open the serial port " + terminal.Slave() + ": permission denied."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("add the user to the group dialout and log in again (as root: adduser "
                        "nobody dialout)."),
              std::string::npos)
        << text;
}

// The texts without a device: the group a device grants, and the reasons the tests above
// cannot bring about.
TEST(PortOpenErrorTest, TextsForEachReason) {
    TempDir dir;
    const std::string device = dir.Write("ttyS9", "");
    struct Case {
        int error;
        const char* expected;
    } cases[] = {
        {0, ""},
        {EBUSY, " is in use by another program."},
        {ENODEV, " does not exist."},
        {ENOTTY, " is not a serial port."},
        {EIO, ": Input/output error."},
    };
    for (const Case& c : cases) {
        const std::string text = DescribePortOpenError(device, c.error);
        if (*c.expected == '\0') {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(device + c.expected), std::string::npos) << text;
        }
    }
    // A device whose group may read and write it names that group; root's group and a device
    // closed to its group name dialout, the group of serial devices on Debian.
    ::chmod(device.c_str(), 0600);
    EXPECT_EQ(SerialDeviceGroup(device), "dialout");
    if (::geteuid() == 0 && ::getgrnam("tty") != nullptr) {
        ASSERT_EQ(::chown(device.c_str(), 0, ::getgrnam("tty")->gr_gid), 0);
        ::chmod(device.c_str(), 0660);
        EXPECT_EQ(SerialDeviceGroup(device), "tty");
        EXPECT_NE(DescribePortOpenError(device, EACCES)
                      .find("add the user to the group tty and log in again"),
                  std::string::npos);
    }
}

TEST_F(SerialPortTest, BurstIsReadInTwoPartsWithOneNotificationEach) {
    Terminal terminal;
    UseDevice(terminal.Slave());
    CCommPort port(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
    ASSERT_EQ(port.GetError(), COMM_ERR_NONE);

    std::string burst;
    for (int i = 0; i < 300; ++i)
        burst.push_back(static_cast<char>(i * 7));
    ASSERT_TRUE(terminal.Send(burst));
    ASSERT_TRUE(m_loop.RunUntil([&] { return Count(COMM_RX_DATA) == 1; }, 5000));
    // The rest of the burst lands in the ring without a further event.
    ASSERT_TRUE(m_loop.RunUntil([&] { return port.BytesWaiting() == 300; }, 5000));
    m_loop.RunUntilIdle();
    EXPECT_EQ(Count(COMM_RX_DATA), 1);

    char first[256];
    ASSERT_EQ(port.Read(first, 256), 256);
    m_loop.RunUntilIdle();
    EXPECT_EQ(Count(COMM_RX_DATA), 2); // bytes left behind: posted again by Read
    char rest[256];
    ASSERT_EQ(port.Read(rest, 256), 44);
    m_loop.RunFor(100);
    EXPECT_EQ(Count(COMM_RX_DATA), 2);
    EXPECT_EQ(std::string(first, 256) + std::string(rest, 44), burst);
}

TEST_F(SerialPortTest, RingWrapsAroundWithoutLosingBytes) {
    Terminal terminal;
    UseDevice(terminal.Slave());
    CCommPort port(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
    ASSERT_EQ(port.GetError(), COMM_ERR_NONE);
    std::string sent;
    std::string received;
    std::unique_ptr<MessageWindow> reader =
        std::make_unique<MessageWindow>(m_loop, [&](unsigned message, WPARAM code, LPARAM) {
            if (message == WM_COMM_EVENT && code == COMM_RX_DATA) {
                char buffer[256];
                received.append(buffer, static_cast<std::size_t>(port.Read(buffer, 256)));
            }
        });
    port.SetOwner(reader->Handle());
    for (int block = 0; block < 16; ++block) { // 4800 bytes through a 4096-byte ring
        std::string bytes;
        for (int i = 0; i < 300; ++i)
            bytes.push_back(static_cast<char>('A' + (block + i) % 26));
        sent += bytes;
        ASSERT_TRUE(terminal.Send(bytes));
        ASSERT_TRUE(m_loop.RunUntil([&] { return received.size() == sent.size(); }, 5000));
    }
    EXPECT_EQ(received, sent);
}

TEST_F(SerialPortTest, BytesWaitingBeforeTheOpenAreDiscarded) {
    // A late ACK and a reply frame from an earlier connection wait in the line's input.
    Terminal terminal;
    UseDevice(terminal.Slave());
    const int held = ::open(terminal.Slave().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(held, &tio), 0);
    ::cfmakeraw(&tio);
    ASSERT_EQ(::tcsetattr(held, TCSANOW, &tio), 0);
    ASSERT_TRUE(terminal.Send(std::string("\x06\x02"
                                          "A"
                                          "\x03"
                                          "A",
                                          5)));
    m_loop.RunFor(100);

    CCommPort port(m_comm, m_owner.Handle(), WM_COMM_EVENT, 1, 9600);
    ASSERT_EQ(port.GetError(), COMM_ERR_NONE);
    m_loop.RunFor(300);
    EXPECT_EQ(Count(COMM_RX_DATA), 0);
    char buffer[16];
    EXPECT_EQ(port.Read(buffer, 16), 0);

    // What comes after the open is read.
    ASSERT_TRUE(terminal.Send("B"));
    ASSERT_TRUE(m_loop.RunUntil([&] { return Count(COMM_RX_DATA) == 1; }, 5000));
    ASSERT_EQ(port.Read(buffer, 16), 1);
    EXPECT_EQ(buffer[0], 'B');
    ::close(held);
}

TEST_F(SerialPortTest, SimulatorGoingAwayMidExchangeEndsInTimeOut) {
    auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--delay", "10000"});
    ASSERT_TRUE(sim->Ready());
    UseDevice(sim->Link());
    CSerialLink link(m_comm, m_owner.Handle(), WM_LINK_RESULT, WM_COMM_EVENT, 1, 9600, 1500, 1);
    m_owner.m_pLink = &link;
    link.Send("R0064");
    ASSERT_TRUE(m_loop.RunUntil([&] { return Count(COMM_TX_DONE) == 1; }, 5000));
    EXPECT_TRUE(sim->Stop()); // the link is removed as well
    ASSERT_TRUE(m_loop.RunUntil([&] { return !m_owner.m_results.empty(); }, 15000));
    m_loop.RunFor(200);
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_TIMEOUT});
    EXPECT_GE(Count(COMM_ERROR), 1); // the hang-up is a failed read
}

class SerialVersionTest : public SerialPortTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(SerialVersionTest, IdentifiesAndReadsLabelsThroughTheWholeStack) {
    SimProcess sim({"--fw-version", GetParam(), "--variant", "3"});
    ASSERT_TRUE(sim.Ready());
    UseDevice(sim.Link());
    m_settings.WriteProfileString("Communication", "Port", "1");
    m_settings.WriteProfileString("Communication", "Timeout", "3000");
    int code = 0;
    CommObjects& objects = m_context.m_commObjects;
    m_owner.m_onResult = [&](unsigned result) {
        code = objects.m_pInstrument->ParseResult(result);
    };
    CreateCommObjects(m_context, m_owner.Handle());
    m_owner.m_pLink = m_context.m_commObjects.m_pLink.get();
    CInstrument& instrument = *m_context.m_commObjects.m_pInstrument;

    instrument.Identify();
    ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0 && code != RSP_IN_PROGRESS; }, 20000));
    ASSERT_EQ(code, RSP_IDENTIFIED);
    EXPECT_EQ(instrument.m_strModel, "KVAX 7300");
    EXPECT_EQ(instrument.m_strVersion, GetParam());
    EXPECT_EQ(instrument.m_nVariant, 3);
    code = 0;
    instrument.ReadRangeLabels();
    ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0; }, 20000));
    ASSERT_EQ(code, RSP_RANGES);
    code = 0;
    instrument.ReadNotchLabels();
    ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0; }, 20000));
    ASSERT_EQ(code, RSP_NOTCHES);
    EXPECT_EQ(instrument.m_nRangeCount, 4);
    EXPECT_EQ(instrument.m_nNotchCount, 4);
    EXPECT_FLOAT_EQ(instrument.m_fRangeHigh[3], 860.0f);
    EXPECT_FLOAT_EQ(instrument.m_fNotchFreq[0], 20.0f);
}

INSTANTIATE_TEST_SUITE_P(Versions, SerialVersionTest, ::testing::Values("V2.10", "V3.00", "V4.00"));

} // namespace
