/*
 * Creates and destroys the handle through one loop, which must outlive it.
 */
#include "platform/Messages.h"

MessageWindow::MessageWindow(EventLoop& loop, MessageHandler handler)
    : m_loop(loop), m_hWnd(loop.CreateWindowHandle(std::move(handler))) {}

MessageWindow::~MessageWindow() {
    m_loop.DestroyWindowHandle(m_hWnd);
}
