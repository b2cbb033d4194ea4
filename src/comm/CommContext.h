#pragma once
// What the link and its ports need of their program: the event loop that carries their
// messages and timers, the settings file (the ports' device paths, "Communication" Com<n>), the
// response-timer table, and the port factory. One per program; tests make their own.

#include "comm/PortContext.h"
#include "comm/PortFactory.h"

#include <memory>

class CommContext : public PortContext {
public:
    // Both are kept by reference and must outlive the context.
    CommContext(EventLoop& loop, const Profile& settings) : PortContext(loop, settings) {}
    CommContext(const CommContext&) = delete;
    CommContext& operator=(const CommContext&) = delete;

    // Makes a port with the installed factory (a CCommPort when none is installed).
    std::unique_ptr<CommTransport> CreatePort(WindowHandle owner, unsigned message, int port,
                                              unsigned baud);

    // Installs a factory; an empty one restores the real serial port. Returns the previous one.
    PortFactory SetPortFactory(PortFactory factory);

private:
    PortFactory m_portFactory;
};
