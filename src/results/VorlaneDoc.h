#pragma once
// The results of one power sweep test: header texts, measurement points (with optional
// temperature records), graph settings, limits, and the analysis that finds the passing dynamic
// range and decides PASS or FAIL.
//
// All powers are held in dBm and all NPR values in dB; the units index only converts values for
// display and entry (ToUnits, FromUnits).

#include "fileformat/LineArchive.h"
#include "platform/Profile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

// A field that every reader sees by its given name and only its owner changes, so the owner can
// keep the facts that tie it to its other fields. It reads as a const T (and, for a container,
// by index and size).
template <typename T, typename Owner> class OwnedField {
public:
    OwnedField() = default;
    operator const T&() const noexcept { return m_value; }
    const T& get() const noexcept { return m_value; }
    const T* operator->() const noexcept { return &m_value; }
    decltype(auto) operator[](std::size_t i) const { return m_value[i]; }
    auto size() const { return m_value.size(); }
    bool empty() const { return m_value.empty(); }

private:
    friend Owner;
    OwnedField& operator=(T value) {
        m_value = std::move(value);
        return *this;
    }
    T& Mutable() { return m_value; }

    T m_value{};
};

// The journal of the sweep a document's points come from, until they are saved: each point and
// temperature record goes to the disk as it is measured (results/SweepJournal.h writes it).
// The document holds it by this interface, so that it needs nothing of the journal's file,
// whose recovery reads documents.
class PointJournal {
public:
    virtual ~PointJournal() = default;
    // Each written and flushed before it returns. False when the disk refused it.
    virtual bool AddPoint(const MeasurementPoint& point) = 0;
    virtual bool SetTemperatures(const TemperatureRecord& temps) = 0; // of the last point
    virtual bool SetFloor(float floor) = 0; // the noise floor the instrument reported
    // The results are saved (or thrown away): the journal goes.
    virtual void Remove() = 0;
};

class CVorlaneDoc;

// A view's registration with its document, owned by the view: while the handle lives the view
// is told of every change, and once it is gone (or reset) never again. The handle may outlive
// the document.
class ViewSubscription {
public:
    ViewSubscription() = default;
    ~ViewSubscription() { Reset(); }
    ViewSubscription(ViewSubscription&& other) noexcept;
    ViewSubscription& operator=(ViewSubscription&& other) noexcept;
    ViewSubscription(const ViewSubscription&) = delete;
    ViewSubscription& operator=(const ViewSubscription&) = delete;

    // Ends the registration now.
    void Reset();
    bool IsActive() const { return !m_views.expired(); }

private:
    friend class CVorlaneDoc;
    struct Registry;
    ViewSubscription(std::weak_ptr<Registry> views, int id)
        : m_views(std::move(views)), m_nId(id) {}

    std::weak_ptr<Registry> m_views;
    int m_nId = 0;
};

// The report's layout, in the order of Graph Setup's buttons: the NPR graph over input powers,
// the table of every point, the NPR graph over carrier powers.
enum class ViewMode { Graph, Table, CarrierPower };

// What a sweep's START gives its document: the texts of the dialog's header fields and of the
// chosen range and notch, and the graph and limits of the sweep definition. The X limits are in
// the definition's units (`nUnits`), with the bandwidth of `strFreqRange` for per-hertz units.
struct SweepStartValues {
    std::string strFreqRange;
    std::string strNotchFreq;
    int nUnits = 0;
    float fGraphXMin = 0.0f;
    float fGraphXMax = 0.0f;
    float fGraphYMin = 0.0f;
    float fGraphYMax = 0.0f;
    float fSpecLimit = 0.0f;
    float fRangeLimit = 0.0f;
    std::string strTestName;
    std::string strTechnician;
    std::string strModel;
    std::string strSerial;
    std::string strNotes;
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
    // The points change only through these operations, which keep the count, the capacity and
    // the storage in step (m_nCount <= m_nCapacity == the size of each storage block).
    //
    // Appends one point, growing the storage by kGrowBy entries when it is full. Returns false,
    // with the document unchanged, when the storage cannot grow (the sweep then ends).
    bool AddMeasurement(float input, float carrier, float noise, float npr);
    // Stores the temperature record of the last point, creating the temperature storage on first
    // use. Returns false (nothing stored) when there is no point or the storage cannot be made.
    bool SetTemperatures(std::int16_t nsTmp, std::int16_t fsTmp, std::int16_t rxTmp,
                         std::int16_t dnTmp, std::int16_t txComp, std::int16_t rxComp);
    // Forgets the points; the storage and its capacity stay.
    void ClearPoints();
    // The results file reader's operation: replaces the points with `count` points (none when
    // negative), each taken from `next` in order, and forgets the temperature records (no file
    // holds them, and an earlier sweep's would not belong to these points). The storage grows
    // to exactly `count` entries when it holds fewer. False, with no points and nothing taken
    // from `next`, when the storage cannot be had.
    bool PutFilePoints(int count, const std::function<MeasurementPoint()>& next);
    bool HasTemperatures() const { return !m_pTemps.empty(); }
    // A new sweep's beginning: the points go (ClearPoints) and the sweep's texts, units, axes
    // and limits come in, in that order, so the X limits are converted with the new units and
    // frequency range. The views are not told: the caller does that once it is done.
    void BeginSweep(const SweepStartValues& values);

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
    // Whether the analysis found a lower or an upper end of the passing range: -32000 and 32000
    // stand for "no end", and the thresholds -30000 and 30000 tell them from real powers. The
    // analysis, the report page and vorlane-cli all decide by these two.
    bool HasMinPassing() const { return m_fMinPassing > -30000.0f; }
    bool HasMaxPassing() const { return m_fMaxPassing < 30000.0f; }

