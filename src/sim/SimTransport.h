#pragma once
// SimTransport: the port under the link when the instrument is the in-process model. Bytes
// cross on the event loop's clock - in tests the deterministic loop's virtual clock - each
// taking a configurable time on the line (0: they cross at once). It posts the same events
// as the serial driver and uses the same response-timer table.
//
// To put the whole stack (CreateCommObjects included) over a model:
//
//     InstrumentModel model;                 // outlives the objects made meanwhile
//     ScopedSimPort sim(context.m_comm, model); // installs the port factory, restores it after
//     CreateCommObjects(context, window);

#include "comm/CommTransport.h"
#include "comm/PortFactory.h"
#include "sim/InstrumentModel.h"

#include <cstdint>
#include <deque>
#include <string>

class SimTransport : public CommTransport {
public:
    SimTransport(CommContext& comm, WindowHandle owner, unsigned message, int port,
                 InstrumentModel& model, unsigned byteTimeUs);
    ~SimTransport() override;
    SimTransport(const SimTransport&) = delete;
    SimTransport& operator=(const SimTransport&) = delete;

    int Write(const void* data, int length) override;
    int Read(void* destination, int n) override;
    void StartResponseTimer(unsigned milliseconds) override;
    void StopResponseTimer() override;
    void SetOwner(WindowHandle owner) override;
    void Close() override;

    // Everything the PC wrote, in order (for assertions on the wire bytes).
    const std::string& Written() const { return m_strWritten; }

private:
    struct Timed {
        std::uint64_t at; // microseconds
        char byte;
    };

    std::uint64_t NowUs() const;
    void Pump();
    void Reschedule();
    void Post(unsigned code);

    CommContext& m_comm;
    WindowHandle m_hOwner;
    unsigned m_nMessage;
    int m_nPort;
    InstrumentModel& m_model;
    unsigned m_nByteTimeUs;
    bool m_bClosed = false;

    std::deque<Timed> m_toInstrument; // written, not yet at the instrument
    std::uint64_t m_nTxFreeUs = 0;    // when the line to the instrument is free
    std::uint64_t m_nTxDoneUs = 0;    // when the block being written has gone out
    bool m_bTxPending = false;
    std::deque<Timed> m_toPc; // sent by the instrument, not yet at the PC
    std::uint64_t m_nRxFreeUs = 0;
    std::deque<char> m_received; // the receive ring's equivalent
    bool m_bNotificationPending = false;
    unsigned m_nPumpTimer = 0;
    unsigned m_nResponseTimer = 0;
    std::string m_strWritten;
};

// A port factory that makes SimTransports over `model` (which must outlive them).
PortFactory MakeSimPortFactory(InstrumentModel& model, unsigned byteTimeUs = 0);

// Installs MakeSimPortFactory for its lifetime and puts the previous factory back afterwards.
class ScopedSimPort {
public:
    ScopedSimPort(CommContext& comm, InstrumentModel& model, unsigned byteTimeUs = 0);
    ~ScopedSimPort();
    ScopedSimPort(const ScopedSimPort&) = delete;
    ScopedSimPort& operator=(const ScopedSimPort&) = delete;

private:
    CommContext& m_comm;
    PortFactory m_previous;
};
