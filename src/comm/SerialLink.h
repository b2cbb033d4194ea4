#pragma once
// CSerialLink: the framing layer between the instrument command set and the serial port.
//
// A frame is STX (02h), the payload, ETX (03h) and the sum of the payload bytes modulo 256:
// "X" goes out as 02 58 03 58, an empty payload as 02 03 00. The instrument answers a command
// with ACK (06h), NAK (15h) or a reply frame; the link answers a reply whose checksum fails
// with NAK and never sends ACK. Each exchange ends in one WM_LINK_RESULT posted to the owner
// window (wParam a LinkResult, lParam 0) - except that an instrument answering ACK and then
// also a reply frame produces LINK_ACK followed by LINK_REPLY.
//
// Received bytes run through a table-driven state machine (SerialLink.cpp). Repetitions after
// NAK, after a time-out and the NAKs sent for bad checksums share one retry count per
// exchange, so a frame goes out at most retry limit + 1 times.
//
// A try that timed out may still be answered, late. The link counts the answers it still owes
// for (every frame it writes - a command or the NAK that asks for a reply again - is owed one
// answer, and every answer pays the oldest): after an exchange that ended with answers owed,
// the next command is held back until those answers have come in (and are discarded) or the
// line has been quiet for the time-out, so a late answer is never taken for the answer to a
// different, later command. The instrument answers one command after the other, so an answer
// still owed comes, if at all, about one answer's time after the last one: once a command of
// that letter has been answered in time, the quiet wait is twice that answer's time plus
// kLineMarginMs (never longer than the time-out), and a reply the instrument lost costs one
// time-out, not two. An answer that came later than its time-out lengthens that
// command's time-out for the rest of the session (up to kLongestTimeoutMs), so a slow
// instrument is waited for the next time.
//
// All of it runs on the GUI thread, inside the owner's message handlers: the owner's
// WM_COMM_EVENT handler calls OnCommEvent with the message's wParam and does nothing else.

#include "comm/CommTransport.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

class CommContext;

// First parameter of WM_LINK_RESULT.
enum LinkResult : unsigned {
    LINK_REPLY = 0,        // a reply frame with a good checksum; ReadReply gives the payload
    LINK_ACK = 1,          // the instrument answered ACK
    LINK_NAK = 2,          // the instrument answered NAK and the retry limit is used up
    LINK_TIMEOUT = 3,      // no complete answer in time and the retry limit is used up, or the
                           // frame was not reported transmitted within the time-out
    LINK_BAD_CHECKSUM = 4, // reply frames failed the checksum and the retry limit is used up
};

// What answers the command under way. Anything else that arrives while the exchange waits
// (a late answer to an earlier command, a reply to another one) is not its answer: it is
// discarded with a line on standard error, and the exchange goes on waiting for its own
// answer within its time-out and retries. NAK is always an answer (a refusal).
struct LinkAnswers {
    bool m_bAck = true;       // ACK answers it
    bool m_bAnyFrame = true;  // every reply frame answers it; otherwise only those below
    std::string m_strLetters; // first letters of the reply frames that answer it
    int m_nReplyLength = 0;   // when not 0, the payload length an answering frame has
    // Payload bytes of its longest answer (0: ACK only, or not known); the response time-out is
    // never shorter than the command and that answer take on the line.
    int m_nLongestReply = 0;
};

class CSerialLink {
public:
    static constexpr std::uint8_t STX = 0x02;
    static constexpr std::uint8_t ETX = 0x03;
    static constexpr std::uint8_t ACK = 0x06;
    static constexpr std::uint8_t NAK = 0x15;
    static constexpr int kMaxPayload = 509;      // a frame is at most 512 bytes
    static constexpr int kMaxReplyPayload = 511; // longer replies are cut
    static constexpr int kReadChunk = 256;       // bytes taken from the ring per COMM_RX_DATA

    // Receive states and inputs of the table.
    enum State : unsigned { Idle = 0, Sending = 1, AwaitReply = 2, InFrame = 3, AwaitChecksum = 4 };
    enum Input : unsigned {
        TxDone = 0,
        Stx = 1,
        Etx = 2,
        Ack = 3,
        Nak = 4,
        OtherByte = 5,
        Timeout = 6
    };

    // The port comes from the program's port factory, and results are posted on its loop.
    CSerialLink(CommContext& comm, WindowHandle owner, unsigned resultMessage,
                unsigned driverMessage, int port, unsigned baud, unsigned timeout,
                unsigned retryLimit);
    ~CSerialLink();
    CSerialLink(const CSerialLink&) = delete;
    CSerialLink& operator=(const CSerialLink&) = delete;