    // --- Texts -----------------------------------------------------------------------------
    std::string GetFreqRange() const { return m_strFreqRange; }
    std::string GetNotchFreq() const { return m_strNotchFreq; }
    void SetFreqRange(const std::string& text) { m_strFreqRange = text; }
    void SetNotchFreq(const std::string& text) { m_strNotchFreq = text; }
    // m_strFileName without anything up to its last "/".
    std::string GetDisplayName() const;

    // --- Analysis --------------------------------------------------------------------------
    void Analyse();

    // --- Files -----------------------------------------------------------------------------
    // Sets m_strFileName and m_strFilePath from the archive's file, then writes (version 6) or
    // reads the results data file. Reading returns false when the first word of the file lacks
    // "Version" (the document then holds no points). The data directory is the command's
    // business (results/DocumentCommands.h). These two are defined beside the results file's
    // reader and writer (ResultsFile.cpp), which use the document only through its interface.
    bool Serialize(LineArchive& ar);
    // Reads the file at path: 1 when it cannot be opened (nothing changed), otherwise 0.
    int LoadFromFile(const std::string& path);

    // The program's settings the document was made with.
    const Profile& GetSettings() const { return m_settings; }

    // --- Framework hooks -------------------------------------------------------------------
    // Views register to be told when the document changed (points added, analysis done).
    using ViewUpdate = std::function<void()>;
    // The registration a view holds for as long as it lives.
    [[nodiscard]] ViewSubscription Subscribe(ViewUpdate update);
    // The same by number, for a caller that ends it itself with RemoveView.
    int AddView(ViewUpdate update);
    void RemoveView(int id);
    // Tells every registered view, in the order they registered. A view that unregisters (or
    // goes away) while others are told is not called after that.
    void UpdateAllViews();
    bool IsModified() const { return m_bModified; }
    // Tells the watchers below when the flag changes.
    void SetModifiedFlag(bool modified = true);
    // A window's registration to be told when the modified flag changes (its title's mark and
    // the menus follow it), as Subscribe is for changes of the contents.
    [[nodiscard]] ViewSubscription WatchModified(ViewUpdate changed);

    // --- Fields ----------------------------------------------------------------------------
    // Point storage: m_nCapacity entries (m_pPoints.size()), the first m_nCount in use. Read
    // only: the point list operations above change them.
    OwnedField<std::vector<MeasurementPoint>, CVorlaneDoc> m_pPoints;
    // Parallel to m_pPoints with the same capacity once the first temperature record is set;
    // empty before that. Records of points that got none are zero.
    OwnedField<std::vector<TemperatureRecord>, CVorlaneDoc> m_pTemps;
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
    ViewMode m_viewMode = ViewMode::Graph;
    int m_nUnits = 0;
    OwnedField<int, CVorlaneDoc> m_nCount;
    OwnedField<int, CVorlaneDoc> m_nCapacity;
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
    // The analysis' own decision; the test's verdict, which also knows a sweep that ended
    // early, is JudgeTest's (results/Verdict.h).
    bool m_bPass = false; // no verdict before an analysis
    // The instrument that measured the points, as it identified itself at connection; empty
    // when unknown. Known during the session; the results file does not keep them.
    std::string m_strInstrumentModel;
    std::string m_strInstrumentSerial;
    std::string m_strInstrumentFirmware;
    // Steps of the sweep that measured the points, 0 when unknown. A sweep that ended before
    // its last step leaves fewer points than this.
    int m_nPlannedSteps = 0;
    // Analyse has run on the points as they are: a verdict exists only then (while a sweep
    // measures, its points are not analysed yet).
    bool m_bAnalysed = false;
    // The points are not a whole sweep: it ended early (a link failure, Cancel, a signal) or
    // they were recovered from the journal of an interrupted one. Such results read INCOMPLETE,
    // never PASS: the analysis leaves m_bPass false. Written into the file as the start of the
    // notes (kIncompleteMark), and read back from there.
    bool m_bIncomplete = false;
    static constexpr const char* kIncompleteMark = "INCOMPLETE - ";
    // The sweep ended before its last step: fewer points than it planned, or marked so.
    bool IsIncomplete() const {
        return m_bIncomplete || (m_nPlannedSteps > 0 && m_nCount < m_nPlannedSteps);
    }
    // The journal of the sweep these points come from, until they are saved.
    std::shared_ptr<PointJournal> m_pJournal;
    // The points are saved (or thrown away on purpose): their journal goes.
    void DiscardJournal();

private:
    // Grows the storage (and the temperature storage, when there is one) to exactly `count`
    // entries when it holds fewer, zero-filling the new ones; never shrinks it. False, with
    // nothing changed, when the storage cannot be had.
    bool Reserve(int count);
    float Interpolate(int a, int b) const;
    // Calls every registration of `registry` (UpdateAllViews, the modified flag's watchers).
    static void TellAll(std::shared_ptr<ViewSubscription::Registry> registry);

    Profile m_settings;

    // The registered views, shared with the subscriptions so that a subscription outliving
    // the document finds it gone. A copy of the document starts without views.
    class Views {
    public:
        Views();
        Views(const Views&) : Views() {}
        Views& operator=(const Views&) { return *this; }
        ViewSubscription::Registry& operator*() const { return *m_pRegistry; }
        const std::shared_ptr<ViewSubscription::Registry>& Shared() const { return m_pRegistry; }

    private:
        std::shared_ptr<ViewSubscription::Registry> m_pRegistry;
    };
    Views m_views;
    Views m_modifiedWatchers;
    bool m_bModified = false;
};
