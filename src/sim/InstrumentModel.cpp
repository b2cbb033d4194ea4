/*
 * Plays the instrument's end of the serial line: received bytes are assembled into frames, a good
 * frame is handled as a command, and its answer waits in a queue until due. Control runs from
 * Receive through OnFrame and Answer to Respond, which frames the answer, and Schedule, which
 * queues it; TakeOutput and NextOutputTime read that queue. No clock is read here: time is the
 * nowUs a caller passes in. DrawFault picks what goes wrong with an answer, from a scripted list
 * first and then from a seeded generator. Counters kept between commands steer later answers, so
 * the order of commands matters.
 */
#include "sim/InstrumentModel.h"

#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// ACK and NAK travel as bare bytes. OnFrame compares an answer with these two strings to decide
// whether it needs framing.
const std::string kAck(1, static_cast<char>(InstrumentModel::ACK));
const std::string kNak(1, static_cast<char>(InstrumentModel::NAK));

// Hexadecimal field of a command; false when a character is not a hex digit.
bool ParseHex(std::string_view text, unsigned& value) {
    if (text.empty()) {
        return false;
    }
    value = 0;
    for (char c : text) {
        int digit = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                             : -1;
        if (digit < 0) {
            return false;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

// A text cut or padded to exactly n characters.
std::string Fixed(const std::string& text, std::size_t n, char pad) {
    std::string out = text.substr(0, n);
    out.resize(n, pad);
    return out;
}

// Reply fields are 16 bits wide, so a value beyond them is pinned and keeps its sign: 35001
// becomes 32767, where cutting it to 16 bits would read back as -30535.
int ClampShort(long value) {
    return static_cast<int>(std::clamp<long>(value, -32768, 32767));
}

} // namespace

// m_rng is seeded from m_config because the parameter has been moved from by then; this depends on
// m_config being declared before m_rng. Changing m_nSeed later through Config() does not reseed.
InstrumentModel::InstrumentModel(InstrumentConfig config)
    : m_config(std::move(config)), m_rng(m_config.m_nSeed) {}

std::string InstrumentModel::Frame(std::string_view payload) {
    std::string frame;
    frame.reserve(payload.size() + 3);
    frame.push_back(static_cast<char>(STX));
    // The sum covers the payload alone, without STX and ETX. The cast to unsigned char keeps bytes
    // above 7Fh from being added as negative numbers. For "R0000" it is 52h + 4 * 30h = 112h, so
    // the last byte is 12h.
    unsigned sum = 0;
    for (char c : payload) {
        frame.push_back(c);
        sum += static_cast<unsigned char>(c);
    }
    frame.push_back(static_cast<char>(ETX));
    frame.push_back(static_cast<char>(sum & 0xFF));
    return frame;
}

void InstrumentModel::QueueFaults(std::initializer_list<SimFault> faults) {
    m_scripted.insert(m_scripted.end(), faults.begin(), faults.end());
}

void InstrumentModel::Receive(std::string_view bytes, std::uint64_t nowUs) {
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        switch (m_rxState) {
        case RxState::WaitStx:
            if (b == STX) {
                m_rxPayload.clear();
                m_rxState = RxState::Payload;
            } else if (b == NAK) {
                // The PC refused the last reply (bad checksum): send it again.
                ++m_nNaksReceived;
                if (m_frameLogger)
                    m_frameLogger(false, kNak);
                bool silent = m_config.m_nSilentAfter >= 0 && m_nCommands > m_config.m_nSilentAfter;
                if (!silent && !m_strLastFrame.empty()) {
                    // The stored answer is framed afresh and sent without the measuring delay. The
                    // repeat draws its own fault, so it can go wrong again.
                    Respond(m_strLastFrame, true, nowUs, 0, DrawFault());
                }
            }
            // Anything else between frames is line noise: ignored.
            break;
        case RxState::Payload:
            if (b == ETX) {
                m_rxState = RxState::Checksum;
            } else if (b == STX) {
                m_rxPayload.clear(); // a new frame starts: the broken one is dropped
            } else if (m_rxPayload.size() < 600) {
                m_rxPayload.push_back(c);
            }
            break;
        case RxState::Checksum: {
            // This byte is the checksum whatever its value, even 02h, 03h or 15h, which is why it
            // has a state of its own. Both outcomes below go back to waiting for STX.
            m_rxState = RxState::WaitStx;
            unsigned sum = 0;
            for (char p : m_rxPayload) {
                sum += static_cast<unsigned char>(p);
            }
            if (m_frameLogger) {
                std::string raw = static_cast<char>(STX) + m_rxPayload;
                raw += static_cast<char>(ETX);
                raw += c;
                m_frameLogger(false, raw);
            }
            if ((sum & 0xFF) != b) {
                // A damaged frame is refused here without reaching OnFrame: it does not enter the
                // command log, does not count towards m_nSilentAfter and uses up no fault.
                Schedule(kNak, nowUs);
                break;
            }
            OnFrame(nowUs);
            break;
        }
        }
    }
}

// Scripted faults are used up first and leave the random sequence untouched. The random kinds are
// tested in turn and the first hit wins, so a later rate applies to what the earlier ones left:
// with m_fNakRate and m_fDropRate both 0.5, a drop comes in about a quarter of the answers.
SimFault InstrumentModel::DrawFault() {
    if (!m_scripted.empty()) {
        SimFault fault = m_scripted.front();
        m_scripted.pop_front();
        return fault;
    }
    // One draw per kind, in a fixed order, so a seed always gives the same faults.
    auto hit = [this](double rate) {
        // The 32-bit draw divided by 2^32 lies in [0, 1), so a rate of 1.0 hits each time. A rate
        // of 0 still uses up a number; skipping it would shift those the later kinds get.
        double u = static_cast<double>(m_rng()) / 4294967296.0;
        return rate > 0.0 && u < rate;
    };
    if (hit(m_config.m_fNakRate))
        return SimFault::Nak;
    if (hit(m_config.m_fDropRate))
        return SimFault::Drop;
    if (hit(m_config.m_fBadChecksumRate))
        return SimFault::BadChecksum;
    if (hit(m_config.m_fStrayRate))
        return SimFault::Stray;
    if (hit(m_config.m_fSplitRate))
        return SimFault::Split;
    // Drawn only when asked for, so that a seed gives the same faults as before they existed.
    auto hitIfSet = [&hit](double rate) { return rate > 0.0 && hit(rate); };
    if (hitIfSet(m_config.m_fLateRate))
        return SimFault::Late;
    if (hitIfSet(m_config.m_fOtherLetterRate))
        return SimFault::OtherLetter;
    if (hitIfSet(m_config.m_fShortReadingRate))
        return SimFault::ShortReading;
    if (hitIfSet(m_config.m_fOtherInputRate))
        return SimFault::OtherInput;
    return SimFault::None;
}

// Handles one frame whose checksum was right. Logging and counting come before the silence test,
// so commands that get no answer are still in the log. With m_nSilentAfter at 3, commands 1 to 3
// are answered and the fourth is the first to be ignored; a negative value turns this off.
void InstrumentModel::OnFrame(std::uint64_t nowUs) {
    std::string payload = m_rxPayload;
    m_commandLog.push_back(payload);
    ++m_nCommands;
    if (m_config.m_nSilentAfter >= 0 && m_nCommands > m_config.m_nSilentAfter) {
        return;
    }
    // The fault is drawn before the command is carried out: a refused command has no effect.
    SimFault fault = DrawFault();
    if (fault == SimFault::None && !payload.empty() &&
        m_config.m_strLateLetters.find(payload[0]) != std::string::npos) {
        fault = SimFault::Late; // a slow instrument: this command always takes that long
    }
    if (fault == SimFault::Nak) {
        Schedule(kNak, nowUs);
        return;
    }
    std::string answer = Answer(payload);
    if (answer.empty()) {
        return;
    }
    if (fault == SimFault::OtherLetter) {
        answer = OtherReply(payload[0]);
    } else if ((fault == SimFault::ShortReading || fault == SimFault::OtherInput) &&
               payload[0] == 'R' && answer[0] == 'R') {
        if (fault == SimFault::ShortReading) {
            answer = m_nShortReadings++ % 2 == 0 ? "R" : answer.substr(0, 5);
        } else {
            // The reading of the level 1 dB above: a well-formed reply, not of this level.
            unsigned value = 0;
            // The result needs no check: an answer starting with R means Answer has parsed these
            // same digits. Levels are in hundredths, so FF9Ch is -100 and the reply is made for 0.
            ParseHex(payload.substr(1), value);
            answer = LevelReply(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)) + 100);
            // LevelReply counted a second command for this one frame; the extra count is taken
            // back so that later step numbers in m_outOfRangeSteps keep matching.
            --m_nLevelCommands;
        }
    }
    const bool isFrame = answer != kAck && answer != kNak;
    std::uint64_t delayUs = 0;
    if (!payload.empty() && payload[0] == 'R') {
        delayUs = static_cast<std::uint64_t>(m_config.m_nMeasureDelayMs) * 1000;
    }
    // Kept without its frame and after the content faults above: a repeat sends the same altered
    // content, but with a checksum computed anew. A bare ACK or NAK does not replace the stored
    // answer.
    if (isFrame) {
        m_strLastFrame = answer;
    }
    Respond(answer, isFrame, nowUs, delayUs, fault);
}

