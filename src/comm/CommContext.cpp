/*
 * Chooses the transport under the link: an installed factory takes precedence, otherwise a serial
 * port is made.
 */
#include "comm/CommContext.h"

#include "comm/CommPort.h"

std::unique_ptr<CommTransport> CommContext::CreatePort(WindowHandle owner, unsigned message,
                                                       int port, unsigned baud) {
    if (m_portFactory) {
        return m_portFactory(*this, owner, message, port, baud);
    }
    return std::make_unique<CCommPort>(*this, owner, message, port, baud);
}

PortFactory CommContext::SetPortFactory(PortFactory factory) {
    // Moved out first, so the caller can reinstall it later.
    PortFactory previous = std::move(m_portFactory);
    m_portFactory = std::move(factory);
    return previous;
}
