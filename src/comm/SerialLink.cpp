#include "comm/SerialLink.h"

#include "comm/CommContext.h"
#include "comm/CommPort.h"
#include "platform/LineRate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Actions of the receive table.
enum class Action : unsigned char {
    None = 0,
    PostTimeout = 1,    // the frame was not even reported transmitted: LINK_TIMEOUT, no repeat
    RetryOnTimeout = 2, // repeat the frame; LINK_TIMEOUT when the retries are used up
    RetryOnNak = 3,     // repeat the frame; LINK_NAK when the retries are used up
    AppendByte = 4,     // payload byte
    VerifyChecksum = 5, // the byte after ETX is the checksum
    PostAck = 6,        // LINK_ACK
    ResetBuffer = 7,    // STX: a reply frame starts
};

constexpr int kInputs = 7;

// The receive state table, indexed by state * 7 + input.
//   states: 0 Idle, 1 Sending, 2 AwaitReply, 3 InFrame, 4 AwaitChecksum
//   inputs: TxDone Stx Etx Ack Nak OtherByte Timeout
// Inside a frame every byte but ETX is payload, STX, ACK and NAK included.
constexpr unsigned char kNextState[5 * kInputs] = {
    0, 3, 0, 0, 0, 0, 0, // Idle
    2, 1, 1, 1, 1, 1, 0, // Sending
    2, 3, 2, 0, 1, 2, 1, // AwaitReply
    3, 3, 4, 3, 3, 3, 1, // InFrame
    4, 0, 0, 0, 0, 0, 1, // AwaitChecksum
};
constexpr unsigned char kAction[5 * kInputs] = {
    0, 7, 0, 0, 0, 0, 0, // Idle
    0, 0, 0, 0, 0, 0, 1, // Sending
    0, 7, 0, 6, 3, 0, 2, // AwaitReply
    0, 4, 0, 4, 4, 4, 2, // InFrame
    0, 5, 5, 5, 5, 5, 2, // AwaitChecksum
};

CSerialLink::Input Classify(std::uint8_t byte) {
    switch (byte) {
    case CSerialLink::STX:
        return CSerialLink::Stx;
    case CSerialLink::ETX:
        return CSerialLink::Etx;
    case CSerialLink::ACK:
        return CSerialLink::Ack;
    case CSerialLink::NAK:
        return CSerialLink::Nak;
    default:
        return CSerialLink::OtherByte;
    }
}

} // namespace

CSerialLink::CSerialLink(CommContext& comm, WindowHandle owner, unsigned resultMessage,
                         unsigned driverMessage, int port, unsigned baud, unsigned timeout,
                         unsigned retryLimit)
    : m_comm(comm), m_hOwner(owner), m_nResultMessage(resultMessage),
      m_nDriverMessage(driverMessage) {
    Reopen(port, baud, timeout, retryLimit);
}

CSerialLink::~CSerialLink() {
    if (m_pPort) {
        m_pPort->Close();
    }
}

void CSerialLink::Reopen(int port, unsigned baud, unsigned timeout, unsigned retryLimit) {
    m_nPort = static_cast<std::uint8_t>(port);
    m_nBaud = baud;
    m_nTimeout = timeout;
    m_nRetryLimit = retryLimit;
    if (m_pPort) {
        m_pPort->Close();
        m_pPort.reset();
    }
    m_pPort = m_comm.CreatePort(m_hOwner, m_nDriverMessage, m_nPort, m_nBaud);
    m_nState = Idle;
    m_bResendAwaited = false;
    m_bExchangeOpen = false;
    // A port opened afresh owes nothing: what the old one still had coming is gone with it.
    m_bHeld = false;
    m_tries.clear();
    m_owed.clear();
    ClearReceive();
}

void CSerialLink::SetOwner(WindowHandle owner) {
    m_hOwner = owner;
    if (m_pPort) {
        m_pPort->SetOwner(owner);
    }
}

void CSerialLink::SetTimeouts(unsigned timeout, unsigned retryLimit) {
    m_nTimeout = timeout;
    m_nRetryLimit = retryLimit;
}

