#include "comm/CommObjects.h"

#include "platform/Profile.h"

CommObjects& Comm() {
    static CommObjects objects;
    return objects;
}

void DestroyCommObjects() {
    CommObjects& c = Comm();
    c.m_pInstrument.reset(); // it points at the link
    c.m_pLink.reset();
}

void CreateCommObjects(WindowHandle owner) {
    CommObjects& c = Comm();
    c.m_nPort = GetProfileInt("Communication", "Port", 0);
    c.m_nPortUsed = GetProfileInt("Communication", "PortUsed", 0);
    const int baud = GetProfileInt("Communication", "Baud", 9600);
    const int timeout = GetProfileInt("Communication", "Timeout", 5000);
    const int retries = GetProfileInt("Communication", "Retries", 3);

    int port = c.m_nPort != 0 ? c.m_nPort : (c.m_nPortUsed != 0 ? c.m_nPortUsed : 1);
    unsigned retryLimit = c.m_nPort != 0 ? static_cast<unsigned>(retries) : 1u;

    DestroyCommObjects();
    c.m_pLink = std::make_unique<CSerialLink>(owner, WM_LINK_RESULT, WM_COMM_EVENT, port,
                                              static_cast<unsigned>(baud),
                                              static_cast<unsigned>(timeout), retryLimit);
    c.m_nPortUsed = port;
    WriteProfileInt("Communication", "PortUsed", port);
    c.m_pInstrument = std::make_unique<CInstrument>(c.m_pLink.get());
}
