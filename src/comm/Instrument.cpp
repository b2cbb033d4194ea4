#include "comm/Instrument.h"

#include "comm/SerialLink.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The number at the start of a text by "%f" (leading blanks skipped); false when there is none.
bool LeadingNumber(const std::string& text, float& value) {
    return std::sscanf(text.c_str(), "%f", &value) == 1;
}

// Text of `count` characters from `pos`, as far as the reply goes, ended by a NUL.
std::string TextField(const std::string& reply, std::size_t pos, std::size_t count) {
    if (pos >= reply.size()) {
        return {};
    }
    std::string field = reply.substr(pos, count);
    std::size_t nul = field.find('\0');
    return nul == std::string::npos ? field : field.substr(0, nul);
}

// Copies the fields that a scanf call converted (`got` of them) into the stored values; a field
// the reply does not hold leaves its value as it was.
template <typename T, std::size_t N>
void Store(const unsigned short (&scanned)[N], int got, T* values) {
    for (int i = 0; i < got && i < static_cast<int>(N); ++i) {
        values[i] = static_cast<T>(scanned[i]);
    }
}

// The answers that belong to a command, by its letter: the identity reply (or "V", busy on
// another port) for "X"; "G" with the data bytes asked for; "M"; ACK, "P" or "N" for "H"; the
// reading "R", "P" (a power outside the measuring range) or a bare ACK for "R"; "T" or a bare
// ACK (no temperatures: the step goes on without them) for "T"; ACK for "A" and "Q". A reply to
// another command, or a late one to an earlier command, is then never taken for the answer to this
// one.
CSerialLink::Answers AnswersTo(std::string_view payload) {
    CSerialLink::Answers a;
    if (payload.empty()) {
        return a;
    }
    a.m_bAnyFrame = false;
    a.m_bAck = false;
    // The longest answers: the identity reply ends with the minor number at positions 31 and
    // 32; "M" holds eight fields of 16 characters; "P" and "R" and "T" have fixed fields.
    switch (payload[0]) {
    case 'X':
        a.m_strLetters = "XV";
        a.m_nLongestReply = 33;
        break;
    case 'G': {
        // "G" bank (1 digit), address (4), count (2): the reply holds count bytes, two digits
        // each, so a late answer to another memory read is not taken for this one.
        a.m_strLetters = "G";
        unsigned count = 0;
        if (payload.size() == 8 &&
            std::sscanf(std::string(payload.substr(6, 2)).c_str(), "%2X", &count) == 1) {
            a.m_nReplyLength = 1 + 2 * static_cast<int>(count);
            a.m_nLongestReply = a.m_nReplyLength;
        }
        break;
    }
    case 'M':
        a.m_strLetters = "M";
        a.m_nLongestReply = 1 + 8 * 16;
        break;
    case 'H':
        a.m_strLetters = "PN";
        a.m_bAck = true;
        a.m_nLongestReply = 11;
        break;
    case 'R':
        a.m_strLetters = "RP";
        a.m_bAck = true;
        a.m_nLongestReply = 19;
        break;
    case 'T':
        a.m_strLetters = "T";
        a.m_bAck = true;
        a.m_nLongestReply = 25;
        break;
    case 'A':
    case 'Q':
        a.m_bAck = true;
        a.m_nLongestReply = 0;
        break;
    default: // not a command of this program: any answer, as long as the link takes
        a.m_bAnyFrame = true;
        a.m_bAck = true;
        a.m_nLongestReply = CSerialLink::kMaxReplyPayload;
        break;
    }
    return a;
}

} // namespace

CInstrument::CInstrument(CSerialLink* link) : m_pLink(link) {}

void CInstrument::SetConnected(bool connected) {
    // An identity told again may name another instrument: that is news as well.
    const bool changed = connected || connected != m_bConnected;
    m_bConnected = connected;
    if (changed && m_fnConnectionChanged) {
        m_fnConnectionChanged();
    }
}

int CInstrument::Send(const std::string& payload) {
    return m_pLink ? m_pLink->Send(payload, AnswersTo(payload)) : 0;
}

void CInstrument::SetOwner(WindowHandle owner) {
    if (m_pLink) {
        m_pLink->SetOwner(owner);
    }
}

int CInstrument::Identify() {
    m_nPendingCode = RSP_IDENTIFIED;
    return Send("X");
}

