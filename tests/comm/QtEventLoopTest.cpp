// The Qt event loop: the same message and timer rules on top of a QCoreApplication.

#include "platform/qt/QtEventLoop.h"

#include "toolkit/QtWait.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(QtEventLoopTest, MessagesTimersAndWindows) {
    // QCoreApplication keeps references to argc and argv, so they are locals that outlive it.
    int argc = 1;
    char name[] = "qt_event_loop_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QtEventLoop loop;

    std::vector<WPARAM> got;
    std::vector<unsigned> timers;
    auto window = std::make_unique<MessageWindow>(loop, [&](unsigned m, WPARAM w, LPARAM) {
        if (m == WM_TIMER)
            timers.push_back(static_cast<unsigned>(w));
        else
            got.push_back(w);
    });
    const WindowHandle handle = window->Handle();
    std::thread other([&] {
        for (WPARAM i = 1; i <= 50; ++i)
            loop.PostMessage(handle, WM_USER, i, 0);
    });
    other.join();
    EXPECT_TRUE(got.empty());
    // The join above left all 50 messages queued; they reach the handler only once Spin lets Qt
    // process events.
    ASSERT_TRUE(Spin([&] { return got.size() == 50; }));
    for (WPARAM i = 0; i < 50; ++i)
        EXPECT_EQ(got[i], i + 1);

    int callbacks = 0;
    loop.SetCallbackTimer(20, [&](unsigned id) {
        loop.KillCallbackTimer(id);
        ++callbacks;
    });
    loop.SetTimer(handle, 1128, 10);
    // Two ticks show that the window timer repeats. Real time may bring more, so the count is a
    // lower bound, while the callback timer kills itself and must stay at one.
    ASSERT_TRUE(Spin([&] { return callbacks == 1 && timers.size() >= 2; }));
    EXPECT_EQ(timers[0], 1128u);
    loop.KillTimer(handle, 1128);

    loop.PostMessage(handle, WM_USER, 99, 0);
    window.reset(); // the queued message is dropped
    // The condition never holds, so Spin uses its full time: a chance for message 99 or a second
    // callback to show up before the counts are checked.
    Spin([] { return false; }, 50);
    EXPECT_EQ(got.size(), 50u);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(loop.PostMessage(handle, WM_USER, 1, 0));
}

} // namespace
