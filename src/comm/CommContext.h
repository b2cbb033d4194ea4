#pragma once
// What the link and its ports need of their program: the event loop that carries their
// messages and timers, the settings file (the ports' device paths, "Communication" Com<n>), the
// response-timer table, and the port factory. One per program; tests make their own.

#include "comm/PortContext.h"
#include "comm/PortFactory.h"

#include <functional>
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

    // Tells m_fnConnectionChanged, when someone listens.
    void ConnectionChanged() const {
        if (m_fnConnectionChanged) {
            m_fnConnectionChanged();
        }
    }

    // Told when the instrument's connection changes: it identified itself, it stopped
    // answering, or the link and the instrument were made anew. The test application's status
    // bar follows it. It is called from within the link's message handling: a listener notes
    // the change and acts on it later.
    std::function<void()> m_fnConnectionChanged;

private:
    PortFactory m_portFactory;
};
