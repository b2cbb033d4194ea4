#pragma once
// A transport whose far end is the test: it records what the link writes and lets the test
// hand over received bytes and driver events. Installed as the port factory for its lifetime.

#include "comm/CommContext.h"
#include "comm/CommTransport.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedTransport : public CommTransport {
public:
    explicit ScriptedTransport(CommContext& comm) : m_comm(comm) {}

    int Write(const void* data, int length) override {
        m_writes.emplace_back(static_cast<const char*>(data), static_cast<std::size_t>(length));
        return length;
    }
    int Read(void* destination, int n) override {
        auto* out = static_cast<char*>(destination);
        int copied = 0;
        while (copied < n && !m_rx.empty()) {
            out[copied++] = m_rx.front();
            m_rx.pop_front();
        }
        if (!m_rx.empty()) {
            m_comm.m_loop.PostMessage(m_hOwner, WM_COMM_EVENT, COMM_RX_DATA, 0);
        }
        return copied;
    }
    void StartResponseTimer(unsigned milliseconds) override {
        m_nTimer = m_comm.m_timers.StartPortResponseTimer(1, m_hOwner, WM_COMM_EVENT, milliseconds);
    }
    void StopResponseTimer() override {
        m_comm.m_timers.StopPortResponseTimer(m_nTimer);
        m_nTimer = 0;
    }
    void SetOwner(WindowHandle owner) override { m_hOwner = owner; }
    void Close() override { StopResponseTimer(); }

    // The far end: bytes arrive, or the transmission is reported complete.
    void Receive(const std::string& bytes) {
        m_rx.insert(m_rx.end(), bytes.begin(), bytes.end());
        m_comm.m_loop.PostMessage(m_hOwner, WM_COMM_EVENT, COMM_RX_DATA, 0);
    }
    void TxDone() { m_comm.m_loop.PostMessage(m_hOwner, WM_COMM_EVENT, COMM_TX_DONE, 0); }
    void Event(unsigned code) { m_comm.m_loop.PostMessage(m_hOwner, WM_COMM_EVENT, code, 0); }

    CommContext& m_comm;
    WindowHandle m_hOwner = kNoWindow;
    std::vector<std::string> m_writes;
    std::deque<char> m_rx;
    unsigned m_nTimer = 0;
};

// Makes every port a ScriptedTransport and keeps a pointer to the last one.
class ScopedScriptedPort {
public:
    explicit ScopedScriptedPort(CommContext& comm)
        : m_comm(comm), m_previous(comm.SetPortFactory(
                            [this](CommContext& c, WindowHandle owner, unsigned, int, unsigned) {
                                auto port = std::make_unique<ScriptedTransport>(c);
                                port->m_hOwner = owner;
                                m_pPort = port.get();
                                return port;
                            })) {}
    ~ScopedScriptedPort() { m_comm.SetPortFactory(std::move(m_previous)); }
    ScopedScriptedPort(const ScopedScriptedPort&) = delete;
    ScopedScriptedPort& operator=(const ScopedScriptedPort&) = delete;

    ScriptedTransport* m_pPort = nullptr;

private:
    CommContext& m_comm;
    PortFactory m_previous;
};

// Bytes from a list of values, for writing wire bytes as the line shows them.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}
