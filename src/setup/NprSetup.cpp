/*
 * Holds a sweep definition, converts its powers between dBm and the chosen units, and moves it to
 * and from a text file. Serialize picks the direction: WriteSetup emits the current layout, while
 * ReadSetup takes the version from the first line and uses it to decide which lines to expect
 * next. Both go through the lines strictly in sequence, so a change to one needs the matching
 * change in the other. The step counters at the end share one truncation rule but differ in
 * precision and tolerance.
 */
#include "setup/NprSetup.h"

#include "fileformat/LineReaders.h"
#include "fileformat/PowerUnits.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// trunc(q) + 1, or 1 when that is below 1 or q does not fit an int (as a 32-bit conversion
// of an out-of-range value yields the smallest int, the same outcome).
int CountFromQuotient(double q) {
    // The negated test also catches NaN, which a segment of zero width and zero step gives as 0/0.
    // Within these open bounds the truncated value fits a 32-bit int.
    if (!(q > -2147483649.0 && q < 2147483648.0)) {
        return 1;
    }
    long long count = static_cast<long long>(std::trunc(q)) + 1;
    if (count < 1 || count > INT_MAX) {
        return 1;
    }
    return static_cast<int>(count);
}

} // namespace

std::string ReadOptionsLabel(const Profile& options, const std::string& key) {
    std::string label =
        GetPrivateProfileString("Options", key, "N/A", options.GetProfileFileName(), 64);
    return label.empty() ? std::string("N/A") : label;
}

CNprSetup::CNprSetup(const Profile& settings, const Profile& options) : m_settings(settings) {
    m_nVersion = kFileVersion;
    m_nSegments = 0;
    m_nTotalSteps = 0;
    TakeGraphDefaults();
    std::string unitsName = m_settings.GetProfileString("Graph", "Units", "dBm");
    // Segment 0 spans the X limits, so TakeGraphDefaults has to run first. With its fallback
    // values, -50 to 10 at 1 dB gives 61 steps.
    m_Segments[0] = SweepSegment{m_fXMin, m_fXMax, 1.0f};
    m_nSegments = 1;
    m_nUnits = UnitsFromName(unitsName);
    m_strFreqRange = ReadOptionsLabel(options, "Range1");
    m_strNotchFreq = ReadOptionsLabel(options, "Notch1");
}

void CNprSetup::TakeGraphDefaults() {
    m_fSpecLimit = m_settings.GetProfileFloat("Graph", "SpecLimit", 60.0f);
    m_fRangeLimit = m_settings.GetProfileFloat("Graph", "RangeLimit", 0.0f);
    m_fGraphMin = m_settings.GetProfileFloat("Graph", "Ymin", 5.0f);
    m_fGraphMax = m_settings.GetProfileFloat("Graph", "Ymax", 30.0f);
    m_fXMin = m_settings.GetProfileFloat("Graph", "Xmin", -50.0f);
    m_fXMax = m_settings.GetProfileFloat("Graph", "Xmax", 10.0f);
    m_bAuto = true;
}

int CNprSetup::UnitsFromName(std::string_view name) {
    return PowerUnitsFromName(name);
}

float CNprSetup::GetBandwidth() const {
    return BandwidthOfFreqRange(std::string_view(m_strFreqRange).substr(0, 255));
}

float CNprSetup::ToUnits(float dBm) const {
    // Units numbered 3 and up also depend on the frequency range text, so changing that text
    // changes what the power accessors return; other units pass a bandwidth of 0.
    return ToPowerUnits(m_nUnits, m_nUnits >= 3 ? GetBandwidth() : 0.0f, dBm);
}

float CNprSetup::FromUnits(float value) const {
    return FromPowerUnits(m_nUnits, m_nUnits >= 3 ? GetBandwidth() : 0.0f, value);
}

