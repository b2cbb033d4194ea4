#pragma once
// Everything the simulated KVAX 7300 can be told to be or to do.

#include "sim/DutModel.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

// A fault applied to one answer of the instrument.
enum class SimFault {
    None,
    Nak,          // refuse the command with NAK (it is not carried out)
    BadChecksum,  // send the reply frame with a wrong checksum
    Drop,         // send nothing
    Stray,        // send a few stray bytes before the answer
    Split,        // send the answer in pieces with pauses between them
    AckThenReply, // answer ACK and then the reply frame as well
    Late,         // send the answer m_nLateMs late
    OtherLetter,  // send a reply of another command (letter m_cOtherLetter) instead of the answer
    ShortReading, // a level reply without its fields: "R" alone, then "R" with the input only
    OtherInput,   // a level reply with the reading of another level (1 dB above the one sent)
};

struct InstrumentConfig {
    // Identity reply: "X", model (9), version (5), serial (7), program (4), id number (2 hex),
    // major (2 hex), ".", minor (2 hex). A shorter serial or program is padded with FFh.
    std::string m_strModel = "KVAX 7300";
    std::string m_strVersion = "V3.00"; // V2.10 and V3.00 use "G" labels, V4.00 "M"
    std::string m_strSerial = "0012345";
    std::string m_strProgram = "NPR1";
    int m_nIdNumber = 1;
    int m_nMajor = 3;
    int m_nMinor = 0;
    int m_nVariant = 1; // 16th byte of the identity block

    std::string m_strRangeLabels[4] = {"5:42 MHz", "5:65 MHz", "50:550 MHz", "50:860 MHz"};
    std::string m_strNotchLabels[4] = {"20 MHz", "40 MHz", "310 MHz", "520 MHz"};
    // Label fields padded with NULs instead of blanks ("M") and FFh (label memory), as
    // firmware 4.00 does.
    bool m_bNulLabels = false;

    int m_nBusyCount = 0;           // the first N identifications are answered "V"
    unsigned m_nMeasureDelayMs = 0; // time the level measurement takes

    DutModel m_dut;

    bool m_bHReplyN = false;          // answer H with an "N" reply instead of ACK
    int m_nNFloor = 50;               // its noise floor, tenths of a dB
    float m_fOverLimit = 20.0f;       // dBm: R above it gives "P" status 1, power 32766
    float m_fUnderLimit = -70.0f;     // dBm: R below it gives "P" status 2, power 32766
    bool m_bRAckOnly = false;         // answer R with ACK only (a fault of the instrument)
    std::set<int> m_outOfRangeSteps;  // R commands (counted from 1) with a carrier of 32001
    std::set<int> m_outOfRangeLevels; // levels (hundredths of a dBm) with a carrier of 32001
    // A scripted device: levels (hundredths of a dBm) whose NPR (hundredths of a dB) is this
    // instead of the device model's; the noise follows from the carrier.
    std::map<int, int> m_nprByLevel;
    bool m_bTReplyAck = false;                        // answer T with ACK instead of a "T" reply
    int m_nTemps[6] = {253, 261, 312, 298, 245, 410}; // tenths of a degree

    // Fault injection, reproducible from the seed: each answer draws its fault with these
    // probabilities (0 to 1), in the order NAK, drop, bad checksum, stray bytes, split, then
    // (drawn only when their rate is not 0) late, another letter, short and other reading.
    std::uint32_t m_nSeed = 1;
    double m_fNakRate = 0.0;
    double m_fDropRate = 0.0;
    double m_fBadChecksumRate = 0.0;
    double m_fStrayRate = 0.0;
    double m_fSplitRate = 0.0;
    unsigned m_nSplitPauseMs = 20;
    unsigned m_nLateMs = 6000;
    double m_fLateRate = 0.0;
    std::string m_strLateLetters; // commands of these first letters are always answered late
    double m_fOtherLetterRate = 0.0;
    char m_cOtherLetter = 'N'; // N, T, V, X, G, M or R; never one that answers the command
    double m_fShortReadingRate = 0.0;
    double m_fOtherInputRate = 0.0;
    int m_nSilentAfter = -1; // after this many commands the instrument answers nothing
};
