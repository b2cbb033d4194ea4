/*
 * Builds the link and the instrument from the settings and tears them down, with the instrument
 * always going first because it holds a plain pointer to the link.
 */
#include "comm/CommObjects.h"

#include "platform/Profile.h"

void DestroyCommObjects(CommObjects& c) {
    c.m_pInstrument.reset(); // it points at the link
    c.m_pLink.reset();
}

void CreateCommObjects(CommContext& comm, CommObjects& c, WindowHandle owner) {
    const Profile& settings = comm.m_settings;
    c.m_nPort = settings.GetProfileInt("Communication", "Port", 0);
    c.m_nPortUsed = settings.GetProfileInt("Communication", "PortUsed", 0);
    const int baud = settings.GetProfileInt("Communication", "Baud", 9600);
    const int timeout = settings.GetProfileInt("Communication", "Timeout", 5000);
    const int retries = settings.GetProfileInt("Communication", "Retries", 3);

    // Port 0 with PortUsed 3 opens port 3 with a retry limit of 1; Port 2 opens port 2 with the
    // configured retries.
    int port = c.m_nPort != 0 ? c.m_nPort : (c.m_nPortUsed != 0 ? c.m_nPortUsed : 1);
    unsigned retryLimit = c.m_nPort != 0 ? static_cast<unsigned>(retries) : 1u;

    // The old link must release its port before the new one may open the same port.
    DestroyCommObjects(c);
    c.m_pLink = std::make_unique<CSerialLink>(comm, owner, WM_LINK_RESULT, WM_COMM_EVENT, port,
                                              static_cast<unsigned>(baud),
                                              static_cast<unsigned>(timeout), retryLimit);
    c.m_nPortUsed = port;
    settings.WriteProfileInt("Communication", "PortUsed", port);
    c.m_pInstrument = std::make_unique<CInstrument>(c.m_pLink.get());
    c.m_pInstrument->m_inputLimit = ReadInputLimit(settings);
    // The callback holds comm by reference, so comm must outlive the instrument.
    c.m_pInstrument->m_fnConnectionChanged = [&comm] { comm.ConnectionChanged(); };
    // A new instrument is not connected, whatever the one before was.
    comm.ConnectionChanged();
}
