#pragma once
// The programs' event loop: posted messages and timers on top of the Qt application's own loop
// (QtCore only; the windows that own the handles are Qt widgets elsewhere).
//
// PostMessage may be called from any thread: it queues a Qt event to an object that lives on
// the GUI thread, and Qt delivers posted events in order. A message whose window was destroyed
// meanwhile is dropped on delivery. Window timers post WM_TIMER; callback timers call their
// function on the GUI thread. Construct it on the GUI thread after the application object.

#include "platform/Messages.h"

#include <QElapsedTimer>
#include <QObject>
#include <map>
#include <memory>
#include <mutex>

class QtEventLoop : public QObject, public EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    WindowHandle CreateWindowHandle(MessageHandler handler) override;
    void DestroyWindowHandle(WindowHandle window) override;
    bool IsWindow(WindowHandle window) const override;
    bool PostMessage(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam) override;
    unsigned SetTimer(WindowHandle window, unsigned id, unsigned milliseconds) override;
    bool KillTimer(WindowHandle window, unsigned id) override;
    unsigned SetCallbackTimer(unsigned milliseconds, TimerCallback callback) override;
    bool KillCallbackTimer(unsigned id) override;
    std::uint64_t NowMs() const override;

protected:
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct TimerTarget {
        WindowHandle window; // kNoWindow for a callback timer
        unsigned id;
        TimerCallback callback;
    };

    void Deliver(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam);
    void StopQtTimer(std::map<std::pair<WindowHandle, unsigned>, int>::iterator it);

    mutable std::mutex m_mutex; // guards m_windows: posts come from any thread
    std::map<WindowHandle, std::shared_ptr<MessageHandler>> m_windows;
    WindowHandle m_nNextWindow = 1;

    // GUI thread only: (window, id) -> Qt timer id, and back.
    std::map<std::pair<WindowHandle, unsigned>, int> m_timerIds;
    std::map<int, TimerTarget> m_timers;
    unsigned m_nNextCallbackTimer = 1;
    QElapsedTimer m_clock;
};
