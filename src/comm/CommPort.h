#pragma once
// CCommPort: one open serial port with its reader/writer thread.
//
// Construction opens and configures the device and starts the thread; it always yields an
// object, and a failure is recorded in GetError() (the table in CommTransport.h). A port that
// failed to open runs no thread: every write goes nowhere and the link's response timer ends
// each exchange.
//
// Port n (1 to 40) is the device named by the key "Com<n>" of the settings file's
// "Communication" section, else /dev/ttyS<n-1>. The device is opened exclusively (flock, which
// also holds against root, and TIOCEXCL); a device that is missing or already open fails like
// one that does not exist: error 3. The line is raw 8N1 without flow control, DTR and RTS low.
//
// The thread reads up to 256 bytes at a time and hands them over when the buffer is full or
// 10 ms pass without a further byte, appends them to the 4096-byte receive ring and posts
// COMM_RX_DATA when no notification is pending. It writes the block that Write hands over and
// posts COMM_TX_DONE when all of it has gone to the device. It wakes at least every 500 ms.
//
// Threads: construction, Write, Read, the timer operations, SetOwner and Close belong to the
// GUI thread. The thread shares only the ring, the transmit buffer (owned by the thread from
// Write until its COMM_TX_DONE or COMM_ERROR) and a few atomic flags; nothing is locked.

#include "comm/CommTransport.h"
#include "comm/ReceiveRing.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class PortContext;
class Profile;

class CCommPort : public CommTransport {
public:
    static constexpr int kMaxPort = 40;
    static constexpr int kTransmitSize = 2048;
    static constexpr int kReadChunk = 256;
    static constexpr int kInterByteGapMs = 10;
    static constexpr int kWakeUpMs = 500;
    static constexpr int kCloseWaitMs = 3000;

    CCommPort(PortContext& comm, WindowHandle owner, unsigned message, int port, unsigned baud);
    ~CCommPort() override;
    CCommPort(const CCommPort&) = delete;
    CCommPort& operator=(const CCommPort&) = delete;

    int Write(const void* data, int length) override;
    int Read(void* destination, int n) override;
    void StartResponseTimer(unsigned milliseconds) override;
    void StopResponseTimer() override;
    void SetOwner(WindowHandle owner) override;
    // Signals the thread to stop, cancels the response timer, waits up to 3000 ms for the
    // thread, releases the device. Safe to call twice.
    void Close() override;

    int GetError() const;
    int GetSystemError() const;
    // The error number of a failed open (0 when the device is open).
    int OpenError() const override { return m_nOpenError; }
    std::string OpenFailure() const override;
    // Received bytes waiting in the ring to be read.
    int BytesWaiting() const;
    int GetPort() const { return m_nPort; }
    unsigned GetBaudUsed() const { return m_nBaudUsed; }
    const std::string& GetDeviceName() const { return m_strDevice; }
    bool IsThreadRunning() const { return m_thread.joinable(); }

    // The device path of port n: the settings key "Com<n>" or /dev/ttyS<n-1>.
    static std::string DevicePath(const Profile& settings, int port);

    struct Shared; // what the thread shares with the port object (kept alive by both)

private:
    bool Open();
    void FailOpen(int error);

    PortContext& m_comm;
    unsigned m_nBaud;
    unsigned m_nBaudUsed = 0;
    int m_nPort;
    unsigned m_nMessage;
    std::string m_strDevice;
    unsigned m_nTimer = 0;
    int m_nOpenError = 0;
    bool m_bClosed = false;
    std::shared_ptr<Shared> m_pShared;
    std::thread m_thread;
};
