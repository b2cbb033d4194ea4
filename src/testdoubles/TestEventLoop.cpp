/*
 * Runs window messages and timers on one thread, against a virtual clock or the steady clock.
 * RunUntilIdle empties m_queue through DeliverOne and, when nothing is queued, lets FireOneDue
 * fire one timer. A window timer fires by posting WM_TIMER into that queue, a callback timer by
 * calling its function directly. AdvanceBy and RunUntil repeat this while moving the virtual clock
 * to each due time; in real time, WaitForWork sleeps until a post or the next due time.
 */
#include "testdoubles/TestEventLoop.h"

#include <algorithm>
#include <atomic>
#include <memory>

TestEventLoop::TestEventLoop(bool realTime)
    : m_bRealTime(realTime), m_start(std::chrono::steady_clock::now()) {}

TestEventLoop::~TestEventLoop() = default;

WindowHandle TestEventLoop::CreateWindowHandle(MessageHandler handler) {
    std::lock_guard lock(m_mutex);
    WindowHandle window = m_nNextWindow++;
    m_windows[window] = std::make_shared<MessageHandler>(std::move(handler));
    return window;
}

void TestEventLoop::DestroyWindowHandle(WindowHandle window) {
    {
        std::lock_guard lock(m_mutex);
        m_windows.erase(window);
    }
    // A destroyed window's timers die with it, as they do for a real window.
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        // Callback timers share this map under kNoWindow, so a call with that handle must not
        // sweep them away.
        it =
            (window != kNoWindow && it->first.first == window) ? m_timers.erase(it) : std::next(it);
    }
}

bool TestEventLoop::IsWindow(WindowHandle window) const {
    std::lock_guard lock(m_mutex);
    return m_windows.count(window) != 0;
}

bool TestEventLoop::PostMessage(WindowHandle window, unsigned message, WPARAM wParam,
                                LPARAM lParam) {
    {
        std::lock_guard lock(m_mutex);
        if (m_windows.count(window) == 0) {
            return false;
        }
        m_queue.push_back({window, message, wParam, lParam});
    }
    // Signalled after the lock is released, so the woken loop does not block on the mutex straight
    // away.
    m_posted.notify_one();
    return true;
}

unsigned TestEventLoop::SetTimer(WindowHandle window, unsigned id, unsigned milliseconds) {
    // Zero is the failure result, so it cannot serve as an id.
    if (id == 0 || !IsWindow(window)) {
        return 0;
    }
    // Like a window timer of the original platform: a periodic timer, never faster than 1 ms,
    // and restarting an existing id replaces it.
    std::uint64_t interval = std::max<std::uint64_t>(milliseconds, 1);
    m_timers[{window, id}] =
        Timer{NowMs() + interval, interval, m_nTimerSequence++, window, id, {}};
    return id;
}

bool TestEventLoop::KillTimer(WindowHandle window, unsigned id) {
    return m_timers.erase({window, id}) != 0;
}

unsigned TestEventLoop::SetCallbackTimer(unsigned milliseconds, TimerCallback callback) {
    // Ids are unique across loops: the serial ports' timer table outlives a test's loop, and
    // an id handed out again could match a slot left from an earlier test.
    static std::atomic<unsigned> nextId{1};
    unsigned id = nextId++;
    // When the counter wraps it yields 0 once; that value is skipped so that no callback timer
    // gets it.
    if (id == 0) {
        id = nextId++;
    }
    // A callback timer with 0 ms is due at once (at the next idle run); its repetitions come at
    // least 1 ms apart so that a timer nobody kills cannot hold the loop.
    m_timers[{kNoWindow, id}] = Timer{NowMs() + milliseconds,
                                      std::max<std::uint64_t>(milliseconds, 1),
                                      m_nTimerSequence++,
                                      kNoWindow,
                                      id,
                                      std::move(callback)};
    return id;
}

bool TestEventLoop::KillCallbackTimer(unsigned id) {
    return m_timers.erase({kNoWindow, id}) != 0;
}

std::uint64_t TestEventLoop::NowMs() const {
    if (!m_bRealTime) {
        return m_nVirtualNow;
    }
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - m_start)
                                          .count());
}

bool TestEventLoop::DeliverOne() {
    Posted posted{};
    std::shared_ptr<MessageHandler> handler;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty()) {
            return false;
        }
        posted = m_queue.front();
        m_queue.pop_front();
        auto it = m_windows.find(posted.window);
        if (it != m_windows.end()) {
            // Sharing ownership keeps the handler alive while it runs, even if it destroys its own
            // window. The lock ends before the call because the handler may post or create
            // windows, which take the same non-recursive mutex.
            handler = it->second;
        }
    }
    // A message for a window destroyed after it was posted is dropped here.
    if (handler && *handler) {
        (*handler)(posted.message, posted.wParam, posted.lParam);
    }
    return true;
}

