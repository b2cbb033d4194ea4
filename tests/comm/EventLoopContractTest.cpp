// The rules of posted messages and timers (platform/Messages.h), the same for both loops: the
// deterministic test loop that the logic's tests run on, and the Qt loop that the programs ship
// with. Each case runs on both; only the way a test lets the loop run differs.

#include "platform/qt/QtEventLoop.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/QtWait.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The test loop in virtual time: waiting costs nothing.
class TestLoopDriver {
public:
    EventLoop& Loop() { return m_loop; }
    bool RunUntil(const std::function<bool()>& done, unsigned limitMs) {
        return m_loop.RunUntil(done, limitMs);
    }

private:
    TestEventLoop m_loop;
};

// The Qt loop on an application object of its own, in real time with generous bounds.
class QtLoopDriver {
public:
    QtLoopDriver() : m_app(m_argc, m_argv) {}
    EventLoop& Loop() { return m_loop; }
    bool RunUntil(const std::function<bool()>& done, unsigned limitMs) {
        return Spin(done, static_cast<int>(limitMs));
    }

private:
    int m_argc = 1;
    char m_name[16] = "contract_tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app;
    QtEventLoop m_loop;
};

template <typename Driver> class EventLoopContract : public ::testing::Test {
protected:
    EventLoop& Loop() { return m_driver.Loop(); }
    bool RunUntil(const std::function<bool()>& done, unsigned limitMs = 5000) {
        return m_driver.RunUntil(done, limitMs);
    }
    // Lets the loop run for a while with nothing to wait for.
    void Settle(unsigned ms = 100) {
        RunUntil([] { return false; }, ms);
    }

    Driver m_driver;
};

using Drivers = ::testing::Types<TestLoopDriver, QtLoopDriver>;
TYPED_TEST_SUITE(EventLoopContract, Drivers);

TYPED_TEST(EventLoopContract, MessagesFromAnyThreadArriveLaterAndInOrder) {
    std::vector<WPARAM> got;
    std::vector<unsigned> messages;
    MessageWindow window(this->Loop(), [&](unsigned m, WPARAM w, LPARAM l) {
        messages.push_back(m);
        got.push_back(w);
        EXPECT_EQ(l, -static_cast<LPARAM>(w));
        // A message posted while one is handled comes after those already queued.
        if (w == 1)
            this->Loop().PostMessage(window.Handle(), WM_USER + 1, 1000, -1000);
    });
    EXPECT_TRUE(this->Loop().PostMessage(window.Handle(), WM_USER, 1, -1));
    std::thread other([&] {
        for (WPARAM i = 2; i <= 200; ++i)
            this->Loop().PostMessage(window.Handle(), WM_USER, i, -static_cast<LPARAM>(i));
    });
    other.join();
    EXPECT_TRUE(got.empty()); // never inside the call that posted
    ASSERT_TRUE(this->RunUntil([&] { return got.size() == 201; }));
    for (WPARAM i = 0; i < 200; ++i)
        EXPECT_EQ(got[i], i + 1);
    EXPECT_EQ(got.back(), 1000u);
    EXPECT_EQ(messages.back(), WM_USER + 1);
}

TYPED_TEST(EventLoopContract, AMessageToAWindowThatNoLongerExistsIsDropped) {
    int got = 0;
    auto window =
        std::make_unique<MessageWindow>(this->Loop(), [&](unsigned, WPARAM, LPARAM) { ++got; });
    const WindowHandle handle = window->Handle();
    EXPECT_NE(handle, kNoWindow);
    EXPECT_TRUE(this->Loop().IsWindow(handle));
    EXPECT_TRUE(this->Loop().PostMessage(handle, WM_USER, 0, 0));
    EXPECT_EQ(this->Loop().SetTimer(handle, 7, 10), 7u);
    window.reset(); // one message queued and a timer running
    this->Settle();
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(this->Loop().IsWindow(handle));
    EXPECT_FALSE(this->Loop().PostMessage(handle, WM_USER, 0, 0));
    EXPECT_FALSE(this->Loop().PostMessage(kNoWindow, WM_USER, 0, 0));

    // A new window never gets the handle of the old one.
    MessageWindow next(this->Loop(), [&](unsigned, WPARAM, LPARAM) { ++got; });
    EXPECT_NE(next.Handle(), handle);
}

TYPED_TEST(EventLoopContract, WindowTimersRepeatUntilKilledAndCallbackTimersCallTheirFunction) {
    std::vector<unsigned> ticks;
    MessageWindow window(this->Loop(), [&](unsigned m, WPARAM w, LPARAM) {
        if (m == WM_TIMER)
            ticks.push_back(static_cast<unsigned>(w));
    });
    EXPECT_EQ(this->Loop().SetTimer(window.Handle(), 1128, 20), 1128u);
    int oneShot = 0;
    unsigned oneShotId = 0;
    oneShotId = this->Loop().SetCallbackTimer(30, [&](unsigned id) {
        EXPECT_EQ(id, oneShotId);
        EXPECT_TRUE(this->Loop().KillCallbackTimer(id)); // a one-shot timer
        ++oneShot;
    });
    EXPECT_NE(oneShotId, 0u);
    ASSERT_TRUE(this->RunUntil([&] { return ticks.size() >= 3 && oneShot == 1; }));
    EXPECT_EQ(ticks[0], 1128u);
    EXPECT_TRUE(this->Loop().KillTimer(window.Handle(), 1128));
    EXPECT_FALSE(this->Loop().KillTimer(window.Handle(), 1128));
    EXPECT_FALSE(this->Loop().KillCallbackTimer(oneShotId));
    const std::size_t seen = ticks.size();
    this->Settle();
    EXPECT_EQ(ticks.size(), seen);
    EXPECT_EQ(oneShot, 1);

    // Setting a running window timer again restarts it rather than adding a second one.
    this->Loop().SetTimer(window.Handle(), 5, 40);
    this->Loop().SetTimer(window.Handle(), 5, 40);
    ASSERT_TRUE(this->RunUntil([&] { return ticks.size() == seen + 1; }));
    this->Loop().KillTimer(window.Handle(), 5);
    this->Settle(30);
    EXPECT_EQ(ticks.size(), seen + 1);
}

TYPED_TEST(EventLoopContract, TheClockMovesForwardWithTimers) {
    const std::uint64_t start = this->Loop().NowMs();
    bool fired = false;
    this->Loop().SetCallbackTimer(50, [&](unsigned id) {
        this->Loop().KillCallbackTimer(id);
        fired = true;
    });
    ASSERT_TRUE(this->RunUntil([&] { return fired; }));
    EXPECT_GE(this->Loop().NowMs() - start, 50u);
}

} // namespace
