#pragma once
// The deterministic event loop of the tests.
//
// Virtual mode (the default): time stands still until the test moves it. RunUntilIdle delivers
// every queued message and fires every timer that is due at the current time, until nothing is
// left; AdvanceBy moves the clock forward timer by timer, running the loop idle at each step.
// So retries, time-outs and multi-second waits cost no real time and always come out the same.
//
// Real-time mode, for the few tests and the benchmark that talk to a real device: NowMs follows
// the steady clock and RunFor/RunUntil wait for messages posted from other threads (the serial
// driver's thread) and fire timers when the steady clock reaches them.
//
// PostMessage may be called from any thread. Everything else, and every handler and timer
// callback, runs on the thread that drives the loop.

#include "platform/Messages.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

class TestEventLoop : public EventLoop {
public:
    explicit TestEventLoop(bool realTime = false);
    ~TestEventLoop() override;
    TestEventLoop(const TestEventLoop&) = delete;
    TestEventLoop& operator=(const TestEventLoop&) = delete;

    WindowHandle CreateWindowHandle(MessageHandler handler) override;
    void DestroyWindowHandle(WindowHandle window) override;
    bool IsWindow(WindowHandle window) const override;
    bool PostMessage(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam) override;
    unsigned SetTimer(WindowHandle window, unsigned id, unsigned milliseconds) override;
    bool KillTimer(WindowHandle window, unsigned id) override;
    unsigned SetCallbackTimer(unsigned milliseconds, TimerCallback callback) override;
    bool KillCallbackTimer(unsigned id) override;
    std::uint64_t NowMs() const override;

    bool IsRealTime() const { return m_bRealTime; }

    // Delivers queued messages and fires timers due now, until there is nothing left to do.
    // Returns the number of messages delivered and timers fired.
    std::size_t RunUntilIdle();

    // Virtual mode: moves the clock forward by `milliseconds`, firing each timer at its own due
    // time. In real-time mode it is RunFor.
    void AdvanceBy(std::uint64_t milliseconds);

    // Virtual mode: advances timer by timer until `done` holds or `limitMs` of virtual time have
    // passed. Real-time mode: waits, up to `limitMs` of real time. Returns done().
    bool RunUntil(const std::function<bool()>& done, std::uint64_t limitMs);

    // Real-time mode: runs the loop for `milliseconds` of real time.
    void RunFor(std::uint64_t milliseconds);

    // Number of messages waiting (for assertions on what was posted).
    std::size_t PendingMessages() const;
    // Number of running timers of both kinds.
    std::size_t RunningTimers() const;

private:
    struct Posted {
        WindowHandle window;
        unsigned message;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct Timer {
        std::uint64_t due;
        std::uint64_t interval;
        std::uint64_t sequence; // keeps timers due at the same moment in start order
        WindowHandle window;    // kNoWindow for a callback timer
        unsigned id;
        TimerCallback callback;
    };

    bool DeliverOne();
    bool FireOneDue();
    // The earliest due time of all timers, or false when none runs.
    bool NextDue(std::uint64_t& due) const;
    void WaitForWork(std::chrono::steady_clock::time_point until);

    const bool m_bRealTime;
    std::chrono::steady_clock::time_point m_start;
    std::uint64_t m_nVirtualNow = 0;

    mutable std::mutex m_mutex; // guards m_windows and m_queue: posts come from any thread
    std::condition_variable m_posted;
    std::map<WindowHandle, std::shared_ptr<MessageHandler>> m_windows;
    std::deque<Posted> m_queue;
    WindowHandle m_nNextWindow = 1;

    // Timers are touched only on the loop's thread. Key: (window, id); callback timers use
    // window kNoWindow and their own id.
    std::map<std::pair<WindowHandle, unsigned>, Timer> m_timers;
    std::uint64_t m_nTimerSequence = 0;
};