unsigned CSerialLink::ExchangeTimeout() const {
    // The slower of the rate configured and the one the serial port runs at (it rounds rates
    // below 1200 up, and those above its table down to 9600).
    const unsigned mapped = SerialLineRate(m_nBaud);
    const unsigned baud = m_nBaud == 0 ? mapped : std::min(m_nBaud, mapped);
    const int longest = std::clamp(m_answers.m_nLongestReply, 0, kMaxReplyPayload);
    const unsigned bytes = static_cast<unsigned>(m_nFrameLength + (longest > 0 ? longest + 3 : 1));
    const unsigned lineMs = (bytes * 10u * 1000u + baud - 1) / baud;
    const unsigned learned =
        m_nFrameLength > 3 ? LearnedTimeout(static_cast<char>(m_txFrame[1])) : 0;
    return std::max({m_nTimeout, lineMs + kLineMarginMs, learned});
}

unsigned CSerialLink::QuietTimeout() const {
    // Long enough for the slowest of the owed tries to be answered, as its command has shown:
    // the full time-out until a command of its letter was answered in time; after that, an
    // owed answer comes right behind the last one (the instrument answers in order), so twice
    // that answer's time and the turn-round margin are enough.
    unsigned quiet = 0;
    for (const Try& t : m_owed) {
        const unsigned full = std::max({m_nTimeout, t.timeoutMs, LearnedTimeout(t.letter)});
        const auto letter = static_cast<unsigned char>(t.letter);
        const unsigned wait =
            m_bAnswered[letter] ? std::min(full, 2 * m_answeredMs[letter] + kLineMarginMs) : full;
        quiet = std::max(quiet, wait);
    }
    return m_owed.empty() ? m_nTimeout : quiet;
}

int CSerialLink::Send(std::string_view payload, int length, const Answers& answers) {
    std::size_t n = std::min<std::size_t>(static_cast<unsigned>(length), kMaxPayload);
    n = std::min(n, payload.size());
    std::uint8_t sum = 0;
    m_txFrame[0] = STX;
    for (std::size_t i = 0; i < n; ++i) {
        m_txFrame[1 + i] = static_cast<std::uint8_t>(payload[i]);
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(payload[i]));
    }
    m_txFrame[1 + n] = ETX;
    m_txFrame[2 + n] = sum;
    m_nFrameLength = static_cast<int>(n) + 3;

    m_bResendAwaited = false;
    m_answers = answers;
    m_nRetryCount = 0;
    ClearReceive();
    // Answers still owed by the exchanges before: the tries of theirs that timed out. A try
    // still within its time-out when a new command replaces it is not waited for.
    if (m_bExchangeOpen && !m_tries.empty()) {
        m_tries.pop_back();
    }
    m_owed.insert(m_owed.end(), m_tries.begin(), m_tries.end());
    m_tries.clear();
    if (!m_owed.empty() && m_pPort) {
        // The command waits (the state Idle reads and discards what arrives meanwhile).
        m_bHeld = true;
        m_bExchangeOpen = false;
        m_nState = Idle;
        m_pPort->StartResponseTimer(QuietTimeout());
        return m_nFrameLength;
    }
    m_owed.clear();
    m_bHeld = false;
    m_nState = Sending;
    m_bExchangeOpen = true;
    int result = 0;
    if (m_pPort) {
        m_pPort->StartResponseTimer(ExchangeTimeout());
        result = m_pPort->Write(m_txFrame.data(), m_nFrameLength);
        m_tries.push_back(
            Try{m_comm.m_loop.NowMs(), ExchangeTimeout(), static_cast<char>(m_txFrame[1])});
    }
    return result;
}

void CSerialLink::WriteTry() {
    if (!m_pPort) {
        return;
    }
    m_pPort->Write(m_txFrame.data(), m_nFrameLength);
    m_pPort->StartResponseTimer(ExchangeTimeout());
    m_tries.push_back(
        Try{m_comm.m_loop.NowMs(), ExchangeTimeout(), static_cast<char>(m_txFrame[1])});
}

namespace {

// An answer `elapsedMs` after its try, which had `timeoutMs`: when it came too late, the
// time-out that command needs from now on (half as long again as it took).
unsigned LearnedFrom(std::uint64_t elapsedMs, unsigned timeoutMs, unsigned learnedMs) {
    if (elapsedMs <= timeoutMs) {
        return learnedMs;
    }
    const std::uint64_t wanted = elapsedMs + elapsedMs / 2;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(
        std::max<std::uint64_t>(wanted, learnedMs), 0, CSerialLink::kLongestTimeoutMs));
}

} // namespace

