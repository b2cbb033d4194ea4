/*
 * Carries window messages and timers on Qt's event queue. PostMessage wraps a message in an event,
 * customEvent unwraps it and Deliver looks up the window's handler and calls it. A window timer
 * takes the same path, since timerEvent posts WM_TIMER for it, while a callback timer is called
 * directly from timerEvent. The mutex covers only the window table; the two timer maps are
 * unlocked, belong to the GUI thread and must be changed together.
 */
#include "platform/qt/QtEventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

namespace {

// One posted message travelling through Qt's event queue.
class PostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType() {
        // The static local registers the type once, on first use, so posting and customEvent
        // compare the same number.
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    PostedMessageEvent(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), m_hWnd(window), m_nMessage(message), m_wParam(wParam),
          m_lParam(lParam) {}

    WindowHandle m_hWnd;
    unsigned m_nMessage;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

} // namespace

QtEventLoop::QtEventLoop() {
    m_clock.start();
}

QtEventLoop::~QtEventLoop() = default;

WindowHandle QtEventLoop::CreateWindowHandle(MessageHandler handler) {
    std::lock_guard lock(m_mutex);
    WindowHandle window = m_nNextWindow++;
    // Shared ownership lets Deliver keep a handler alive after its window's entry is erased.
    m_windows[window] = std::make_shared<MessageHandler>(std::move(handler));
    return window;
}

void QtEventLoop::DestroyWindowHandle(WindowHandle window) {
    {
        std::lock_guard lock(m_mutex);
        m_windows.erase(window);
    }
    for (auto it = m_timerIds.begin(); it != m_timerIds.end();) {
        // Callback timers are filed under kNoWindow, so this test keeps a call with that handle
        // from stopping them all.
        if (window != kNoWindow && it->first.first == window) {
            // StopQtTimer erases the entry, which invalidates its iterator; the next one has to be
            // taken first.
            auto next = std::next(it);
            StopQtTimer(it);
            it = next;
        } else {
            ++it;
        }
    }
}

bool QtEventLoop::IsWindow(WindowHandle window) const {
    std::lock_guard lock(m_mutex);
    return m_windows.count(window) != 0;
}

bool QtEventLoop::PostMessage(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam) {
    // This answers for the moment of the call only. The window may be destroyed while the message
    // waits, so Deliver looks it up again.
    if (!IsWindow(window)) {
        return false;
    }
    // postEvent is thread-safe and keeps the order of events posted to one receiver.
    QCoreApplication::postEvent(this, new PostedMessageEvent(window, message, wParam, lParam));
    return true;
}

void QtEventLoop::customEvent(QEvent* event) {
    if (event->type() == PostedMessageEvent::EventType()) {
        auto* posted = static_cast<PostedMessageEvent*>(event);
        Deliver(posted->m_hWnd, posted->m_nMessage, posted->m_wParam, posted->m_lParam);
    }
}

void QtEventLoop::Deliver(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam) {
    // The handler runs after the lock is released, because it may call PostMessage or
    // DestroyWindowHandle, which lock the same non-recursive mutex. The shared pointer keeps it
    // valid even if it destroys its own window.
    std::shared_ptr<MessageHandler> handler;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_windows.find(window);
        if (it == m_windows.end()) {
            return; // the window is gone: the message is dropped
        }
        handler = it->second;
    }
    if (*handler) {
        (*handler)(message, wParam, lParam);
    }
}

void QtEventLoop::StopQtTimer(std::map<std::pair<WindowHandle, unsigned>, int>::iterator it) {
    // The Qt id is read from the entry twice, so the entry itself is erased last.
    killTimer(it->second);
    m_timers.erase(it->second);
    m_timerIds.erase(it);
}

unsigned QtEventLoop::SetTimer(WindowHandle window, unsigned id, unsigned milliseconds) {
    if (id == 0 || !IsWindow(window)) {
        return 0;
    }
    // Setting a timer that already runs restarts it with the new interval. Without the stop, the
    // old Qt timer would go on firing with no entry in m_timerIds to stop it by.
    auto existing = m_timerIds.find({window, id});
    if (existing != m_timerIds.end()) {
        StopQtTimer(existing);
    }
    int qtId = startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
    if (qtId == 0) {
        return 0;
    }
    m_timerIds[{window, id}] = qtId;
    m_timers[qtId] = TimerTarget{window, id, {}};
    return id;
}

bool QtEventLoop::KillTimer(WindowHandle window, unsigned id) {
    auto it = m_timerIds.find({window, id});
    if (it == m_timerIds.end()) {
        return false;
    }
    StopQtTimer(it);
    return true;
}

unsigned QtEventLoop::SetCallbackTimer(unsigned milliseconds, TimerCallback callback) {
    int qtId = startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
    if (qtId == 0) {
        return 0;
    }
    unsigned id = m_nNextCallbackTimer++;
    // After the unsigned counter wraps, 0 is skipped because it is the failure result.
    if (m_nNextCallbackTimer == 0) {
        m_nNextCallbackTimer = 1;
    }
    m_timerIds[{kNoWindow, id}] = qtId;
    m_timers[qtId] = TimerTarget{kNoWindow, id, std::move(callback)};
    return id;
}

bool QtEventLoop::KillCallbackTimer(unsigned id) {
    return KillTimer(kNoWindow, id);
}

void QtEventLoop::timerEvent(QTimerEvent* event) {
    auto it = m_timers.find(event->timerId());
    if (it == m_timers.end()) {
        return;
    }
    if (it->second.window != kNoWindow) {
        // Posting rather than calling puts the tick in line behind messages already queued for the
        // window.
        PostMessage(it->second.window, WM_TIMER, it->second.id, 0);
        return;
    }
    // The callback may kill this timer (one-shot) or start others: call a copy.
    TimerCallback callback = it->second.callback;
    unsigned id = it->second.id;
    if (callback) {
        callback(id);
    }
}

std::uint64_t QtEventLoop::NowMs() const {
    return static_cast<std::uint64_t>(m_clock.elapsed());
}