void InstrumentModel::Respond(const std::string& answer, bool isFrame, std::uint64_t nowUs,
                              std::uint64_t delayUs, SimFault fault) {
    std::string bytes = isFrame ? Frame(answer) : answer;
    std::uint64_t due = nowUs + delayUs;
    switch (fault) {
    case SimFault::None:
    case SimFault::Nak: // a refusal was decided before the command ran; here it means none
        Schedule(bytes, due);
        break;
    case SimFault::Drop:
        break;
    case SimFault::BadChecksum:
        if (isFrame) {
            bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) + 1);
        }
        Schedule(bytes, due);
        break;
    case SimFault::Stray:
        // The length is given because the first stray byte is NUL, which would otherwise end the
        // string at once.
        Schedule(std::string("\x00\x41\x03\x7F", 4), due);
        Schedule(bytes, due);
        break;
    case SimFault::Split: {
        const std::uint64_t pause = static_cast<std::uint64_t>(m_config.m_nSplitPauseMs) * 1000;
        // Rounded down, so a remainder makes extra pieces: 10 bytes go as 3, 3, 3 and 1, one pause
        // apart. The minimum of 1 keeps the loop moving for answers shorter than three bytes.
        std::size_t third = std::max<std::size_t>(bytes.size() / 3, 1);
        std::uint64_t at = due;
        for (std::size_t pos = 0; pos < bytes.size(); pos += third, at += pause) {
            Schedule(bytes.substr(pos, third), at);
        }
        break;
    }
    case SimFault::AckThenReply:
        if (isFrame) {
            Schedule(kAck, due);
        }
        Schedule(bytes, due);
        break;
    case SimFault::Late:
        Schedule(bytes, due + static_cast<std::uint64_t>(m_config.m_nLateMs) * 1000);
        break;
    case SimFault::OtherLetter:
    case SimFault::ShortReading:
    case SimFault::OtherInput: // the answer was changed already
        Schedule(bytes, due);
        break;
    }
}

