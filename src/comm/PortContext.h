#pragma once
// What a serial port needs of its program: the event loop that carries its messages, the
// settings file (the device path of each port number, "Communication" Com<n>) and the table of
// response timers. The program's CommContext is one; a port sees no more of it than this, so
// the port does not depend on the context that makes it.

#include "comm/ResponseTimers.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

class PortContext {
public:
    // Both are kept by reference and must outlive the context.
    PortContext(EventLoop& loop, const Profile& settings)
        : m_loop(loop), m_settings(settings), m_timers(loop) {}
    PortContext(const PortContext&) = delete;
    PortContext& operator=(const PortContext&) = delete;

    EventLoop& m_loop;
    const Profile& m_settings;
    ResponseTimers m_timers;

protected:
    ~PortContext() = default;
};
