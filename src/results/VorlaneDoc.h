#pragma once
// The results of one power sweep test: header texts, measurement points (with optional
// temperature records), graph settings, limits, and the analysis that finds the passing dynamic
// range and decides PASS or FAIL.
//
// All powers are held in dBm and all NPR values in dB; the units index only converts values for
// display and entry (ToUnits, FromUnits).

#include "fileformat/LineArchive.h"
#include "platform/Profile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MeasurementPoint {
    float input;   // input power applied to the device under test, dBm
    float carrier; // measured carrier power, dBm
    float noise;   // measured noise power in the notch, dBm
    float npr;     // noise power ratio, dB
};

// As the instrument reports them: temperatures in tenths of a degree, compensation values in
// hundredths.
struct TemperatureRecord {
    std::int16_t NsTmp;
    std::int16_t FsTmp;
    std::int16_t RxTmp;
    std::int16_t DnTmp;
    std::int16_t TxComp;
    std::int16_t RxComp;
};

class CVorlaneDoc {
public:
    // Points are stored in one block grown by this many entries at a time.
    static constexpr int kGrowBy = 64;
    // The results data file version that WriteResults produces.
    static constexpr int kFileVersion = 6;

    // The slope limit comes from section "NPR Range" of the program's settings, which a
    // results file read later also takes its missing values from.
    explicit CVorlaneDoc(const Profile& settings);

    // --- Point list ------------------------------------------------------------------------
    // Appends one point, growing the storage by kGrowBy entries when it is full. Returns false,
    // with the document unchanged, when the storage cannot grow (the sweep then ends).
    bool AddMeasurement(float input, float carrier, float noise, float npr);
    // Stores the temperature record of the last point, creating the temperature storage on first
    // use. Returns false (nothing stored) when there is no point or the storage cannot be made.
    bool SetTemperatures(std::int16_t nsTmp, std::int16_t fsTmp, std::int16_t rxTmp,
                         std::int16_t dnTmp, std::int16_t txComp, std::int16_t rxComp);
    // Forgets the points; the storage and its capacity stay.
    void ClearPoints();
    bool HasTemperatures() const { return !m_pTemps.empty(); }
    // Grows the storage (and the temperature storage, when there is one) to exactly `count`
    // entries when it holds fewer, zero-filling the new ones; never shrinks it. False, with
    // nothing changed, when the storage cannot be had.
    bool Reserve(int count);

    float GetNpr(int i) const { return m_pPoints[static_cast<size_t>(i)].npr; }
    float GetInput(int i) const { return ToUnits(m_pPoints[static_cast<size_t>(i)].input); }
    float GetCarrier(int i) const { return ToUnits(m_pPoints[static_cast<size_t>(i)].carrier); }
    float GetNoise(int i) const { return ToUnits(m_pPoints[static_cast<size_t>(i)].noise); }

    // --- Units and axes --------------------------------------------------------------------
    float GetBandwidth() const;
    float ToUnits(float dBm) const;
    float FromUnits(float value) const;
    const char* GetUnitsName() const;
    float GetGraphXMin() const { return ToUnits(m_fGraphXMin); }
    float GetGraphXMax() const { return ToUnits(m_fGraphXMax); }
    void SetGraphXMin(float value) { m_fGraphXMin = FromUnits(value); }
    void SetGraphXMax(float value) { m_fGraphXMax = FromUnits(value); }
    float GetGraphYMin() const { return m_fGraphYMin; }
    float GetGraphYMax() const { return m_fGraphYMax; }
    void SetGraphYMin(float dB) { m_fGraphYMin = dB; }
    void SetGraphYMax(float dB) { m_fGraphYMax = dB; }
    // The passing range's ends in the document's units (the sentinels +-32000 converted too).
    float GetMinPassing() const { return ToUnits(m_fMinPassing); }
    float GetMaxPassing() const { return ToUnits(m_fMaxPassing); }

    // --- Texts -----------------------------------------------------------------------------
    std::string GetFreqRange() const { return m_strFreqRange; }
    std::string GetNotchFreq() const { return m_strNotchFreq; }
    void SetFreqRange(const std::string& text) { m_strFreqRange = text; }
    void SetNotchFreq(const std::string& text) { m_strNotchFreq = text; }
    // m_strFileName without anything up to its last "\\" or "/".
    std::string GetDisplayName() const;

    // --- Analysis --------------------------------------------------------------------------
    void Analyse();

    // --- Files -----------------------------------------------------------------------------
    // Sets m_strFileName and m_strFilePath from the archive's file, then writes (version 6) or
    // reads the results data file. Reading returns false when the first word of the file lacks
    // "Version" (the document then holds no points). The data directory is the command's
    // business (core/DocumentCommands.h).
    bool Serialize(LineArchive& ar);
    // Reads the file at path: 1 when it cannot be opened (nothing changed), otherwise 0.
    int LoadFromFile(const std::string& path);

    // The program's settings the document was made with.
    const Profile& GetSettings() const { return m_settings; }

    // --- Framework hooks -------------------------------------------------------------------
    // Views register to be told when the document changed (points added, analysis done).
    using ViewUpdate = std::function<void()>;
    int AddView(ViewUpdate update);
    void RemoveView(int id);
    void UpdateAllViews();
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // --- Fields ----------------------------------------------------------------------------
    // Point storage: m_nCapacity entries (m_pPoints.size()), the first m_nCount in use.
    std::vector<MeasurementPoint> m_pPoints;
    // Parallel to m_pPoints with the same capacity once the first temperature record is set;
    // empty before that. Records of points that got none are zero.
    std::vector<TemperatureRecord> m_pTemps;
    // Axis limits. Construction gives them the values a file without axes reads as, so a
    // document that was neither swept nor read still has a sensible graph.
    float m_fGraphXMin = -50.0f;
    float m_fGraphXMax = 20.0f;
    float m_fGraphYMin = 0.0f;
    float m_fGraphYMax = 110.0f;
    float m_fMinSpecInput = -3000.0f;
    float m_fMaxSpecInput = -3000.0f;
    float m_fMinPassing = -32000.0f;
    float m_fMaxPassing = 32000.0f;
    float m_fSlopeLimit = 0.9f;
    bool m_bGraphChanged = false;
    int m_nViewMode = 0; // 0 Graph, 1 Table, 2 Carrier Pwr
    int m_nUnits = 0;
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nVersion = kFileVersion; // a new document is of the version it will be written as
    std::string m_strDateSaved;
    std::string m_strTestName;
    std::string m_strModel;
    std::string m_strSerial;
    std::string m_strTechnician;
    std::string m_strNotes;
    std::string m_strFilePath;
    std::string m_strFileName;
    std::string m_strFreqRange;
    std::string m_strNotchFreq;
    float m_fFloor = 0.0f;
    int m_nMinimum = -1;
    int m_nMaximum = -1;
    int m_nPeak = -1;
    float m_fSpecLimit = 0.0f;
    float m_fRangeLimit = 0.0f;
    float m_fDynamicRange = -1.0f;
    bool m_bPass = false; // no verdict before an analysis

private:
    float Interpolate(int a, int b) const;

    Profile m_settings;

    struct View {
        int id;
        ViewUpdate update;
    };
    std::vector<View> m_views;
    int m_nNextViewId = 1;
    bool m_bModified = false;
};