    // Closes the port (waiting up to 3000 ms for its thread) and opens a new one through the
    // port factory; the state machine starts again in Idle. A port that failed to open is not
    // reported: the next exchange times out.
    void Reopen(int port, unsigned baud, unsigned timeout, unsigned retryLimit);
    // Both the link's results and the port's events go to this window from now on.
    void SetOwner(WindowHandle owner);
    void SetTimeouts(unsigned timeout, unsigned retryLimit);
    // The response time-out of the exchange under way: the time-out set, or - when that is
    // shorter - the time the command's frame and its longest answer take on the line at the
    // port's bit rate (10 bits a byte), plus kLineMarginMs for the instrument to turn round.
    unsigned ExchangeTimeout() const;
    static constexpr unsigned kLineMarginMs = 250;
    // A command's time-out is never lengthened beyond the level command's (the longest any
    // command of the instrument needs: a level measurement).
    static constexpr unsigned kLongestTimeoutMs = 10000;
    // The time-out learned for commands of this first letter (0: none learned yet).
    unsigned LearnedTimeout(char letter) const {
        return m_learnedMs[static_cast<unsigned char>(letter)];
    }
    // Answers still owed for earlier tries; while any are, a new command waits to go out.
    std::size_t AnswersOwed() const { return m_owed.size(); }
    bool IsHoldingCommand() const { return m_bHeld; }

    using Answers = LinkAnswers;

    // Frames and transmits one command and starts the response timer. The length is taken as
    // unsigned and cut to 509 (so a negative length means 509), and never beyond the payload
    // given. Returns the port's write result.
    int Send(std::string_view payload, int length, const Answers& answers = Answers());
    int Send(std::string_view payload, const Answers& answers = Answers()) {
        return Send(payload, static_cast<int>(payload.size()), answers);
    }

    // Handles one driver event (a CommEvent code); returns 0.
    int OnCommEvent(unsigned code);

    // The reply payload with its length: every byte as received, NULs included (firmware pads
    // its label fields with NULs, and a NUL ends only the field it is in).
    std::string_view ReadReply() const {
        return {m_rxPayload.data(), static_cast<std::size_t>(m_nRxLength)};
    }

    State GetState() const { return static_cast<State>(m_nState); }
    unsigned GetRetryCount() const { return m_nRetryCount; }
    unsigned GetTimeout() const { return m_nTimeout; }
    unsigned GetRetryLimit() const { return m_nRetryLimit; }
    int GetPort() const { return m_nPort; }
    unsigned GetBaud() const { return m_nBaud; }
    CommTransport* GetPortObject() const { return m_pPort.get(); }
    // Why the port could not be opened (empty when it is open): the device, the reason and
    // what mends it. An exchange on such a port ends in LINK_TIMEOUT like a silent instrument;
    // this tells the two apart.
    std::string PortOpenFailure() const { return m_pPort ? m_pPort->OpenFailure() : std::string(); }
    int PortOpenError() const { return m_pPort ? m_pPort->OpenError() : 0; }

private:
    void Step(Input input, std::uint8_t byte);
    void Repeat(LinkResult result);
    void VerifyChecksum(std::uint8_t checksum);
    void PostResult(LinkResult result);
    void ClearReceive();
    bool IsAnswer(std::string_view reply) const;
    void Discard(std::string_view reply, bool ack = false) const;
    // Writes the frame (a try of the command) and starts its response timer.
    void WriteTry();
    // An answer (reply frame, ACK or NAK) came for the oldest try still owed one.
    void AnswerArrived();
    // While a command is held: one owed answer came in; the command goes out when none is left.
    void OwedAnswerArrived();
    void ReleaseHeld();
    unsigned QuietTimeout() const;

    struct Try {
        std::uint64_t sentMs;
        unsigned timeoutMs;
        char letter;
    };

    CommContext& m_comm;
    WindowHandle m_hOwner;
    unsigned m_nResultMessage;
    unsigned m_nDriverMessage;
    unsigned m_nTimeout = 0;
    unsigned m_nRetryLimit = 0;
    unsigned m_nRetryCount = 0;
    unsigned m_nBaud = 0;
    std::uint8_t m_nPort = 0;
    unsigned m_nState = Idle;
    // A NAK went out for a reply with a bad checksum and the instrument has not started the
    // frame again: the response timer still belongs to this exchange.
    bool m_bResendAwaited = false;
    // A command is waiting for its answer: from Send until its result is posted. Whatever
    // arrives outside that (a second answer, a late one) answers nothing.
    bool m_bExchangeOpen = false;
    Answers m_answers;
    // Tries of the exchange under way still waiting for an answer, oldest first, and those of
    // earlier exchanges, owed when the exchange ended.
    std::deque<Try> m_tries;
    std::deque<Try> m_owed;
    // A command was given but waits for the owed answers or a quiet line.
    bool m_bHeld = false;
    std::array<unsigned, 256> m_learnedMs{};
    // The time the last answer in time to a lone try of each letter took (send to answer), and
    // whether there was one: how long an owed answer of that letter may still take to come.
    std::array<unsigned, 256> m_answeredMs{};
    std::array<bool, 256> m_bAnswered{};
    std::unique_ptr<CommTransport> m_pPort;
    std::array<std::uint8_t, 512> m_txFrame{};
    int m_nFrameLength = 0;
    std::array<char, 512> m_rxPayload{};
    int m_nRxLength = 0;
};
