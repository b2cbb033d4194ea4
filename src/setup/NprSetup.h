#pragma once
// A sweep definition: title, input power units, limits, graph axes, the default frequency range
// and notch, and up to 100 segments of input powers. Stored as a ".swp" text file; version 4 is
// written, versions 1 to 4 are read. Shared by the test application, the editor and vorlane-cli.
//
// All input powers (segment bounds, X axis) are held in dBm whatever m_nUnits says; the
// accessors convert. Steps are in dB and NPR values in dB, never converted.

#include "fileformat/LineArchive.h"
#include "platform/Profile.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

struct SweepSegment {
    float fMin;  // first input power, dBm
    float fMax;  // last input power, dBm
    float fStep; // power step, dB
};

class CNprSetup {
public:
    static constexpr int kMaxSegments = 100;
    static constexpr int kFileVersion = 4;

    // Defaults from section "Graph" of the program's settings (read again by every ReadSetup)
    // and the first range and notch labels of section "Options" of `options`, the program's
    // "Vorlane.ini" in the install directory.
    CNprSetup(const Profile& settings, const Profile& options);

    // ReadSetup when the archive is loading, WriteSetup when it is storing. Returns false only
    // when a file being read does not start with a "Version" line.
    bool Serialize(LineArchive& ar);
    bool ReadSetup(LineArchive& ar);
    void WriteSetup(LineArchive& ar);

    int GetUnits() const { return m_nUnits; }
    void SetUnits(int units) { m_nUnits = units; }
    float GetXMin() const { return ToUnits(m_fXMin); }
    float GetXMax() const { return ToUnits(m_fXMax); }
    void SetXMin(float value) { m_fXMin = FromUnits(value); }
    void SetXMax(float value) { m_fXMax = FromUnits(value); }
    // Segment accessors do not check the index: callers keep it within 0 to m_nSegments - 1.
    float GetMinPower(int i) const { return ToUnits(m_Segments[static_cast<size_t>(i)].fMin); }
    float GetMaxPower(int i) const { return ToUnits(m_Segments[static_cast<size_t>(i)].fMax); }
    void SetMinPower(int i, float value) {
        m_Segments[static_cast<size_t>(i)].fMin = FromUnits(value);
    }
    void SetMaxPower(int i, float value) {
        m_Segments[static_cast<size_t>(i)].fMax = FromUnits(value);
    }
    float GetStepSize(int i) const { return m_Segments[static_cast<size_t>(i)].fStep; }
    void SetStepSize(int i, float step) { m_Segments[static_cast<size_t>(i)].fStep = step; }
    std::string GetFreqRange() const { return m_strFreqRange; }
    std::string GetNotchFreq() const { return m_strNotchFreq; }
    void SetFreqRange(const std::string& text) { m_strFreqRange = text; }
    void SetNotchFreq(const std::string& text) { m_strNotchFreq = text; }

    // Bandwidth in MHz of the frequency range text (its first 255 characters).
    float GetBandwidth() const;
    float ToUnits(float dBm) const;
    float FromUnits(float value) const;
    static int UnitsFromName(std::string_view name);

    // Number of segments that are both in use and inside the table (m_nSegments clamped to
    // 0 to kMaxSegments).
    int SegmentsInTable() const;

    // True when the segment table can be swept: 1 to kMaxSegments segments, and (for a table
    // read from a file) every segment the file announced was read as three finite numbers. A
    // definition that fails this is never swept: its missing or unreadable rows would otherwise
    // run as leftover defaults, up to the top of the graph axis into the device under test.
    bool IsSweepable() const {
        return m_bTableIntact && m_nSegments >= 1 && m_nSegments <= kMaxSegments;
    }
    // False after reading a file whose segment count is negative or above kMaxSegments, or one
    // of whose announced rows is not three finite numbers.
    bool IsTableIntact() const { return m_bTableIntact; }

    float m_fXMin;
    float m_fXMax;
    int m_nUnits;
    // Entries beyond the ones in use start as zero.
    std::array<SweepSegment, kMaxSegments> m_Segments{};
    std::string m_strFreqRange;
    std::string m_strNotchFreq;
    std::string m_strFileName; // name of the file last read or written, without directory
    std::string m_strTitle;
    int m_nSegments;
    int m_nTotalSteps; // steps of all segments, counted when a file is read
    float m_fGraphMin;
    float m_fGraphMax;
    float m_fSpecLimit;
    float m_fRangeLimit;
    bool m_bAuto; // the X axis follows the segments
    int m_nVersion;
    bool m_bTableIntact = true;

    // Called at the end of every ReadSetup that got past the version line and read an intact
    // segment table. The editor shows its
    // "Read file: " note from here; the test application leaves it empty.
    std::function<void(const CNprSetup&)> m_pfnAfterRead;

private:
    void TakeGraphDefaults();

    Profile m_settings; // the "Graph" defaults
};

// A label of section "Options", as read into a 64-byte buffer: at most 63 characters, and "N/A"
// when the key is missing or empty.
std::string ReadOptionsLabel(const Profile& options, const std::string& key);

// Steps of one segment by the file reader's rule: trunc((max - min) / step) + 1, the quotient in
// double precision from the stored floats; a count below 1, or a quotient beyond the int range
// (a step of 0), counts 1.
int SegmentStepCount(const SweepSegment& segment);

// Steps of one segment as the sweep runs them: trunc(q + 0.001) + 1 with q = (max - min) / step,
// the bounds in the definition's units and every intermediate kept as a float; a count below 1
// (also from a step of 0) becomes 1. Can be one higher than SegmentStepCount where the step does
// not divide the segment exactly in floating point.
int SweepStepCount(float minPower, float maxPower, float step);
// The same for segment i of a definition, through its unit accessors.
int SweepStepCount(const CNprSetup& setup, int i);