void CSerialLink::AnswerArrived() {
    if (m_tries.empty()) {
        return;
    }
    const bool lone = m_tries.size() == 1;
    const Try t = m_tries.front();
    const std::uint64_t sinceNewest = m_comm.m_loop.NowMs() - m_tries.back().sentMs;
    m_tries.pop_front();
    const auto letter = static_cast<unsigned char>(t.letter);
    const std::uint64_t elapsed = m_comm.m_loop.NowMs() - t.sentMs;
    // With a try repeated, the answer pays the oldest; but one that came as long after the
    // newest try as this command's answers take is as likely that try's own answer, the first
    // one lost. A lost reply must not teach a longer time-out: only an answer sooner than the
    // newest try could have been answered does.
    const bool newestsOwn = !lone && m_bAnswered[letter] && sinceNewest * 2 >= m_answeredMs[letter];
    unsigned& learned = m_learnedMs[letter];
    if (!newestsOwn) {
        learned = LearnedFrom(elapsed, t.timeoutMs, learned);
    }
    if (lone && elapsed <= t.timeoutMs) {
        m_answeredMs[letter] = static_cast<unsigned>(elapsed);
        m_bAnswered[letter] = true;
    }
}

void CSerialLink::OwedAnswerArrived() {
    if (!m_owed.empty()) {
        const Try t = m_owed.front();
        m_owed.pop_front();
        unsigned& learned = m_learnedMs[static_cast<unsigned char>(t.letter)];
        learned = LearnedFrom(m_comm.m_loop.NowMs() - t.sentMs, t.timeoutMs, learned);
    }
    if (m_owed.empty()) {
        ReleaseHeld();
    } else if (m_pPort) {
        m_pPort->StartResponseTimer(QuietTimeout());
    }
}

void CSerialLink::ReleaseHeld() {
    m_bHeld = false;
    m_owed.clear();
    m_nState = Sending;
    m_bExchangeOpen = true;
    ClearReceive();
    WriteTry();
}

int CSerialLink::OnCommEvent(unsigned code) {
    switch (code) {
    case COMM_TX_DONE:
        Step(TxDone, 0);
        break;
    case COMM_RX_DATA: {
        std::uint8_t bytes[kReadChunk];
        int n = m_pPort ? m_pPort->Read(bytes, kReadChunk) : 0;
        for (int i = 0; i < n; ++i) {
            Step(Classify(bytes[i]), bytes[i]);
        }
        if (n > 0 && m_bHeld && m_pPort) {
            m_pPort->StartResponseTimer(QuietTimeout()); // the line is not quiet yet
        }
        break;
    }
    case COMM_TIMEOUT:
        Step(Timeout, 0);
        break;
    default:
        // COMM_ERROR: a driver failure shows up here only as the time-out that follows it.
        break;
    }
    return 0;
}

void CSerialLink::Step(Input input, std::uint8_t byte) {
    if (m_bHeld) {
        // Waiting to send: ACK and NAK between frames are owed answers; frames are read (and
        // paid for) in VerifyChecksum; the quiet time-out sends the command.
        if (m_nState == Idle && (input == Ack || input == Nak)) {
            if (input == Ack) {
                Discard({}, true);
            }
            OwedAnswerArrived();
            return;
        }
        if (input == Timeout) {
            ReleaseHeld();
            return;
        }
    } else if (!m_bExchangeOpen && m_nState == Idle && (input == Ack || input == Nak)) {
        // Between exchanges: a late answer to a try of the last one.
        AnswerArrived();
    }
    // The table leaves an exchange without a result when the instrument never sends again a
    // frame that the link refused with NAK (a time-out in Idle does nothing). The response
    // timer that went with that NAK still belongs to the exchange: its expiry repeats the
    // command within the same retry count, like any other time-out, so every exchange ends.
    if (m_nState == Idle && input == Timeout && m_bResendAwaited) {
        m_bResendAwaited = false;
        m_nState = Sending;
        Repeat(LINK_TIMEOUT);
        return;
    }

    // An ACK that does not answer the command under way: it is not taken, and the exchange goes
    // on waiting with its response timer running.
    if (m_nState == AwaitReply && input == Ack && !m_answers.m_bAck) {
        Discard({}, true);
        return;
    }

    const unsigned cell = m_nState * kInputs + input;
    m_nState = kNextState[cell];
    switch (static_cast<Action>(kAction[cell])) {
    case Action::None:
        break;
    case Action::PostTimeout:
        PostResult(LINK_TIMEOUT);
        break;
    case Action::RetryOnTimeout:
        Repeat(LINK_TIMEOUT);
        break;
    case Action::RetryOnNak:
        AnswerArrived();
        Repeat(LINK_NAK);
        break;
    case Action::AppendByte:
        if (m_nRxLength < kMaxReplyPayload) {
            m_rxPayload[m_nRxLength++] = static_cast<char>(byte);
        }
        break;
    case Action::VerifyChecksum:
        VerifyChecksum(byte);
        break;
    case Action::PostAck:
        if (m_pPort) {
            m_pPort->StopResponseTimer();
        }
        AnswerArrived();
        PostResult(LINK_ACK);
        break;
    case Action::ResetBuffer:
        // The response timer keeps running: transmission, reply and checksum must all fit in
        // one time-out.
        ClearReceive();
        break;
    }
}

