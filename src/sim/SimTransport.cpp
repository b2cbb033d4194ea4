/*
 * Carries bytes between the PC's link and an in-process InstrumentModel, timing them on the event
 * loop's clock. Write stamps bytes with arrival times; Pump moves what is due to the model, takes
 * its replies and moves those to the receive buffer that Read empties. Reschedule keeps one timer
 * for the next due time, so Pump runs from a Write or from that timer. The destructor closes the
 * port because the timer callback holds a pointer to this object.
 */
#include "sim/SimTransport.h"

#include "comm/CommContext.h"

#include <algorithm>
#include <cstring>

SimTransport::SimTransport(CommContext& comm, WindowHandle owner, unsigned message, int port,
                           InstrumentModel& model, unsigned byteTimeUs)
    : m_comm(comm), m_hOwner(owner), m_nMessage(message), m_nPort(port), m_model(model),
      m_nByteTimeUs(byteTimeUs) {}

SimTransport::~SimTransport() {
    Close();
}

std::uint64_t SimTransport::NowUs() const {
    return m_comm.m_loop.NowMs() * 1000;
}

void SimTransport::Post(unsigned code) {
    m_comm.m_loop.PostMessage(m_hOwner, m_nMessage, code, 0);
}

int SimTransport::Write(const void* data, int length) {
    if (m_bClosed || data == nullptr || m_bTxPending) {
        return 0;
    }
    const char* bytes = static_cast<const char*>(data);
    // A length of 0 or less means NUL-terminated text. At most 2048 bytes are taken, and the
    // return value tells how many.
    std::size_t n = length > 0 ? static_cast<std::size_t>(length) : ::strnlen(bytes, 2048);
    n = std::min<std::size_t>(n, 2048);
    m_strWritten.append(bytes, n);
    const std::uint64_t now = NowUs();
    // New bytes queue behind those still on the line. With 1000 us a byte and a free line, three
    // bytes written at 5000 arrive at 6000, 7000 and 8000.
    std::uint64_t at = std::max(now, m_nTxFreeUs);
    for (std::size_t i = 0; i < n; ++i) {
        at += m_nByteTimeUs;
        m_toInstrument.push_back({at, bytes[i]});
    }
    m_nTxFreeUs = at;
    m_nTxDoneUs = at;
    // Set before Pump, which clears it and posts COMM_TX_DONE at once when bytes take no time.
    // Until it is cleared, further writes return 0.
    m_bTxPending = true;
    Pump();
    return static_cast<int>(n);
}

void SimTransport::Pump() {
    if (m_bClosed) {
        return;
    }
    const std::uint64_t now = NowUs();
    // Bytes that reached the instrument.
    std::string arrived;
    std::uint64_t arrival = now;
    while (!m_toInstrument.empty() && m_toInstrument.front().at <= now) {
        arrival = m_toInstrument.front().at;
        arrived.push_back(m_toInstrument.front().byte);
        m_toInstrument.pop_front();
        // Bytes with the same arrival time go over in one call, stamped with that time and not
        // with now, so a pump that runs late does not push back the reply's due time.
        if (m_toInstrument.empty() || m_toInstrument.front().at != arrival) {
            m_model.Receive(arrived, arrival);
            arrived.clear();
        }
    }
    if (m_bTxPending && m_nTxDoneUs <= now) {
        m_bTxPending = false;
        Post(COMM_TX_DONE);
    }
    // What the instrument sends goes onto the line towards the PC.
    std::uint64_t due = 0;
    while (m_model.NextOutputTime(due) && due <= now) {
        std::string out = m_model.TakeOutput(due);
        std::uint64_t at = std::max(due, m_nRxFreeUs);
        for (char c : out) {
            at += m_nByteTimeUs;
            m_toPc.push_back({at, c});
        }
        m_nRxFreeUs = at;
    }
    bool added = false;
    while (!m_toPc.empty() && m_toPc.front().at <= now) {
        m_received.push_back(m_toPc.front().byte);
        m_toPc.pop_front();
        added = true;
    }
    // One COMM_RX_DATA stands for all waiting bytes; the next is posted here after Read has
    // emptied the buffer. Read posts another itself when it leaves bytes behind.
    if (added && !m_bNotificationPending) {
        m_bNotificationPending = true;
        Post(COMM_RX_DATA);
    }
    Reschedule();
}