std::string CInstrument::IdentityBlockRequest() const {
    return m_fVersion < 3.0f ? "G1000010" : "G2000010";
}

std::string CInstrument::RangeLabelRequest() const {
    if (m_fVersion >= 4.0f)
        return "M";
    if (m_fVersion >= 3.0f)
        return "G2023040";
    return (m_nVariant < 3 || m_nVariant == 4) ? "G101F030" : "G1023040";
}

std::string CInstrument::NotchLabelRequest() const {
    if (m_fVersion >= 4.0f)
        return "M";
    if (m_fVersion >= 3.0f)
        return "G2027040";
    return (m_nVariant < 3 || m_nVariant == 4) ? "G1022030" : "G1027040";
}

int CInstrument::ReadRangeLabels() {
    m_nPendingCode = RSP_RANGES;
    return Send(RangeLabelRequest());
}

int CInstrument::ReadNotchLabels() {
    m_nPendingCode = RSP_NOTCHES;
    return Send(NotchLabelRequest());
}

int CInstrument::SetRangeNotch(int range, int notch, int flag) {
    if (range < 1 || range > 4)
        range = 1;
    if (notch < 1 || notch > 4)
        notch = 1;
    if (flag != 0 && flag != 1)
        flag = 1;
    m_nPendingCode = RSP_H_DONE;
    return Send(Format("H%01X%01X%01X", static_cast<unsigned>(range), static_cast<unsigned>(notch),
                       static_cast<unsigned>(flag)));
}

int CInstrument::SetLevel(std::int16_t level) {
    if (!m_inputLimit.Allows(level)) {
        return kLevelRefused;
    }
    m_nPLevel = static_cast<std::uint16_t>(level);
    m_nLevelSent = level;
    m_bLevelReading = false;
    m_nPendingCode = RSP_LEVEL;
    // 16-bit two's complement: -10.00 dBm (-1000) goes out as RFC18.
    return Send(Format("R%04hX", static_cast<unsigned short>(level)));
}

int CInstrument::ReadTemps() {
    m_bTempsRead = false;
    m_nPendingCode = RSP_TEMPS;
    return Send("T");
}

int CInstrument::SendA(int a, int b, int c, int d) {
    if (b < 0 || b > 3)
        b = 3;
    m_nPendingCode = RSP_A_DONE;
    return Send(Format("A%01X%01X%02X%04X", static_cast<unsigned>(a), static_cast<unsigned>(b),
                       static_cast<unsigned>(c), static_cast<unsigned>(d)));
}

int CInstrument::Finish() {
    m_nPendingCode = RSP_FINISHED;
    return Send("Q");
}

std::string CInstrument::RangeLabel(int i) const {
    return (i >= 1 && i <= 4) ? m_strRangeLabel[i - 1] : std::string();
}

std::string CInstrument::NotchLabel(int i) const {
    return (i >= 1 && i <= 4) ? m_strNotchLabel[i - 1] : std::string();
}

int CInstrument::ParseResult(unsigned linkResult) {
    switch (linkResult) {
    case LINK_REPLY: {
        // The whole payload with its length: a NUL inside it ends only the field it is in.
        m_strLastReply = m_pLink ? std::string(m_pLink->ReadReply()) : std::string();
        return ParseReply();
    }
    case LINK_ACK:
        if (m_nPendingCode == RSP_LEVEL) {
            m_bLevelReading = false; // an ACK carries no measurement
        }
        if (m_nPendingCode != 0) {
            return m_nPendingCode;
        }
        // An ACK that nothing asked for: start again with the identification, without
        // making it the pending command.
        Send("X");
        return RSP_IN_PROGRESS;
    case LINK_NAK:
        return RSP_NAK;
    case LINK_TIMEOUT:
        SetConnected(false);
        return RSP_NO_RESPONSE;
    case LINK_BAD_CHECKSUM:
    case 5:
        return RSP_COMM_ERROR;
    default:
        return RSP_UNEXPECTED;
    }
}

