#pragma once
// Posted messages and timers, the way the instrument code expects them from its platform.
//
// A window is a handle. PostMessage may be called from any thread; the message is delivered
// later, in order, on the GUI thread, to the handler the window was created with. A message to
// a window that no longer exists is dropped. Timers: window timers deliver WM_TIMER with the
// timer id as wParam until they are killed; callback timers call a function on the GUI thread
// until they are killed (a one-shot timer kills itself in its callback).
//
// Each program makes one loop and hands it to what posts or times: the Qt loop in the
// programs, the deterministic test loop (virtual clock) in tests.

#include <cstdint>
#include <functional>

using WindowHandle = std::uint32_t;
constexpr WindowHandle kNoWindow = 0;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_COMM_EVENT = WM_USER + 101;  // 1125: driver event, wParam = COMM_* code
constexpr unsigned WM_LINK_RESULT = WM_USER + 102; // 1126: link result, wParam = LINK_* code

using MessageHandler = std::function<void(unsigned message, WPARAM wParam, LPARAM lParam)>;
using TimerCallback = std::function<void(unsigned timerId)>;

class EventLoop {
public:
    virtual ~EventLoop() = default;

    virtual WindowHandle CreateWindowHandle(MessageHandler handler) = 0;
    virtual void DestroyWindowHandle(WindowHandle window) = 0;
    virtual bool IsWindow(WindowHandle window) const = 0;

    // Thread-safe. Returns false when the window does not exist at the time of posting.
    virtual bool PostMessage(WindowHandle window, unsigned message, WPARAM wParam,
                             LPARAM lParam) = 0;

    // Window timer: (re)starts timer `id` of the window; returns id, or 0 on failure.
    virtual unsigned SetTimer(WindowHandle window, unsigned id, unsigned milliseconds) = 0;
    virtual bool KillTimer(WindowHandle window, unsigned id) = 0;

    // Window-less timer with a callback; returns a new non-zero id, or 0 on failure.
    virtual unsigned SetCallbackTimer(unsigned milliseconds, TimerCallback callback) = 0;
    virtual bool KillCallbackTimer(unsigned id) = 0;

    // Milliseconds on the loop's clock (virtual in tests).
    virtual std::uint64_t NowMs() const = 0;
};

// A window handle owned by an object: created with the handler, destroyed with the object, so
// messages still queued for it are dropped once the object is gone.
class MessageWindow {
public:
    MessageWindow(EventLoop& loop, MessageHandler handler);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    WindowHandle Handle() const { return m_hWnd; }
    EventLoop& Loop() const { return m_loop; }

private:
    EventLoop& m_loop;
    WindowHandle m_hWnd;
};
