#pragma once
// A transport whose far end is the test: it records what the link writes and lets the test
// hand over received bytes and driver events. Installed as the port factory for its lifetime.

#include "comm/CommTransport.h"
#include "comm/PortFactory.h"
#include "comm/ResponseTimers.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedTransport : public CommTransport {
public:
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
            PostMessage(m_hOwner, WM_COMM_EVENT, COMM_RX_DATA, 0);
        }
        return copied;
    }
    void StartResponseTimer(unsigned milliseconds) override {
        m_nTimer = StartPortResponseTimer(1, m_hOwner, WM_COMM_EVENT, milliseconds);
    }
    void StopResponseTimer() override {
        StopPortResponseTimer(m_nTimer);
        m_nTimer = 0;
    }
    void SetOwner(WindowHandle owner) override { m_hOwner = owner; }
    void Close() override { StopResponseTimer(); }

    // The far end: bytes arrive, or the transmission is reported complete.
    void Receive(const std::string& bytes) {
        m_rx.insert(m_rx.end(), bytes.begin(), bytes.end());
        PostMessage(m_hOwner, WM_COMM_EVENT, COMM_RX_DATA, 0);
    }
    void TxDone() { PostMessage(m_hOwner, WM_COMM_EVENT, COMM_TX_DONE, 0); }
    void Event(unsigned code) { PostMessage(m_hOwner, WM_COMM_EVENT, code, 0); }

    WindowHandle m_hOwner = kNoWindow;
    std::vector<std::string> m_writes;
    std::deque<char> m_rx;
    unsigned m_nTimer = 0;
};

// Makes every port a ScriptedTransport and keeps a pointer to the last one.
class ScopedScriptedPort {
public:
    ScopedScriptedPort()
        : m_previous(SetPortFactory([this](WindowHandle owner, unsigned, int, unsigned) {
              auto port = std::make_unique<ScriptedTransport>();
              port->m_hOwner = owner;
              m_pPort = port.get();
              return port;
          })) {}
    ~ScopedScriptedPort() { SetPortFactory(std::move(m_previous)); }
    ScopedScriptedPort(const ScopedScriptedPort&) = delete;
    ScopedScriptedPort& operator=(const ScopedScriptedPort&) = delete;

    ScriptedTransport* m_pPort = nullptr;

private:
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