int CInstrument::ParseReply() {
    const std::string& r = m_strLastReply;
    const char letter = r.empty() ? '\0' : r[0];
    unsigned short v[6] = {};
    switch (letter) {
    case 'D': // reading stops after position 4
        Store(v, std::sscanf(r.substr(1, 4).c_str(), "%4hX", &v[0]), &m_nDValue);
        return RSP_D_REPLY;
    case 'G':
        return ParseGReply();
    case 'I': // reading stops after position 2
        Store(v, std::sscanf(r.substr(1, 2).c_str(), "%2hX", &v[0]), &m_nIValue);
        return RSP_I_REPLY;
    case 'K': // reading stops after position 16
        Store(v,
              std::sscanf(r.substr(1, 16).c_str(), "%2hX%2hX%4hX%4hX%4hX", &v[0], &v[1], &v[2],
                          &v[3], &v[4]),
              m_nKValues);
        return RSP_K_REPLY;
    case 'M':
        return ParseMReply();
    case 'N': {
        int got = std::sscanf(r.c_str() + 1, "%4hX%2hX", &v[0], &v[1]);
        Store(v, std::min(got, 1), &m_nNValue);
        if (got == 2)
            m_nNFlag = v[1];
        return RSP_N_REPLY;
    }
    case 'P': {
        int got = std::sscanf(r.c_str() + 1, "%4hX%4hX%2hX", &v[0], &v[1], &v[2]);
        if (got >= 1)
            m_nPLevel = v[0];
        if (got >= 2)
            m_nPPower = v[1];
        if (got >= 3)
            m_nPStatus = v[2];
        return RSP_P_REPLY;
    }
    case 'R':
        return ParseLevelReply();
    case 'T': { // reading stops after position 24
        int got = std::sscanf(r.substr(1, 24).c_str(), "%4hX%4hX%4hX%4hX%4hX%4hX", &v[0], &v[1],
                              &v[2], &v[3], &v[4], &v[5]);
        Store(v, got, m_nTValues);
        m_bTempsRead = got == 6;
        for (int i = 0; i < 4; ++i) {
            m_fTemps[i] = static_cast<float>(m_nTValues[i]) / 10.0f;
        }
        return RSP_TEMPS;
    }
    case 'V':
        return RSP_BUSY;
    case 'X':
        return ParseIdentity();
    default:
        return RSP_UNEXPECTED;
    }
}

int CInstrument::ParseLevelReply() {
    // Input, carrier, noise and NPR in hundredths, 16-bit two's complement (FC18 is -1000), and
    // the status: four fields of four digits and one of two. A reply with a field missing, or
    // whose input is not the level sent (a late answer to an earlier level command), is no
    // reading of this level: nothing of it is kept, and the sequencer does not record it.
    const std::string& r = m_strLastReply;
    constexpr std::size_t kDigits = 4 * 4 + 2;
    bool complete = r.size() >= 1 + kDigits;
    for (std::size_t i = 1; complete && i <= kDigits; ++i) {
        complete = std::isxdigit(static_cast<unsigned char>(r[i])) != 0;
    }
    unsigned short v[5] = {};
    if (complete &&
        std::sscanf(r.c_str() + 1, "%4hX%4hX%4hX%4hX%2hX", &v[0], &v[1], &v[2], &v[3], &v[4]) ==
            5 &&
        static_cast<std::int16_t>(v[0]) == m_nLevelSent) {
        m_nInput = static_cast<std::int16_t>(v[0]);
        m_nCarrier = static_cast<std::int16_t>(v[1]);
        m_nNoise = static_cast<std::int16_t>(v[2]);
        m_nNPR = static_cast<std::int16_t>(v[3]);
        m_nRStatus = v[4];
        m_bLevelReading = true;
    } else {
        m_bLevelReading = false;
    }
    return m_nPendingCode;
}

int CInstrument::ParseIdentity() {
    std::string r = m_strLastReply;
    if (r.size() < static_cast<std::size_t>(kMinIdentity)) {
        return RSP_UNEXPECTED;
    }
    // FFh ends a shorter serial number or program: it becomes a NUL in positions 15 to 29.
    for (std::size_t i = 15; i <= 29 && i < r.size(); ++i) {
        if (static_cast<unsigned char>(r[i]) == 0xFF) {
            r[i] = '\0';
        }
    }
    m_strModel = TextField(r, 1, 9);
    m_strVersion = TextField(r, 10, 5);
    m_strSerial = TextField(r, 15, 7);
    m_strProgram = TextField(r, 22, 4);
    SetConnected(true);

    // "V2.10": the version number is the text without its first character.
    std::string number = TextField(r, 11, 4);
    m_fVersion = std::strtof(number.c_str(), nullptr);

    unsigned value = 0;
    std::string id = TextField(r, 26, 2);
    if (std::sscanf(id.c_str(), "%2X", &value) == 1) {
        m_nIdNumber = static_cast<int>(value);
    }
    if (m_fVersion >= 3.0f) {
        if (std::sscanf(TextField(r, 28, 2).c_str(), "%2X", &value) == 1) {
            m_nMajor = static_cast<int>(value);
        }
        if (std::sscanf(TextField(r, 31, 2).c_str(), "%2X", &value) == 1) {
            m_nMinor = static_cast<int>(value);
        }
    } else {
        m_nMajor = 1;
        m_nMinor = 0;
    }
    m_fRevision = static_cast<float>(m_nMajor) + static_cast<float>(m_nMinor) / 100.0f;

    // Second exchange of the identification; the pending code stays RSP_IDENTIFIED.
    Send(IdentityBlockRequest());
    return RSP_IN_PROGRESS;
}