// Due times in m_output must not decrease, since TakeOutput and NextOutputTime look at the front
// alone. After an answer due at 500 ms, one meant for 100 ms goes out at 500 ms too.
void InstrumentModel::Schedule(std::string bytes, std::uint64_t due) {
    due = std::max(due, m_nLastDue); // the line sends in order
    m_nLastDue = due;
    m_output.push_back({due, std::move(bytes)});
}

std::string InstrumentModel::TakeOutput(std::uint64_t nowUs) {
    std::string out;
    while (!m_output.empty() && m_output.front().due <= nowUs) {
        if (m_frameLogger)
            m_frameLogger(true, m_output.front().bytes);
        out += m_output.front().bytes;
        m_output.pop_front();
    }
    return out;
}

bool InstrumentModel::NextOutputTime(std::uint64_t& dueUs) const {
    if (m_output.empty()) {
        return false;
    }
    dueUs = m_output.front().due;
    return true;
}

// Drops what belongs to the open line, including the last reply, so a NAK right after reopening
// has nothing to repeat. The log, the counters, queued faults and the random sequence carry on.
void InstrumentModel::PortClosed() {
    m_rxState = RxState::WaitStx;
    m_rxPayload.clear();
    m_output.clear();
    m_strLastFrame.clear();
}

// Builds 33 characters at fixed positions: X, model 9, version 5, serial 7, program 4, then seven
// for the numbers. The masks hold each number at two hex digits; id 1, major 3 and minor 18 give
// "0103.12".
std::string InstrumentModel::IdentityReply() const {
    const InstrumentConfig& c = m_config;
    const char ff = static_cast<char>(0xFF);
    return "X" + Fixed(c.m_strModel, 9, ' ') + Fixed(c.m_strVersion, 5, ' ') +
           Fixed(c.m_strSerial, 7, ff) + Fixed(c.m_strProgram, 4, ff) +
           Format("%02X%02X.%02X", static_cast<unsigned>(c.m_nIdNumber) & 0xFF,
                  static_cast<unsigned>(c.m_nMajor) & 0xFF,
                  static_cast<unsigned>(c.m_nMinor) & 0xFF);
}

