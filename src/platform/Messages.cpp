#include "platform/Messages.h"

#include <atomic>

namespace {
std::atomic<EventLoop*> g_loop{nullptr};
}

void SetEventLoop(EventLoop* loop) { g_loop.store(loop); }
EventLoop* GetEventLoop() { return g_loop.load(); }

WindowHandle CreateWindowHandle(MessageHandler handler) {
    EventLoop* loop = GetEventLoop();
    return loop ? loop->CreateWindowHandle(std::move(handler)) : kNoWindow;
}

void DestroyWindowHandle(WindowHandle window) {
    if (EventLoop* loop = GetEventLoop()) {
        loop->DestroyWindowHandle(window);
    }
}

bool IsWindow(WindowHandle window) {
    EventLoop* loop = GetEventLoop();
    return loop && loop->IsWindow(window);
}

bool PostMessage(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam) {
    EventLoop* loop = GetEventLoop();
    return loop && loop->PostMessage(window, message, wParam, lParam);
}

unsigned SetTimer(WindowHandle window, unsigned id, unsigned milliseconds) {
    EventLoop* loop = GetEventLoop();
    return loop ? loop->SetTimer(window, id, milliseconds) : 0;
}

bool KillTimer(WindowHandle window, unsigned id) {
    EventLoop* loop = GetEventLoop();
    return loop && loop->KillTimer(window, id);
}

unsigned SetCallbackTimer(unsigned milliseconds, TimerCallback callback) {
    EventLoop* loop = GetEventLoop();
    return loop ? loop->SetCallbackTimer(milliseconds, std::move(callback)) : 0;
}

bool KillCallbackTimer(unsigned id) {
    EventLoop* loop = GetEventLoop();
    return loop && loop->KillCallbackTimer(id);
}

MessageWindow::MessageWindow(MessageHandler handler)
    : m_hWnd(CreateWindowHandle(std::move(handler))) {}

MessageWindow::~MessageWindow() { DestroyWindowHandle(m_hWnd); }