void CSerialLink::VerifyChecksum(std::uint8_t checksum) {
    std::uint8_t sum = 0;
    for (int i = 0; i < m_nRxLength; ++i) {
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(m_rxPayload[i]));
    }
    const std::string_view reply = ReadReply();
    if (!m_bExchangeOpen) {
        // The command has had its answer (or its result) already: this frame answers nothing,
        // and a garbled one is not asked for again.
        if (sum == checksum) {
            Discard(reply);
        }
        if (m_bHeld) {
            OwedAnswerArrived();
        } else {
            AnswerArrived(); // a late answer to a try of the last exchange
        }
        return;
    }
    if (sum == checksum && !IsAnswer(reply)) {
        // Not this command's answer: the exchange goes on waiting, its response timer running.
        Discard(reply);
        m_bResendAwaited = false;
        m_nState = AwaitReply;
        return;
    }
    m_bResendAwaited = false;
    if (m_pPort) {
        m_pPort->StopResponseTimer();
    }
    AnswerArrived();
    if (sum == checksum) {
        PostResult(LINK_REPLY);
        return;
    }
    if (++m_nRetryCount > m_nRetryLimit) {
        PostResult(LINK_BAD_CHECKSUM);
        return;
    }
    // State Idle: the frame that the instrument sends again starts at the Idle / Stx cell.
    if (m_pPort) {
        const std::uint8_t nak = NAK;
        m_pPort->Write(&nak, 1);
        m_pPort->StartResponseTimer(ExchangeTimeout());
        // The NAK asks for the reply again: one more answer is owed.
        m_tries.push_back(
            Try{m_comm.m_loop.NowMs(), ExchangeTimeout(), static_cast<char>(m_txFrame[1])});
    }
    m_bResendAwaited = true;
}

void CSerialLink::Repeat(LinkResult result) {
    if (m_pPort) {
        m_pPort->StopResponseTimer();
    }
    if (++m_nRetryCount > m_nRetryLimit) {
        // Late answers are still read, discarded and paid for: one that comes shows how long
        // this command takes, and the next exchange does not wait for it.
        m_nState = Idle;
        PostResult(result);
        return;
    }
    ClearReceive();
    WriteTry();
}

void CSerialLink::PostResult(LinkResult result) {
    m_bExchangeOpen = false;
    m_comm.m_loop.PostMessage(m_hOwner, m_nResultMessage, result, 0);
}

void CSerialLink::ClearReceive() {
    m_nRxLength = 0;
}

bool CSerialLink::IsAnswer(std::string_view reply) const {
    if (m_answers.m_bAnyFrame) {
        return true;
    }
    if (reply.empty() || m_answers.m_strLetters.find(reply[0]) == std::string::npos) {
        return false;
    }
    return m_answers.m_nReplyLength == 0 ||
           reply.size() == static_cast<std::size_t>(m_answers.m_nReplyLength);
}

void CSerialLink::Discard(std::string_view reply, bool ack) const {
    // One line, printable: the answer as far as 40 bytes, and the command it came during.
    auto printable = [](std::string_view bytes) {
        std::string text;
        for (std::size_t i = 0; i < bytes.size() && i < 40; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                text.push_back(static_cast<char>(c));
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                text += escaped;
            }
        }
        return bytes.size() > 40 ? text + "..." : text;
    };
    const int commandLength = std::max(m_nFrameLength - 3, 0);
    const std::string_view command(reinterpret_cast<const char*>(m_txFrame.data()) + 1,
                                   static_cast<std::size_t>(commandLength));
    const std::string what = ack ? std::string("ACK") : "reply \"" + printable(reply) + "\"";
    std::fprintf(stderr, "KVAX 7300 link: %s discarded, not the answer to \"%s\"\n", what.c_str(),
                 printable(command).c_str());
    std::fflush(stderr);
}
