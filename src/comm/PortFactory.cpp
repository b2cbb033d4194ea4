/*
 * Makes the link's transport: CreatePort calls the factory held in one process-wide slot, or
 * builds a CCommPort while that slot is empty.
 */
#include "comm/PortFactory.h"

#include "comm/CommPort.h"

namespace {
PortFactory& InstalledFactory() {
    static PortFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<CommTransport> CreatePort(WindowHandle owner, unsigned message, int port,
                                          unsigned baud) {
    if (const PortFactory& factory = InstalledFactory()) {
        return factory(owner, message, port, baud);
    }
    return std::make_unique<CCommPort>(owner, message, port, baud);
}

PortFactory SetPortFactory(PortFactory factory) {
    // The returned factory lets a caller put the earlier one back.
    PortFactory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}