int CNprSetup::SegmentsInTable() const {
    // ReadSetup caps a large count but stores a negative one as it is, and the field is public, so
    // WriteSetup takes its loop bound from here.
    return std::clamp(m_nSegments, 0, kMaxSegments);
}

bool CNprSetup::Serialize(LineArchive& ar) {
    if (ar.IsStoring()) {
        WriteSetup(ar);
        return true;
    }
    return ReadSetup(ar);
}

void CNprSetup::WriteSetup(LineArchive& ar) {
    const int segments = SegmentsInTable();
    if (m_bAuto) {
        // The X axis follows the segments; with none the file gets 1000.00 and -1000.00.
        m_fXMin = 1000.0f;
        m_fXMax = -1000.0f;
        for (int i = 0; i < segments; ++i) {
            const SweepSegment& s = m_Segments[static_cast<size_t>(i)];
            if (s.fMin < m_fXMin) {
                m_fXMin = s.fMin;
            }
            if (s.fMax > m_fXMax) {
                m_fXMax = s.fMax;
            }
        }
    }
    m_strFileName = ar.GetFileName();

    // Lines are formatted without a length limit: a long title or label is written whole rather
    // than cut off together with its line end.
    ar.WriteString(Format("Version=%d\r\n", kFileVersion));
    // ReadSetup passes no key names to its line readers, so these lines are matched by position,
    // and their order is part of the format.
    ar.WriteString("Title=" + m_strTitle + "\r\n");
    ar.WriteString(Format("SpecLimit=%.1f\r\n", D(m_fSpecLimit)));
    ar.WriteString(Format("RangeLimit=%.1f\r\n", D(m_fRangeLimit)));
    ar.WriteString(Format("GraphMin=%.2f\r\n", D(m_fGraphMin)));
    ar.WriteString(Format("GraphMax=%.2f\r\n", D(m_fGraphMax)));
    ar.WriteString(Format("XMin=%.2f\r\n", D(m_fXMin)));
    ar.WriteString(Format("XMax=%.2f\r\n", D(m_fXMax)));
    ar.WriteString(Format("Auto=%d\r\n", m_bAuto ? 1 : 0));
    ar.WriteString(Format("Units=%s\r\n", PowerUnitName(m_nUnits)));
    ar.WriteString("FreqRange=" + m_strFreqRange + "\r\n");
    ar.WriteString("NotchFreq=" + m_strNotchFreq + "\r\n");
    // A count above the table's 100 entries cannot be backed by rows: the rows written decide.
    ar.WriteString(
        Format("Segments=%d\r\n", m_nSegments > kMaxSegments ? kMaxSegments : m_nSegments));
    ar.WriteString("Min\tMax\tStep\r\n");
    for (int i = 0; i < segments; ++i) {
        const SweepSegment& s = m_Segments[static_cast<size_t>(i)];
        ar.WriteString(Format("%.2f\t%.2f\t%.2f\r\n", D(s.fMin), D(s.fMax), D(s.fStep)));
    }
}

