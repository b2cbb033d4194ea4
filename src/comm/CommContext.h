#pragma once
// What the link and its ports need of their program: the event loop that carries their
// messages and timers, the settings file (the ports' device paths, "Communication" Com<n>), the
// response-timer table, and the port factory. One per program; tests make their own.

#include "comm/PortFactory.h"
#include "comm/ResponseTimers.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <memory>

class CommContext {
public:
    // Both are kept by reference and must outlive the context.
    CommContext(EventLoop& loop, const Profile& settings)
        : m_loop(loop), m_settings(settings), m_timers(loop) {}
    CommContext(const CommContext&) = delete;
    CommContext& operator=(const CommContext&) = delete;

    // Makes a port with the installed factory (a CCommPort when none is installed).
    std::unique_ptr<CommTransport> CreatePort(WindowHandle owner, unsigned message, int port,
                                              unsigned baud);

    // Installs a factory; an empty one restores the real serial port. Returns the previous one.
    PortFactory SetPortFactory(PortFactory factory);

    EventLoop& m_loop;
    const Profile& m_settings;
    ResponseTimers m_timers;

private:
    PortFactory m_portFactory;
};
