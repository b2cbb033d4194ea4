// The deterministic test loop: posted messages, timers and virtual time; its real-time mode.

#include "testdoubles/TestEventLoop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The handler fills the vector only while RunUntilIdle runs on the test's own thread, so no lock
// is needed although two threads post.
TEST(TestEventLoopTest, PostedMessagesArriveLaterInOrderAndDieWithTheirWindow) {
    TestEventLoop loop;
    std::vector<WPARAM> got;
    auto window = std::make_unique<MessageWindow>(
        loop, [&](unsigned, WPARAM w, LPARAM) { got.push_back(w); });
    const WindowHandle handle = window->Handle();
    EXPECT_TRUE(loop.PostMessage(handle, WM_USER, 1, 0));
    std::thread other([&] {
        for (WPARAM i = 2; i <= 100; ++i)
            loop.PostMessage(handle, WM_USER, i, 0);
    });
    // Message 1 was posted before the thread started, and the join puts 2 to 100 in the queue
    // before the loop runs, so the expected order is fixed.
    other.join();
    EXPECT_TRUE(got.empty()); // never delivered inside the call that posted
    loop.RunUntilIdle();
    ASSERT_EQ(got.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i)
        EXPECT_EQ(got[i], i + 1);

    loop.PostMessage(handle, WM_USER, 7, 0);
    // Message 7 is still queued here. The handle was copied out earlier, so it can still be tried
    // once the window is destroyed.
    window.reset();
    loop.RunUntilIdle();
    EXPECT_EQ(got.size(), 100u); // dropped: the window is gone
    EXPECT_FALSE(loop.PostMessage(handle, WM_USER, 8, 0));
    EXPECT_FALSE(loop.IsWindow(handle));
}

TEST(TestEventLoopTest, TimersFireOnVirtualTime) {
    TestEventLoop loop;
    std::vector<std::pair<std::uint64_t, unsigned>> ticks; // (time, id)
    MessageWindow window(loop, [&](unsigned m, WPARAM w, LPARAM) {
        if (m == WM_TIMER)
            ticks.push_back({loop.NowMs(), static_cast<unsigned>(w)});
    });
    EXPECT_EQ(loop.SetTimer(window.Handle(), 1128, 5000), 1128u);
    std::vector<std::uint64_t> oneShot;
    // Killing the timer inside its own callback leaves the single entry 1500, although 4999 ms has
    // room for 3000 and 4500 as well.
    loop.SetCallbackTimer(1500, [&](unsigned id) {
        loop.KillCallbackTimer(id);
        oneShot.push_back(loop.NowMs());
    });
    loop.AdvanceBy(4999);
    EXPECT_TRUE(ticks.empty());
    EXPECT_EQ(oneShot, std::vector<std::uint64_t>{1500});
    // 4999 + 10001 = 15000: a tick due exactly at the end of the step still fires, and each
    // handler call sees its own due time in NowMs, not the end of the step.
    loop.AdvanceBy(10001);
    EXPECT_EQ(ticks, (std::vector<std::pair<std::uint64_t, unsigned>>{
                         {5000, 1128}, {10000, 1128}, {15000, 1128}}));
    EXPECT_TRUE(loop.KillTimer(window.Handle(), 1128));
    loop.AdvanceBy(10000);
    EXPECT_EQ(ticks.size(), 3u);
    // Zero needs both timers gone: 1128 killed above, the callback timer by itself.
    EXPECT_EQ(loop.RunningTimers(), 0u);

    // RunUntil stops at the first moment the condition holds.
    bool fired = false;
    loop.SetCallbackTimer(700, [&](unsigned id) {
        loop.KillCallbackTimer(id);
        fired = true;
    });
    const std::uint64_t start = loop.NowMs();
    EXPECT_TRUE(loop.RunUntil([&] { return fired; }, 10000));
    EXPECT_EQ(loop.NowMs() - start, 700u);
    // A condition that never holds uses up the whole limit, so the clock stands at 700 + 300 =
    // 1000 ms after the start.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 300));
    EXPECT_EQ(loop.NowMs() - start, 1000u);
}

TEST(TestEventLoopTest, RealTimeModeWaitsForOtherThreadsAndTheSteadyClock) {
    TestEventLoop loop(true);
    int got = 0;
    MessageWindow window(loop, [&](unsigned, WPARAM, LPARAM) { ++got; });
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.PostMessage(window.Handle(), WM_USER, 0, 0);
    });
    // The loop has to wait before the join, while the post is still to come; 10000 is only an
    // upper bound.
    EXPECT_TRUE(loop.RunUntil([&] { return got == 1; }, 10000));
    other.join();

    bool fired = false;
    const std::uint64_t start = loop.NowMs();
    loop.SetCallbackTimer(30, [&](unsigned id) {
        loop.KillCallbackTimer(id);
        fired = true;
    });
    EXPECT_TRUE(loop.RunUntil([&] { return fired; }, 10000));
    // The steady clock may run past the due time, so only the lower bound can be checked.
    EXPECT_GE(loop.NowMs() - start, 30u);
}

} // namespace