int CInstrument::ParseGReply() {
    const std::string& r = m_strLastReply;
    // Data bytes are two hexadecimal digits each, from position 1.
    auto dataByte = [&r](std::size_t pos, unsigned& byte) {
        if (pos + 1 >= r.size()) {
            return false;
        }
        return std::sscanf(r.substr(pos, 2).c_str(), "%2X", &byte) == 1;
    };

    if (m_nPendingCode == RSP_IDENTIFIED) {
        // The variant is the 16th data byte (digits at positions 31 and 32).
        unsigned variant = 0;
        if (!dataByte(31, variant) || variant < 1 || variant > 100) {
            variant = 1;
        }
        m_nVariant = static_cast<int>(variant);
        return RSP_IDENTIFIED;
    }
    if (m_nPendingCode != RSP_RANGES && m_nPendingCode != RSP_NOTCHES) {
        return RSP_COMM_ERROR;
    }
    std::string* labels = m_nPendingCode == RSP_RANGES ? m_strRangeLabel : m_strNotchLabel;
    const int count = (m_nVariant >= 3 || m_fVersion >= 3.0f) ? 4 : 3;
    labels[3].clear();
    for (int label = 0; label < count; ++label) {
        // Up to 15 bytes from position 1 + 32 * label; FFh or the end of the reply ends it.
        std::string text;
        for (int k = 0; k < kLabelLength; ++k) {
            unsigned byte = 0;
            if (!dataByte(1 + 32 * static_cast<std::size_t>(label) +
                              2 * static_cast<std::size_t>(k),
                          byte) ||
                byte == 0xFF || byte == 0) {
                break;
            }
            text.push_back(static_cast<char>(byte));
        }
        labels[label] = text;
    }
    if (m_nPendingCode == RSP_RANGES) {
        ParseRanges();
    } else {
        ParseNotches();
    }
    return m_nPendingCode;
}

int CInstrument::ParseMReply() {
    const std::string& r = m_strLastReply;
    for (std::size_t i = 0; i < 4; ++i) {
        m_strRangeLabel[i] = TextField(r, 1 + 16 * i, kLabelLength);
        m_strNotchLabel[i] = TextField(r, 65 + 16 * i, kLabelLength);
    }
    ParseRanges();
    ParseNotches();
    return m_nPendingCode;
}

void CInstrument::ParseRanges() {
    m_nRangeCount = 0;
    for (int i = 0; i < 4; ++i) {
        m_bRangeValid[i] = false;
    }
    for (int i = 0; i < 4; ++i) {
        const std::string& label = m_strRangeLabel[i];
        std::size_t colon = label.find(':');
        if (colon == std::string::npos) {
            break; // "N/A" or an empty label ends the list
        }
        float low = 0.0f;
        float high = 0.0f;
        LeadingNumber(label, low);
        LeadingNumber(label.substr(colon + 1), high);
        m_fRangeLow[i] = low;
        m_fRangeHigh[i] = high;
        m_bRangeValid[i] = true;
        ++m_nRangeCount;
    }
}

void CInstrument::ParseNotches() {
    m_nNotchCount = 0;
    for (int i = 0; i < 4; ++i) {
        float frequency = 0.0f;
        if (!LeadingNumber(m_strNotchLabel[i], frequency)) {
            frequency = 0.0f;
        }
        m_fNotchFreq[i] = frequency;
        m_bNotchValid[i] = frequency != 0.0f;
        if (m_bNotchValid[i]) {
            ++m_nNotchCount;
        }
    }
}