std::string InstrumentModel::LabelMemory(int bank, int address, int count) const {
    // Each bank is 1 KiB of FFh. The identity block is the first 16 bytes (the 16th is the
    // variant). Labels sit in 16-byte slots, text then FFh: firmware 2 of variants 1, 2 and 4
    // keeps three ranges at 01F0h and three notches at 0220h; the other variants, and bank 2
    // of firmware 3, keep four of each at 0230h and 0270h.
    std::array<std::uint8_t, 0x400> memory;
    memory.fill(0xFF);
    std::string block = Fixed(m_config.m_strSerial, 15, '\0');
    std::copy(block.begin(), block.end(), memory.begin());
    memory[15] = static_cast<std::uint8_t>(m_config.m_nVariant);
    const int variant = m_config.m_nVariant;
    const bool threeLabels = bank == 1 && (variant < 3 || variant == 4);
    const int labels = threeLabels ? 3 : 4;
    const int rangeBase = threeLabels ? 0x01F0 : 0x0230;
    const int notchBase = threeLabels ? 0x0220 : 0x0270;
    for (int i = 0; i < labels; ++i) {
        // Cut at 15 characters, a label leaves at least one filler byte in its 16-byte slot to
        // mark its end.
        std::string range = m_config.m_strRangeLabels[i].substr(0, 15);
        std::string notch = m_config.m_strNotchLabels[i].substr(0, 15);
        if (m_config.m_bNulLabels) { // the slot's rest is NULs, not FFh
            range.resize(16, '\0');
            notch.resize(16, '\0');
        }
        std::copy(range.begin(), range.end(), memory.begin() + rangeBase + 16 * i);
        std::copy(notch.begin(), notch.end(), memory.begin() + notchBase + 16 * i);
    }
    std::string reply = "G";
    // address + count must not exceed 400h; MemoryRead checks this for commands, and OtherReply
    // asks for the first 16 bytes. Each byte becomes two hex digits.
    for (int i = 0; i < count; ++i) {
        reply += Format("%02X", memory[static_cast<std::size_t>(address + i)]);
    }
    return reply;
}

std::string InstrumentModel::MemoryRead(std::string_view payload) const {
    // "G" bank (1 digit) address (4) count (2): "G1000010" is the identity block.
    unsigned bank = 0;
    unsigned address = 0;
    unsigned count = 0;
    if (payload.size() != 8 || !ParseHex(payload.substr(1, 1), bank) ||
        !ParseHex(payload.substr(2, 4), address) || !ParseHex(payload.substr(6, 2), count) ||
        (bank != 1 && bank != 2) || address + count > 0x400) {
        return kNak;
    }
    return LabelMemory(static_cast<int>(bank), static_cast<int>(address), static_cast<int>(count));
}

std::string InstrumentModel::LevelReply(int level) {
    // Counted before the cases below, so a bare ACK or a P reply is a step as well; the first
    // command is step 1.
    ++m_nLevelCommands;
    const InstrumentConfig& c = m_config;
    if (c.m_bRAckOnly) {
        return kAck;
    }
    const float input = static_cast<float>(level) / 100.0f;
    // A negative int printed as hex would take eight digits; the mask keeps four, so -100 becomes
    // FF9C.
    const unsigned levelField = static_cast<unsigned>(level) & 0xFFFF;
    if (input > c.m_fOverLimit) {
        return Format("P%04X%04X%02X", levelField, 0x7FFEu, 1u);
    }
    if (input < c.m_fUnderLimit) {
        return Format("P%04X%04X%02X", levelField, 0x7FFEu, 2u);
    }
    DutReading r = c.m_dut.Measure(input);
    int carrier = ClampShort(std::lround(static_cast<double>(r.m_fCarrier) * 100.0));
    int noise = ClampShort(std::lround(static_cast<double>(r.m_fNoise) * 100.0));
    if (const auto scripted = c.m_nprByLevel.find(level); scripted != c.m_nprByLevel.end()) {
        // Noise is worked back from the wanted ratio so that the subtraction below gives it again:
        // carrier 3000 and a scripted 6000 make noise -3000, and 3000 - (-3000) is 6000.
        noise = ClampShort(static_cast<long>(carrier) - scripted->second);
    }
    // Done after the noise is settled, so the ratio below uses the replaced carrier: with noise
    // -3000 it is 35001, pinned at 32767.
    if (c.m_outOfRangeSteps.count(m_nLevelCommands) != 0 ||
        c.m_outOfRangeLevels.count(level) != 0) {
        carrier = 32001; // above 320.00: the PC must not record it
    }
    int npr = ClampShort(static_cast<long>(carrier) - noise);
    return Format("R%04X%04X%04X%04X%02X", levelField, static_cast<unsigned>(carrier) & 0xFFFF,
                  static_cast<unsigned>(noise) & 0xFFFF, static_cast<unsigned>(npr) & 0xFFFF, 0u);
}