void SimTransport::Reschedule() {
    std::uint64_t next = UINT64_MAX;
    if (!m_toInstrument.empty())
        next = std::min(next, m_toInstrument.front().at);
    if (m_bTxPending)
        next = std::min(next, m_nTxDoneUs);
    if (!m_toPc.empty())
        next = std::min(next, m_toPc.front().at);
    std::uint64_t due = 0;
    if (m_model.NextOutputTime(due))
        next = std::min(next, due);

    if (m_nPumpTimer != 0) {
        m_comm.m_loop.KillCallbackTimer(m_nPumpTimer);
        m_nPumpTimer = 0;
    }
    if (next == UINT64_MAX) {
        return;
    }
    // With now at 3000 and the next byte at 3250, (250 + 999) / 1000 gives 1 ms.
    const std::uint64_t now = NowUs();
    // The loop counts whole milliseconds: round up so the pump never runs early.
    unsigned delayMs = next <= now ? 0u : static_cast<unsigned>((next - now + 999) / 1000);
    m_nPumpTimer = m_comm.m_loop.SetCallbackTimer(delayMs, [this](unsigned id) {
        m_comm.m_loop.KillCallbackTimer(id);
        if (id == m_nPumpTimer) {
            m_nPumpTimer = 0;
        }
        Pump();
    });
}

int SimTransport::Read(void* destination, int n) {
    if (destination == nullptr || n <= 0) {
        return 0;
    }
    auto* out = static_cast<char*>(destination);
    int copied = 0;
    while (copied < n && !m_received.empty()) {
        out[copied++] = m_received.front();
        m_received.pop_front();
    }
    if (!m_received.empty()) {
        Post(COMM_RX_DATA);
    } else {
        m_bNotificationPending = false;
    }
    return copied;
}

void SimTransport::StartResponseTimer(unsigned milliseconds) {
    m_nResponseTimer =
        m_comm.m_timers.StartPortResponseTimer(m_nPort, m_hOwner, m_nMessage, milliseconds);
}

void SimTransport::StopResponseTimer() {
    if (m_nResponseTimer != 0) {
        m_comm.m_timers.StopPortResponseTimer(m_nResponseTimer);
        m_nResponseTimer = 0;
    }
}

void SimTransport::SetOwner(WindowHandle owner) {
    m_hOwner = owner;
}

void SimTransport::Close() {
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    StopResponseTimer();
    if (m_nPumpTimer != 0) {
        m_comm.m_loop.KillCallbackTimer(m_nPumpTimer);
        m_nPumpTimer = 0;
    }
    m_model.PortClosed();
}

PortFactory MakeSimPortFactory(InstrumentModel& model, unsigned byteTimeUs) {
    return [&model, byteTimeUs](CommContext& comm, WindowHandle owner, unsigned message, int port,
                                unsigned) {
        return std::make_unique<SimTransport>(comm, owner, message, port, model, byteTimeUs);
    };
}

// SetPortFactory hands back the factory it replaces, which the destructor reinstalls; nested
// scopes must therefore end in reverse order.
ScopedSimPort::ScopedSimPort(CommContext& comm, InstrumentModel& model, unsigned byteTimeUs)
    : m_comm(comm), m_previous(comm.SetPortFactory(MakeSimPortFactory(model, byteTimeUs))) {}

ScopedSimPort::~ScopedSimPort() {
    m_comm.SetPortFactory(std::move(m_previous));
}
