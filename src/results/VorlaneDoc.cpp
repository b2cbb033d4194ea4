#include "results/VorlaneDoc.h"

#include "fileformat/PowerUnits.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// The sentinels for "no end of the passing range" (HasMinPassing, HasMaxPassing).
constexpr float kNoLowerEnd = -32000.0f;
constexpr float kNoUpperEnd = 32000.0f;

// Resizes a vector without letting an allocation failure escape: false leaves it as it was.
template <typename T> bool TryResize(std::vector<T>& v, size_t size) {
    try {
        v.resize(size, T{});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

} // namespace

CVorlaneDoc::CVorlaneDoc(const Profile& settings) : m_settings(settings) {
    // "NPR Range"/"Limit" is in hundredths: 90 means 0.90 dB of NPR per dB of input.
    m_fSlopeLimit = static_cast<float>(m_settings.GetProfileInt("NPR Range", "Limit", 90)) / 100.0f;
}

bool CVorlaneDoc::Reserve(int count) {
    if (count <= m_nCapacity) {
        return true;
    }
    const auto newSize = static_cast<size_t>(count);
    std::vector<MeasurementPoint> points;
    std::vector<TemperatureRecord> temps;
    // Build the new blocks first, so a failure leaves both arrays as they were.
    if (!TryResize(points, newSize) || (HasTemperatures() && !TryResize(temps, newSize))) {
        return false;
    }
    std::copy(m_pPoints->begin(), m_pPoints->end(), points.begin());
    m_pPoints.Mutable().swap(points);
    if (HasTemperatures()) {
        std::copy(m_pTemps->begin(), m_pTemps->end(), temps.begin());
        m_pTemps.Mutable().swap(temps);
    }
    m_nCapacity = count;
    return true;
}

bool CVorlaneDoc::AddMeasurement(float input, float carrier, float noise, float npr) {
    if (m_nCount + 1 > m_nCapacity) {
        if (m_nCapacity > INT32_MAX - kGrowBy || !Reserve(m_nCapacity + kGrowBy)) {
            return false;
        }
    }
    const auto i = static_cast<size_t>(m_nCount);
    m_pPoints.Mutable()[i] = MeasurementPoint{input, carrier, noise, npr};
    if (HasTemperatures()) {
        // A point of a sweep without temperature readings gets a zero record, not whatever an
        // earlier sweep in this document left in that entry.
        m_pTemps.Mutable()[i] = TemperatureRecord{};
    }
    m_nCount = m_nCount + 1;
    return true;
}

bool CVorlaneDoc::SetTemperatures(std::int16_t nsTmp, std::int16_t fsTmp, std::int16_t rxTmp,
                                  std::int16_t dnTmp, std::int16_t txComp, std::int16_t rxComp) {
    if (m_nCount <= 0 || m_nCount > m_nCapacity) {
        return false;
    }
    if (!HasTemperatures() && !TryResize(m_pTemps.Mutable(), static_cast<size_t>(m_nCapacity))) {
        return false;
    }
    m_pTemps.Mutable()[static_cast<size_t>(m_nCount - 1)] =
        TemperatureRecord{nsTmp, fsTmp, rxTmp, dnTmp, txComp, rxComp};
    return true;
}

void CVorlaneDoc::ClearPoints() {
    m_nCount = 0;
}

bool CVorlaneDoc::PutFilePoints(int count, const std::function<MeasurementPoint()>& next) {
    m_pTemps.Mutable().clear();
    m_nCount = 0;
    count = std::max(count, 0);
    if (!Reserve(count)) {
        return false; // an empty document rather than a broken one
    }
    for (int i = 0; i < count; ++i) {
        m_pPoints.Mutable()[static_cast<size_t>(i)] = next();
    }
    m_nCount = count;
    return true;
}

void CVorlaneDoc::DiscardJournal() {
    if (m_pJournal) {
        m_pJournal->Remove();
        m_pJournal.reset();
    }
}

void CVorlaneDoc::BeginSweep(const SweepStartValues& values) {
    ClearPoints();
    m_bAnalysed = false;
    m_bIncomplete = false;
    m_bEndedAtVerdict = false;
    m_fSweepSeconds = 0.0f;
    SetFreqRange(values.strFreqRange);
    SetNotchFreq(values.strNotchFreq);
    m_nUnits = values.nUnits;
    SetGraphXMin(values.fGraphXMin);
    SetGraphXMax(values.fGraphXMax);
    SetGraphYMin(values.fGraphYMin);
    SetGraphYMax(values.fGraphYMax);
    m_fSpecLimit = values.fSpecLimit;
    m_fRangeLimit = values.fRangeLimit;
    m_strTestName = values.strTestName;
    m_strTechnician = values.strTechnician;
    m_strModel = values.strModel;
    m_strSerial = values.strSerial;
    m_strNotes = values.strNotes;
}

float CVorlaneDoc::GetBandwidth() const {
    return BandwidthOfFreqRange(m_strFreqRange);
}

float CVorlaneDoc::ToUnits(float dBm) const {
    if (m_nUnits < 3) {
        return ToPowerUnits(m_nUnits, 0.0f, dBm); // the bandwidth only matters per hertz
    }
    return ToPowerUnits(m_nUnits, GetBandwidth(), dBm);
}

float CVorlaneDoc::FromUnits(float value) const {
    if (m_nUnits < 3) {
        return FromPowerUnits(m_nUnits, 0.0f, value);
    }
    return FromPowerUnits(m_nUnits, GetBandwidth(), value);
}

const char* CVorlaneDoc::GetUnitsName() const {
    return PowerUnitName(m_nUnits);
}

std::string CVorlaneDoc::GetDisplayName() const {
    return PathFileName(m_strFileName);
}

// The input power at which the straight line through points a and b reaches the acceptable
// NPR (SpecLimit).
// The NPR and input differences are rounded to float, the rest is computed in double and the
// result rounded to float.
float CVorlaneDoc::Interpolate(int a, int b) const {
    const MeasurementPoint& pa = m_pPoints[static_cast<size_t>(a)];
    const MeasurementPoint& pb = m_pPoints[static_cast<size_t>(b)];
    const float d = pb.npr - pa.npr;
    if (d == 0.0f) {
        return pa.input;
    }
    const float dx = pb.input - pa.input;
    const double result = static_cast<double>(pa.input) +
                          static_cast<double>(dx) *
                              (static_cast<double>(m_fSpecLimit) - static_cast<double>(pa.npr)) /
                              static_cast<double>(d);
    return static_cast<float>(result);
}

void CVorlaneDoc::Analyse() {
    m_bAnalysed = true;
    const float specLimit = m_fSpecLimit;
    const float slopeLimit = m_fSlopeLimit;
    m_fMinSpecInput = 32000.0f;
    m_fMaxSpecInput = -32000.0f;
    m_nMinimum = m_nMaximum = m_nPeak = -1;
    float highest = 0.0f;
    int lo = -1;
    int hi = -1;
    const int n = std::min(m_nCount, m_nCapacity);
    if (n <= 0) {
        return; // the verdict fields keep their values
    }

    // Point 0 is only ever the neighbour of point 1. The scan ends at the first failing point
    // after a passing one: only the first run of passing points counts, for every result.
    for (int i = 1; i < n; ++i) {
        const MeasurementPoint& p = m_pPoints[static_cast<size_t>(i)];
        const MeasurementPoint& prev = m_pPoints[static_cast<size_t>(i - 1)];
        const float dNpr = p.npr - prev.npr;
        const float dInput = p.input - prev.input;
        const float slope = dNpr / dInput; // equal inputs give inf or nan, by IEEE rules
        if (m_nMinimum < 0 && slope >= slopeLimit) {
            m_nMinimum = i;
        }
        if (slope >= slopeLimit) {
            m_nMaximum = i;
        }
        if (p.npr > highest) {
            m_nPeak = i;
            highest = p.npr;
        }
        if (p.npr >= specLimit) {
            if (p.input < m_fMinSpecInput) {
                m_fMinSpecInput = p.input;
                lo = i;
            }
            if (p.input > m_fMaxSpecInput) {
                m_fMaxSpecInput = p.input;
                hi = i;
            }
        } else if (hi >= 0) {
            break;
        }
    }

    if (lo > 0 && lo < n - 1) {
        m_fMinPassing = m_pPoints[static_cast<size_t>(lo - 1)].npr < specLimit
                            ? Interpolate(lo - 1, lo)
                            : Interpolate(lo, lo + 1);
    } else {
        m_fMinPassing = kNoLowerEnd;
    }

    if (hi > 0 && hi < n - 1) {
        m_fMaxPassing = m_pPoints[static_cast<size_t>(hi + 1)].npr < specLimit
                            ? Interpolate(hi, hi + 1)
                            : Interpolate(hi - 1, hi);
    } else if (hi < n - 1) {
        m_fMaxPassing = kNoUpperEnd; // no passing point at all
    } else {
        m_fMaxPassing = m_pPoints[static_cast<size_t>(n - 1)].input; // the last point passes
    }

    m_bPass = false;
    m_fDynamicRange = 0.0f;
    if (HasMinPassing() && HasMaxPassing()) {
        m_fDynamicRange = m_fMaxPassing - m_fMinPassing;
        m_bPass = m_fDynamicRange >= m_fRangeLimit;
    }
    if (m_bIncomplete) {
        m_bPass = false; // part of a sweep never passes
    }
}

struct ViewSubscription::Registry {
    struct View {
        int id;
        CVorlaneDoc::ViewUpdate update;
    };
    std::vector<View> views;
    int nextId = 1;

    void Remove(int id) {
        views.erase(
            std::remove_if(views.begin(), views.end(), [id](const View& v) { return v.id == id; }),
            views.end());
    }
};

CVorlaneDoc::Views::Views() : m_pRegistry(std::make_shared<ViewSubscription::Registry>()) {}

ViewSubscription::ViewSubscription(ViewSubscription&& other) noexcept
    : m_views(std::move(other.m_views)), m_nId(other.m_nId) {
    other.m_views.reset();
}

ViewSubscription& ViewSubscription::operator=(ViewSubscription&& other) noexcept {
    if (this != &other) {
        Reset();
        m_views = std::move(other.m_views);
        m_nId = other.m_nId;
        other.m_views.reset();
    }
    return *this;
}

void ViewSubscription::Reset() {
    if (auto views = m_views.lock()) {
        views->Remove(m_nId);
    }
    m_views.reset();
}

ViewSubscription CVorlaneDoc::Subscribe(ViewUpdate update) {
    const int id = AddView(std::move(update));
    return ViewSubscription(m_views.Shared(), id);
}

int CVorlaneDoc::AddView(ViewUpdate update) {
    ViewSubscription::Registry& registry = *m_views;
    const int id = registry.nextId++;
    registry.views.push_back({id, std::move(update)});
    return id;
}

void CVorlaneDoc::RemoveView(int id) {
    (*m_views).Remove(id);
}

void CVorlaneDoc::UpdateAllViews() {
    TellAll(m_views.Shared());
}

void CVorlaneDoc::SetModifiedFlag(bool modified) {
    if (modified == m_bModified) {
        return;
    }
    m_bModified = modified;
    TellAll(m_modifiedWatchers.Shared());
}

ViewSubscription CVorlaneDoc::WatchModified(ViewUpdate changed) {
    ViewSubscription::Registry& registry = *m_modifiedWatchers;
    const int id = registry.nextId++;
    registry.views.push_back({id, std::move(changed)});
    return ViewSubscription(m_modifiedWatchers.Shared(), id);
}

void CVorlaneDoc::TellAll(std::shared_ptr<ViewSubscription::Registry> registry) {
    // A view may unregister itself or another view while being told: each one is looked up
    // afresh, and its function is copied before the call so that it outlives its removal.
    std::vector<int> ids;
    for (const auto& v : registry->views) {
        ids.push_back(v.id);
    }
    for (int id : ids) {
        auto it = std::find_if(registry->views.begin(), registry->views.end(),
                               [id](const auto& v) { return v.id == id; });
        if (it != registry->views.end() && it->update) {
            const ViewUpdate update = it->update;
            update();
        }
    }
}

namespace {

constexpr const char* kEndedAtVerdict = "Ended at the verdict: ";
constexpr const char* kNoteSeparator = " - ";

} // namespace

std::string CVorlaneDoc::EndedAtVerdictNote() const {
    return Format("%s%d of %d planned steps", kEndedAtVerdict, m_nCount.get(), m_nPlannedSteps);
}

void CVorlaneDoc::AddEndedAtVerdictNote() {
    const std::string note = EndedAtVerdictNote();
    if (m_strNotes.size() >= note.size() &&
        m_strNotes.compare(m_strNotes.size() - note.size(), note.size(), note) == 0) {
        return;
    }
    m_strNotes = m_strNotes.empty() ? note : m_strNotes + kNoteSeparator + note;
}

void CVorlaneDoc::TakeEndedAtVerdictNote() {
    m_bEndedAtVerdict = false;
    const std::size_t at = m_strNotes.rfind(kEndedAtVerdict);
    if (at == std::string::npos) {
        return;
    }
    const std::string tail = m_strNotes.substr(at + std::strlen(kEndedAtVerdict));
    int measured = 0;
    int planned = 0;
    int length = 0;
    if (std::sscanf(tail.c_str(), "%d of %d planned steps%n", &measured, &planned, &length) == 2 &&
        length == static_cast<int>(tail.size()) && measured > 0 && planned >= measured) {
        m_bEndedAtVerdict = true;
        m_nPlannedSteps = planned;
    }
}