std::string InstrumentModel::OtherReply(char command) const {
    // Letters that answer a command: its own, "V" for "X", "P" for "H" and "R", "N" for "H".
    auto answers = [command](char letter) {
        return letter == command || (command == 'X' && letter == 'V') ||
               ((command == 'H' || command == 'R') && letter == 'P') ||
               (command == 'H' && letter == 'N');
    };
    char letter = m_config.m_cOtherLetter;
    // Moves on while the letter would count as an answer to the command. For command T with T
    // configured, the first fallback is T again, the second gives N, and the loop stops there.
    for (char fallback : {'T', 'N', 'V'}) {
        if (!answers(letter))
            break;
        letter = fallback;
    }
    switch (letter) {
    case 'T': {
        std::string reply = "T";
        for (int t : m_config.m_nTemps)
            reply += Format("%04X", static_cast<unsigned>(t) & 0xFFFF);
        return reply;
    }
    case 'V':
        return "V";
    case 'X':
        return IdentityReply();
    case 'G':
        return LabelMemory(2, 0, 16);
    case 'M':
        return "M" + std::string(128, ' ');
    case 'R':
        return "R0000"
               "0BB8"
               "F448"
               "1770"
               "00";
    default:
        return Format("N%04X%02X", static_cast<unsigned>(m_config.m_nNFloor) & 0xFFFF, 0u);
    }
}

std::string InstrumentModel::Answer(std::string_view payload) {
    const InstrumentConfig& c = m_config;
    if (payload.empty()) {
        return kNak;
    }
    // Skips the first character, since strtof would stop at a letter and give 0: "V4.10" yields
    // 4.1. An empty version gives 0, so M is refused.
    const float version =
        std::strtof(c.m_strVersion.c_str() + (c.m_strVersion.empty() ? 0 : 1), nullptr);
    unsigned value = 0;
    switch (payload[0]) {
    case 'X':
        if (payload.size() != 1)
            return kNak;
        if (m_nBusyAnswered < c.m_nBusyCount) {
            ++m_nBusyAnswered;
            return "V"; // in use on another port
        }
        return IdentityReply();
    case 'G':
        return MemoryRead(payload);
    case 'M': {
        if (payload.size() != 1 || version < 4.0f)
            return kNak;
        // Eight fields of 16 characters: four range labels, then four notch labels.
        const char pad = c.m_bNulLabels ? '\0' : ' ';
        std::string reply = "M";
        for (const std::string& label : c.m_strRangeLabels)
            reply += Fixed(label.substr(0, 15), 16, pad);
        for (const std::string& label : c.m_strNotchLabels)
            reply += Fixed(label.substr(0, 15), 16, pad);
        return reply;
    }
    case 'H':
        // The digits are parsed for their form alone; the value has no effect on the answer.
        if (payload.size() != 4 || !ParseHex(payload.substr(1), value))
            return kNak;
        if (c.m_bHReplyN) {
            return Format("N%04X%02X", static_cast<unsigned>(c.m_nNFloor) & 0xFFFF, 0u);
        }
        return kAck;
    case 'R':
        if (payload.size() != 5 || !ParseHex(payload.substr(1), value))
            return kNak;
        // The cast through 16 bits restores the sign: "RFF9C" is 65436, which becomes -100, or
        // -1.00 dBm.
        return LevelReply(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
    case 'T': {
        if (payload.size() != 1)
            return kNak;
        if (c.m_bTReplyAck)
            return kAck;
        std::string reply = "T";
        for (int t : c.m_nTemps)
            reply += Format("%04X", static_cast<unsigned>(t) & 0xFFFF);
        return reply;
    }
    case 'A':
        if (payload.size() != 9 || !ParseHex(payload.substr(1), value))
            return kNak;
        return kAck;
    case 'Q':
        return payload.size() == 1 ? kAck : kNak;
    default:
        return kNak;
    }
}
