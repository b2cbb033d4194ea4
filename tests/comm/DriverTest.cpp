// The serial driver's logic that needs no device: baud mapping, device names, the receive
// ring, the response-timer table, and a port whose device is missing.

#include "LinkOwner.h"
#include "comm/CommContext.h"
#include "comm/CommPort.h"
#include "comm/ReceiveRing.h"
#include "comm/ResponseTimers.h"
#include "comm/SerialLink.h"
#include "platform/LineRate.h"
#include "platform/Profile.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/TempDir.h"

#include <climits>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

// One rule for the driver (which takes the setting as unsigned) and the editor's estimate (which
// takes it as read): a negative "Baud" is no rate and runs at the default 9600 in both.
TEST(CommPortTest, BaudRateMapping) {
    const std::pair<long long, unsigned> cases[] = {
        {0, 1200},      {300, 1200},    {1200, 1200},  {1201, 2400},   {2400, 2400},
        {4800, 4800},   {9600, 9600},   {9601, 19200}, {19200, 19200}, {38400, 38400},
        {38401, 56000}, {57600, 56000}, {57601, 9600}, {115200, 9600}, {-1, 9600},
        {-9600, 9600},  {INT_MIN, 9600}};
    for (auto [setting, used] : cases) {
        EXPECT_EQ(SerialLineRate(setting), used) << setting;
        // As the driver gets it: the setting's int as unsigned.
        EXPECT_EQ(SerialLineRate(static_cast<unsigned>(static_cast<int>(setting))), used)
            << setting;
    }
}

TEST(CommPortTest, DeviceFromSettingsOrTtyS) {
    TempDir dir;
    const Profile settings(dir.Path("Vorlane.ini"));
    settings.WriteProfileString("Communication", "Com3", "/dev/ttyUSB0");
    EXPECT_EQ(CCommPort::DevicePath(settings, 3), "/dev/ttyUSB0");
    EXPECT_EQ(CCommPort::DevicePath(settings, 1), "/dev/ttyS0");
    EXPECT_EQ(CCommPort::DevicePath(settings, 40), "/dev/ttyS39");
}

TEST(CommPortTest, MissingDeviceFailsWithoutThreadAndTheExchangeTimesOut) {
    TestEventLoop loop;
    TempDir dir;
    const Profile settings(dir.Path("Vorlane.ini"));
    settings.WriteProfileString("Communication", "Com1", dir.Path("no-such-device"));
    CommContext context(loop, settings);
    for (int port : {0, 41}) {
        CCommPort comm(context, kNoWindow, WM_COMM_EVENT, port, 9600);
        EXPECT_EQ(comm.GetPort(), 1);
        EXPECT_EQ(comm.GetDeviceName(), dir.Path("no-such-device"));
        EXPECT_EQ(comm.GetError(), COMM_ERR_PORT); // error 4 first, then the failed open
        EXPECT_FALSE(comm.IsThreadRunning());
        EXPECT_EQ(comm.Write("X", 1), 0);
    }

    // The link over it: one time-out ends the exchange, whatever the retry limit, because the
    // frame is never reported transmitted.
    LinkOwner owner(loop);
    CSerialLink link(context, owner.Handle(), WM_LINK_RESULT, WM_COMM_EVENT, 1, 9600, 500, 3);
    owner.m_pLink = &link;
    link.Send("X");
    loop.AdvanceBy(499);
    EXPECT_TRUE(owner.m_results.empty());
    loop.AdvanceBy(1);
    EXPECT_EQ(owner.m_results, std::vector<unsigned>{LINK_TIMEOUT});
    loop.AdvanceBy(5000);
    EXPECT_EQ(owner.m_results.size(), 1u);
}

TEST(ReceiveRingTest, WrapsAroundTheEnd) {
    ReceiveRing ring;
    std::vector<std::uint8_t> fill(4050, 0xAA);
    ring.Append(fill.data(), 4050);
    std::vector<std::uint8_t> sink(4096);
    ASSERT_EQ(ring.Read(sink.data(), 4096), 4050u);
    ASSERT_TRUE(ring.IsEmpty());

    std::vector<std::uint8_t> block(100);
    std::iota(block.begin(), block.end(), 0);
    ring.Append(block.data(), 100); // 46 bytes at the end, 54 at the start
    EXPECT_EQ(ring.WriteIndex(), 54u);
    std::vector<std::uint8_t> out(100);
    EXPECT_EQ(ring.Read(out.data(), 30), 30u);
    EXPECT_EQ(ring.Read(out.data() + 30, 200), 70u);
    EXPECT_EQ(out, block);
    EXPECT_EQ(ring.ReadIndex(), 54u);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(ResponseTimerTest, PostsOnceToTheOwnerOfItsStartAndOnlyTheLatestPerPort) {
    TestEventLoop loop;
    ResponseTimers timers(loop);
    std::vector<std::pair<int, unsigned>> got; // (window number, code)
    MessageWindow first(loop, [&](unsigned m, WPARAM w, LPARAM) {
        if (m == WM_COMM_EVENT)
            got.push_back({1, static_cast<unsigned>(w)});
    });
    MessageWindow second(loop, [&](unsigned m, WPARAM w, LPARAM) {
        if (m == WM_COMM_EVENT)
            got.push_back({2, static_cast<unsigned>(w)});
    });

    timers.StartPortResponseTimer(3, first.Handle(), WM_COMM_EVENT, 100);
    loop.AdvanceBy(1000);
    EXPECT_EQ(got, (std::vector<std::pair<int, unsigned>>{{1, COMM_TIMEOUT}}));

    got.clear();
    unsigned stopped = timers.StartPortResponseTimer(3, first.Handle(), WM_COMM_EVENT, 100);
    timers.StopPortResponseTimer(stopped);
    loop.AdvanceBy(1000);
    EXPECT_TRUE(got.empty());

    // A second timer for the same port takes the slot: the first one's expiry posts nothing.
    timers.StartPortResponseTimer(3, first.Handle(), WM_COMM_EVENT, 100);
    timers.StartPortResponseTimer(3, second.Handle(), WM_COMM_EVENT, 200);
    timers.StartPortResponseTimer(4, first.Handle(), WM_COMM_EVENT, 300);
    loop.AdvanceBy(1000);
    EXPECT_EQ(got, (std::vector<std::pair<int, unsigned>>{{2, COMM_TIMEOUT}, {1, COMM_TIMEOUT}}));
    EXPECT_EQ(loop.RunningTimers(), 0u);
}

} // namespace
