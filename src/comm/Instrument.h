#pragma once
// CInstrument: the KVAX 7300's command set on the PC side.
//
// Each command operation builds a payload (hexadecimal digits upper case), sends it through the
// link and remembers the response code it expects (the pending code). The owner's
// WM_LINK_RESULT handler calls ParseResult with the link result first and acts on the response
// code it returns. A reply is taken by its first letter whatever command is pending; only "G",
// "M" and "R" replies and ACKs use the pending code.
//
// Identification takes two exchanges: "X" gives the identity reply (RSP_IN_PROGRESS, and the
// identity block request goes out), the "G" reply to the block gives RSP_IDENTIFIED. The
// firmware version and the hardware variant then decide which label commands are used and how
// many labels a "G" reply holds.

#include "fileformat/InputLimit.h"
#include "platform/Messages.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

class CSerialLink;

// Results of ParseResult. Codes 5, 11, 14 to 17, 20, 21, 23 and 24 are not produced.
enum ResponseCode : int {
    RSP_IDENTIFIED = 1,   // identity block read after an identity reply (or "X" got ACK)
    RSP_BUSY = 2,         // "V": the instrument is in use on another port
    RSP_LEVEL = 3,        // the level command was answered (ACK, or "R" while it was pending)
    RSP_N_REPLY = 4,      // an "N" reply
    RSP_P_REPLY = 6,      // a "P" reply
    RSP_D_REPLY = 7,      // a "D" reply
    RSP_RANGES = 8,       // range labels read
    RSP_NOTCHES = 9,      // notch labels read
    RSP_FINISHED = 10,    // "Q" answered with ACK
    RSP_A_DONE = 12,      // the A command answered with ACK
    RSP_H_DONE = 13,      // the H command answered with ACK
    RSP_TEMPS = 18,       // a "T" reply, or "T" answered with ACK
    RSP_I_REPLY = 19,     // an "I" reply
    RSP_K_REPLY = 22,     // a "K" reply
    RSP_NAK = 25,         // LINK_NAK
    RSP_IN_PROGRESS = 26, // a follow-up command went out; wait for the next result
    RSP_NO_RESPONSE = 27, // LINK_TIMEOUT
    RSP_UNEXPECTED = 28,  // unknown reply letter, short identity reply, unknown link result
    RSP_COMM_ERROR = 29,  // LINK_BAD_CHECKSUM, or a "G" reply nobody asked for
};

class CInstrument {
public:
    static constexpr int kLabelLength = 15; // characters of a range or notch label
    static constexpr int kMinIdentity = 26; // characters of the shortest identity reply

    // Power readings before the first measurement: -32700 hundredths (8044h).
    static constexpr std::int16_t kNoReading = -32700;

    explicit CInstrument(CSerialLink* link);

    // Commands. Each returns the link's write result, which nobody needs.
    int Identify();                                    // "X"
    int ReadRangeLabels();                             // "M", "G2023040", "G101F030" or "G1023040"
    int ReadNotchLabels();                             // "M", "G2027040", "G1022030" or "G1027040"
    int SetRangeNotch(int range, int notch, int flag); // "H%01X%01X%01X"
    int SetLevel(std::int16_t level);                  // "R%04hX", hundredths of a dBm
    int ReadTemps();                                   // "T"
    int SendA(int a, int b, int c, int d);             // "A%01X%01X%02X%04X"
    int Finish();                                      // "Q"

    void SetOwner(WindowHandle owner);

    // The station's input limit ("Sweep", "MaxInput"; CreateCommObjects reads it). It is
    // checked here, where the level command is built, so that nothing computed above (a
    // definition's units, its steps, a resumed sweep) can drive the device past it: SetLevel
    // then sends nothing and returns kLevelRefused, and no answer will come.
    InputLimit m_inputLimit;
    static constexpr int kLevelRefused = INT_MIN;

    // The label of range or notch i, 1 to 4; any other i gives an empty text.
    std::string RangeLabel(int i) const;
    std::string NotchLabel(int i) const;

    // Turns a link result into a response code; reads and parses the reply for LINK_REPLY.
    int ParseResult(unsigned linkResult);

    // The payload that a command operation would send (also used by the simulator's tests).
    std::string IdentityBlockRequest() const;
    std::string RangeLabelRequest() const;
    std::string NotchLabelRequest() const;

    CSerialLink* m_pLink;
    int m_nPendingCode = 0;
    std::string m_strLastReply;

    std::string m_strRangeLabel[4];
    std::string m_strNotchLabel[4];

    // Identity.
    // The instrument answered its identity and has not left a command unanswered since (the
    // status bar names it only then).
    bool m_bConnected = false;
    // Told whenever m_bConnected changes; CreateCommObjects passes it on to the program's comm
    // context (CommContext::m_fnConnectionChanged).
    std::function<void()> m_fnConnectionChanged;
    std::string m_strModel;
    std::string m_strProgram;
    std::string m_strVersion;
    std::string m_strSerial;
    int m_nIdNumber = 0;
    int m_nMajor = 0;
    int m_nMinor = 0;
    float m_fRevision = 0.0f; // major + minor / 100
    float m_fVersion = 1.0f;  // firmware version; 1.0 until an identity reply was parsed
    int m_nVariant = 1;       // hardware variant 1 to 100, from the identity block

    // Last replies. Powers are hundredths of a dB(m); 32766 (7FFEh) as P power marks a power
    // outside the measuring range.
    std::uint16_t m_nPStatus = 0; // 1 over range, 2 under range
    std::uint16_t m_nNValue = 0;  // noise floor, tenths of a dB
    std::uint16_t m_nNFlag = 0;
    std::uint16_t m_nPLevel = 0; // also the argument of the last level command
    std::uint16_t m_nPPower = static_cast<std::uint16_t>(kNoReading);
    std::int16_t m_nInput = kNoReading;
    std::int16_t m_nCarrier = kNoReading;
    std::int16_t m_nNoise = kNoReading;
    std::int16_t m_nNPR = kNoReading;
    std::uint16_t m_nRStatus = 0;
    // The last answer to the level command was a reading: an "R" reply with all its fields
    // whose input is the level sent. Only then are the R values above its values; an ACK, a
    // reply with fields missing or one of another level leaves them as they were.
    bool m_bLevelReading = false;
    std::uint16_t m_nKValues[5] = {};
    std::int16_t m_nTValues[6] = {};
    float m_fTemps[4] = {}; // the first four T values / 10
    // The last "T" command was answered by a "T" reply with all six values. A bare ACK (or a
    // short reply) leaves the values above as an earlier reply left them.
    bool m_bTempsRead = false;
    std::uint16_t m_nIValue = 0;
    std::uint16_t m_nDValue = 0;

    // Limits parsed from the labels.
    int m_nRangeCount = 0;
    float m_fRangeLow[4] = {};
    float m_fRangeHigh[4] = {};
    bool m_bRangeValid[4] = {};
    int m_nNotchCount = 0;
    float m_fNotchFreq[4] = {};
    bool m_bNotchValid[4] = {};

private:
    int Send(const std::string& payload);
    int ParseLevelReply();
    int ParseReply();
    int ParseIdentity();
    int ParseGReply();
    int ParseMReply();
    void ParseRanges();
    void ParseNotches();
    void SetConnected(bool connected);

    std::int16_t m_nLevelSent = 0; // argument of the last level command
};
