#pragma once
// The station's input limit: key "MaxInput" of section "Sweep" in Vorlane's settings file, the
// highest input power (dBm) the devices tested on this station may be driven with. Absent or
// empty: no limit.
//
// A level is compared as the level command carries it: hundredths of a dBm, whatever units a
// sweep definition shows its powers in. A limit whose text is not a finite number of dBm is no
// limit to guess at: it allows no level at all, so a typo never lets a plan through.

#include "platform/Profile.h"

#include <string>
#include <string_view>

struct InputLimit {
    bool m_bSet = false;     // the key holds a text
    bool m_bReadable = true; // that text is a finite number of dBm
    std::string m_strText;   // the text as written
    int m_nLevel = 0;        // the limit in hundredths of a dBm (when set and readable)

    // A level command of `level` hundredths of a dBm may go out.
    bool Allows(int level) const { return !m_bSet || (m_bReadable && level <= m_nLevel); }
    // "0.00 dBm"; for an unreadable text "MaxInput=<text> (not a level in dBm)".
    std::string Describe() const;
};

// "MaxInput" of section "Sweep". The number may be followed by "dBm" (in any case) and blanks.
// A limit in the station's site-wide defaults is a ceiling the user's own file can only lower.
InputLimit ReadInputLimit(const Profile& settings);
InputLimit InputLimitFromText(std::string_view text);

// A level in hundredths of a dBm as text: "-10.25 dBm".
std::string LevelText(int level);