bool CNprSetup::ReadSetup(LineArchive& ar) {
    m_fXMin = 1000.0f;
    m_fXMax = -1000.0f;
    m_fGraphMin = 1000.0f;
    m_fGraphMax = -1000.0f;
    m_nSegments = 0;
    m_nTotalSteps = 0;
    m_bTableIntact = true;
    m_strFileName = ar.GetFileName();

    const std::string first = ar.ReadLine();
    const size_t eq = first.find('=');
    if (eq != std::string::npos) {
        ScanInt(std::string_view(first).substr(eq + 1), m_nVersion);
    }
    if (first.find("Version") == std::string::npos) {
        return false; // m_nSegments 0 marks a file that could not be read
    }
    const int version = m_nVersion;

    m_strTitle = ReadKeyString(ar);
    // Defaults go in before the version checks, so a graph setting that an older layout lacks
    // comes from the program's settings, with m_bAuto true, rather than staying from an earlier
    // read.
    TakeGraphDefaults();
    // Version 1 goes from the title straight to the segment count; 2 adds the spec limit and graph
    // bounds, 3 the units, and 4 the rest. A wrong check here would shift the later lines onto the
    // wrong fields.
    if (version >= 2) {
        m_fSpecLimit = ReadKeyFloat(ar, m_fSpecLimit);
        if (version >= 4) {
            m_fRangeLimit = ReadKeyFloat(ar, m_fRangeLimit);
        }
        m_fGraphMin = ReadKeyFloat(ar, m_fGraphMin);
        m_fGraphMax = ReadKeyFloat(ar, m_fGraphMax);
        if (version >= 4) {
            m_fXMin = ReadKeyFloat(ar, m_fXMin);
            m_fXMax = ReadKeyFloat(ar, m_fXMax);
            m_bAuto = ReadKeyBool(ar, m_bAuto);
        }
    }
    m_nUnits = version < 3 ? 0 : UnitsFromName(ReadKeyString(ar));
    if (version >= 4) {
        m_strFreqRange = ReadKeyString(ar);
        m_strNotchFreq = ReadKeyString(ar);
    }

    int count = ReadKeyInt(ar, 0);
    ar.ReadLine(); // column header
    // The table holds 100 segments: a larger count reads the first 100.
    m_nSegments = std::min(count, kMaxSegments);
    // A count of 120 loads 100 rows, while -1 loads none and stays in m_nSegments; both leave the
    // definition unsweepable.
    if (count < 0 || count > kMaxSegments) {
        m_bTableIntact = false;
    }

    long long totalSteps = 0;
    for (int i = 0; i < m_nSegments; ++i) {
        SweepSegment& s = m_Segments[static_cast<size_t>(i)];
        float values[3] = {s.fMin, s.fMax, s.fStep};
        if (ScanFloats(ar.ReadLine(), values, 3) != 3 || !std::isfinite(values[0]) ||
            !std::isfinite(values[1]) || !std::isfinite(values[2])) {
            // A bad row is still stored and reading goes on, so later rows keep their index; the
            // cleared flag is what makes IsSweepable refuse the definition.
            m_bTableIntact = false;
        }
        s = SweepSegment{values[0], values[1], values[2]};
        if (m_bAuto) {
            if (s.fMin < m_fXMin) {
                m_fXMin = s.fMin;
            }
            if (s.fMax > m_fXMax) {
                m_fXMax = s.fMax;
            }
        }
        totalSteps += SegmentStepCount(s);
    }
    // 100 segments of up to INT_MAX steps each cannot overflow a 64-bit sum; the total is kept
    // at the largest int instead of wrapping.
    m_nTotalSteps = static_cast<int>(std::min<long long>(totalSteps, INT_MAX));

    // The callback comes last, so it sees the finished definition. A damaged table skips it yet
    // still returns true, so callers must ask IsSweepable before sweeping.
    if (m_pfnAfterRead && m_bTableIntact) {
        m_pfnAfterRead(*this);
    }
    return true;
}

int SegmentStepCount(const SweepSegment& segment) {
    return CountFromQuotient((D(segment.fMax) - D(segment.fMin)) / D(segment.fStep));
}

int SweepStepCount(float minPower, float maxPower, float step) {
    const float span = maxPower - minPower;
    const float q = span / step;
    // Float rounding and the tolerance keep a quotient just under a whole number from losing its
    // last step. From 0 to 1 in steps of 0.1, SegmentStepCount gets 9.99999985 and counts 10,
    // while here the float quotient rounds to 10 and the count is 11.
    const auto withTolerance = static_cast<float>(D(q) + 0.001);
    return CountFromQuotient(D(withTolerance));
}

int SweepStepCount(const CNprSetup& setup, int i) {
    return SweepStepCount(setup.GetMinPower(i), setup.GetMaxPower(i), setup.GetStepSize(i));
}
