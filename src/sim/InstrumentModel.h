#pragma once
// The simulated KVAX 7300: bytes in, bytes out, with a clock.
//
// Receive feeds it the bytes that reached the instrument at a given time (microseconds on any
// clock that only moves forward); TakeOutput gives back the bytes it sends by a given time, and
// NextOutputTime says when the next ones are due. The framing here is the instrument's own
// (STX, payload, ETX, sum of the payload modulo 256) and shares no code with the PC's link, so
// each checks the other.
//
// Commands: "X" identity (or "V" while busy), "G<bank><address><count>" memory read (identity
// block, label memory), "M" labels (version 4 and later), "H" range and notch, "R" level
// measurement, "T" temperatures, "A" end of test, "Q" finish. A frame with a bad checksum or
// an unknown command is answered NAK; a NAK from the PC makes it send its last reply again.

#include "sim/InstrumentConfig.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class InstrumentModel {
public:
    static constexpr std::uint8_t STX = 0x02;
    static constexpr std::uint8_t ETX = 0x03;
    static constexpr std::uint8_t ACK = 0x06;
    static constexpr std::uint8_t NAK = 0x15;

    explicit InstrumentModel(InstrumentConfig config = {});

    // The configuration may be changed at any time; it applies to the following commands.
    InstrumentConfig& Config() { return m_config; }
    const InstrumentConfig& Config() const { return m_config; }

    void Receive(std::string_view bytes, std::uint64_t nowUs);
    // The bytes due by `nowUs`, in order.
    std::string TakeOutput(std::uint64_t nowUs);
    // When the next output byte is due; false when nothing is waiting.
    bool NextOutputTime(std::uint64_t& dueUs) const;

    // The line went away: a half-received frame and unsent output are dropped.
    void PortClosed();

    // Faults for the next answers, used before any drawn at random (one per answer; an answer
    // to a NAK from the PC counts as an answer).
    void QueueFaults(std::initializer_list<SimFault> faults);

    // Payloads of every well-formed frame received, in order.
    const std::vector<std::string>& CommandLog() const { return m_commandLog; }
    void ClearLog() { m_commandLog.clear(); }
    int NaksReceived() const { return m_nNaksReceived; }
    int LevelCommands() const { return m_nLevelCommands; }

    // Called with every frame (or single byte) received and sent, for the simulator's log.
    std::function<void(bool sent, std::string_view bytes)> m_frameLogger;

    // The instrument's framing: STX, payload, ETX, checksum.
    static std::string Frame(std::string_view payload);
    // The answer to one command payload, before any fault; empty when it gives none.
    std::string Answer(std::string_view payload);
    std::string IdentityReply() const;
    // "R" reply (or the "P"/ACK answer) to a level in hundredths of a dBm.
    std::string LevelReply(int level);
    // A well-formed reply of another command than `command` (the configured letter, or the
    // first of T, N and V that does not answer it).
    std::string OtherReply(char command) const;

private:
    struct Chunk {
        std::uint64_t due;
        std::string bytes;
    };

    void OnFrame(std::uint64_t nowUs);
    void Respond(const std::string& answer, bool isFrame, std::uint64_t nowUs,
                 std::uint64_t delayUs, SimFault fault);
    SimFault DrawFault();
    void Schedule(std::string bytes, std::uint64_t due);
    std::string MemoryRead(std::string_view payload) const;
    std::string LabelMemory(int bank, int address, int count) const;

    InstrumentConfig m_config;
    std::mt19937 m_rng;
    std::deque<SimFault> m_scripted;

    enum class RxState { WaitStx, Payload, Checksum } m_rxState = RxState::WaitStx;
    std::string m_rxPayload;

    std::deque<Chunk> m_output;
    std::uint64_t m_nLastDue = 0;
    std::string m_strLastFrame; // for a repetition after a NAK from the PC

    std::vector<std::string> m_commandLog;
    int m_nCommands = 0;
    int m_nNaksReceived = 0;
    int m_nLevelCommands = 0;
    int m_nBusyAnswered = 0;
    int m_nShortReadings = 0;
};
