/*
 * Runs one-shot timers on the event loop and posts COMM_TIMEOUT to the owner in the matching slot.
 * The callbacks capture this table, so m_running keeps the live ids for the destructor to cancel.
 */
#include "comm/ResponseTimers.h"

#include "comm/CommTransport.h"

ResponseTimers::~ResponseTimers() {
    for (unsigned id : m_running) {
        m_loop.KillCallbackTimer(id);
    }
}

void ResponseTimers::OnResponseTimer(unsigned id) {
    m_loop.KillCallbackTimer(id); // one-shot
    m_running.erase(id);
    for (int slot = 0; slot < kResponseTimerSlots; ++slot) {
        if (m_ids[slot] == id && m_owners[slot] != kNoWindow) {
            m_loop.PostMessage(m_owners[slot], m_messages[slot], COMM_TIMEOUT, 0);
            return;
        }
    }
}

unsigned ResponseTimers::StartPortResponseTimer(int port, WindowHandle owner, unsigned message,
                                                unsigned milliseconds) {
    unsigned id = m_loop.SetCallbackTimer(milliseconds, [this](unsigned t) { OnResponseTimer(t); });
    if (id != 0) {
        m_running.insert(id);
    }
    // Port 7 uses index 6; ports 0 and 41 both use index 0 and displace port 1's entry.
    int slot = (port >= 1 && port <= kResponseTimerSlots) ? port - 1 : 0;
    // Stored even when it is 0, so a failed start also displaces the earlier timer.
    m_ids[slot] = id;
    m_owners[slot] = owner;
    m_messages[slot] = message;
    return id;
}

void ResponseTimers::StopPortResponseTimer(unsigned id) {
    if (id != 0) {
        m_loop.KillCallbackTimer(id);
        m_running.erase(id);
    }
}