// Fires the timer with the earliest due time, or the lowest sequence among equals. It is
// rescheduled first, because its callback may erase it and leave the reference dangling.
bool TestEventLoop::FireOneDue() {
    const std::uint64_t now = NowMs();
    auto best = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.due <= now &&
            (best == m_timers.end() || it->second.due < best->second.due ||
             (it->second.due == best->second.due && it->second.sequence < best->second.sequence))) {
            best = it;
        }
    }
    if (best == m_timers.end()) {
        return false;
    }
    Timer& timer = best->second;
    // Counting from the old due time prevents drift, and the lower bound stops missed ticks from
    // piling up. With due 100 and interval 10, a firing at 105 sets 110; a firing at 250 sets 250,
    // which gives one more firing at once instead of fifteen.
    timer.due = std::max(timer.due + timer.interval, now);
    // A fresh number puts this timer behind others due at the same moment, so they take turns.
    timer.sequence = m_nTimerSequence++;
    if (timer.window != kNoWindow) {
        PostMessage(timer.window, WM_TIMER, timer.id, 0);
    } else {
        // The callback may kill this timer or start others: call a copy.
        TimerCallback callback = timer.callback;
        unsigned id = timer.id;
        if (callback) {
            callback(id);
        }
    }
    return true;
}

std::size_t TestEventLoop::RunUntilIdle() {
    std::size_t count = 0;
    for (;;) {
        // Messages go first, so a timer fires only once the queue was found empty. A window
        // timer's tick adds 2 to the count, one for the firing and one for its WM_TIMER. A handler
        // that posts a new message each time it runs would keep the loop here.
        if (DeliverOne() || FireOneDue()) {
            ++count;
            continue;
        }
        return count;
    }
}

// Leaves `due` untouched when it returns false.
bool TestEventLoop::NextDue(std::uint64_t& due) const {
    bool any = false;
    for (const auto& [key, timer] : m_timers) {
        if (!any || timer.due < due) {
            due = timer.due;
            any = true;
        }
    }
    return any;
}

void TestEventLoop::AdvanceBy(std::uint64_t milliseconds) {
    if (m_bRealTime) {
        RunFor(milliseconds);
        return;
    }
    const std::uint64_t target = m_nVirtualNow + milliseconds;
    // Work that is already pending runs at the old time, before the clock moves.
    RunUntilIdle();
    std::uint64_t due = 0;
    // With a 10 ms timer started at 0, advancing by 25 stops at 10 and 20, then sets the clock to
    // 25 and leaves the next tick at 30.
    while (NextDue(due) && due <= target) {
        m_nVirtualNow = std::max(m_nVirtualNow, due);
        RunUntilIdle();
    }
    m_nVirtualNow = target;
    RunUntilIdle();
}

bool TestEventLoop::RunUntil(const std::function<bool()>& done, std::uint64_t limitMs) {
    if (m_bRealTime) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            RunUntilIdle();
            // Tested before the deadline, so a condition met by the last run still counts, and a
            // limit of 0 still runs the loop once.
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            WaitForWork(until);
        }
    }
    const std::uint64_t target = m_nVirtualNow + limitMs;
    RunUntilIdle();
    std::uint64_t due = 0;
    // The condition is tested between due times, not after each message. On success the clock
    // stays at the moment reached; only a miss moves it on to the limit.
    while (!done() && NextDue(due) && due <= target) {
        m_nVirtualNow = std::max(m_nVirtualNow, due);
        RunUntilIdle();
    }
    if (!done()) {
        m_nVirtualNow = target;
        RunUntilIdle();
    }
    return done();
}

void TestEventLoop::RunFor(std::uint64_t milliseconds) {
    if (!m_bRealTime) {
        AdvanceBy(milliseconds);
        return;
    }
    // The condition never holds, so the deadline alone ends the run.
    RunUntil([] { return false; }, milliseconds);
}

void TestEventLoop::WaitForWork(std::chrono::steady_clock::time_point until) {
    std::uint64_t due = 0;
    if (NextDue(due)) {
        // Real-time due values count milliseconds from m_start, so adding them to it gives the
        // time point to wake at.
        until = std::min(until, m_start + std::chrono::milliseconds(due));
    }
    std::unique_lock lock(m_mutex);
    // The predicate catches a message posted before the wait began, whose signal would otherwise
    // be missed, and ignores spurious wake-ups.
    m_posted.wait_until(lock, until, [this] { return !m_queue.empty(); });
}

std::size_t TestEventLoop::PendingMessages() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

std::size_t TestEventLoop::RunningTimers() const {
    return m_timers.size();
}
