/*
 * Builds the database's flat copy of one test from the results document, the bytes of its file and
 * the caller's context. Points are copied in one pass that also finds the peak NPR; their number
 * can then settle whether the sweep was complete, and that feeds the verdict, so these steps
 * depend on their order. Station and save time fall back to the host name and the clock when the
 * context leaves them empty.
 */
#include "store/TestRecord.h"

#include "platform/Text.h"
#include "results/VorlaneDoc.h"
#include "store/Sha256.h"
#include "store/StoreText.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

const char* SoftwareVersion() {
    return VORLANE_SOFTWARE_VERSION;
}

std::string DefaultStationName() {
    char name[256] = {};
    // The zeroed buffer and the byte held back keep the name terminated even when a long host name
    // is cut.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "station";
    }
    return name;
}

namespace {

std::string IsoUtc(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

} // namespace

std::string UtcNowIso() {
    return IsoUtc(std::time(nullptr));
}

std::string FileTimeUtcIso(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // A file that cannot be examined gets the current time, so callers receive a timestamp
        // either way and cannot tell the two apart.
        return UtcNowIso();
    }
    return IsoUtc(st.st_mtime);
}

TestRecord MakeTestRecord(const CVorlaneDoc& doc, const std::string& filePath,
                          const std::string& fileBytes, const RecordContext& context) {
    TestRecord r;
    r.station = context.station.empty() ? DefaultStationName() : context.station;
    r.savedAt = context.savedAt.empty() ? UtcNowIso() : context.savedAt;
    r.station = AsStoreText(r.station);
    r.filePath = AsStoreText(filePath);
    // The hash covers the bytes passed in; nothing is read from filePath here, so the caller must
    // pass the bytes that belong to this document.
    r.contentHash = Sha256Hex(fileBytes);
    r.fileVersion = doc.m_nVersion;
    // The document's texts are the file's Windows-1252; the definition's name is a file name
    // and the instrument's answers are ASCII (both kept when they are UTF-8 already).
    r.dateSaved = ToStoreText(doc.m_strDateSaved);
    r.testName = ToStoreText(doc.m_strTestName);
    r.technician = ToStoreText(doc.m_strTechnician);
    r.model = ToStoreText(doc.m_strModel);
    r.serial = ToStoreText(doc.m_strSerial);
    r.notes = ToStoreText(doc.m_strNotes);
    r.freqRange = ToStoreText(doc.m_strFreqRange);
    r.notchFreq = ToStoreText(doc.m_strNotchFreq);
    r.definition = AsStoreText(context.definition);
    r.steps = context.steps;
    r.instrumentModel = AsStoreText(context.instrumentModel);
    r.instrumentFirmware = AsStoreText(context.instrumentFirmware);
    r.instrumentSerial = AsStoreText(context.instrumentSerial);
    r.units = doc.GetUnitsName();
    r.noiseFloor = D(doc.m_fFloor);
    r.specLimit = D(doc.m_fSpecLimit);
    r.rangeLimit = D(doc.m_fRangeLimit);
    // Without a passing end the field stays absent, since 0 dBm would read as a real level.
    if (doc.HasMinPassing()) {
        r.minPassing = D(doc.m_fMinPassing);
    }
    if (doc.HasMaxPassing()) {
        r.maxPassing = D(doc.m_fMaxPassing);
    }
    r.dynamicRange = D(doc.m_fDynamicRange);
    // The count is capped by the capacity to keep the indexing in bounds: count 12 with capacity
    // 10 records 10 points.
    const int n = std::min(doc.m_nCount.get(), doc.m_nCapacity.get());
    const bool temps = doc.HasTemperatures();
    for (int i = 0; i < n; ++i) {
        const MeasurementPoint& p = doc.m_pPoints[static_cast<std::size_t>(i)];
        RecordedPoint rp;
        rp.input = D(p.input);
        rp.carrier = D(p.carrier);
        rp.noise = D(p.noise);
        rp.npr = D(p.npr);
        if (temps) {
            const TemperatureRecord& t = doc.m_pTemps[static_cast<std::size_t>(i)];
            rp.nsTmp = t.NsTmp;
            rp.fsTmp = t.FsTmp;
            rp.rxTmp = t.RxTmp;
            rp.dnTmp = t.DnTmp;
            rp.txComp = t.TxComp;
            rp.rxComp = t.RxComp;
        }
        r.points.push_back(rp);
        // The highest NPR of the sweep (the analysis's peak skips point 0, which only ever
        // serves as a neighbour; the record keeps the true maximum).
        if (!r.maxNpr || rp.npr > *r.maxNpr) {
            // The strict comparison keeps the first of equal peaks: NPR 40, 45, 45 records the
            // input of the second point.
            r.maxNpr = rp.npr;
            r.maxNprInput = rp.input;
        }
    }
    if (context.allSteps) {
        r.allSteps = context.allSteps;
    } else if (r.steps >= 0) {
        // With 20 steps defined and 18 points this gives false, so the test counts as cut short.
        r.allSteps = n >= r.steps;
    }
    // An unknown allSteps is not treated as cut short; only a definite false is.
    const bool cutShort = r.allSteps && !*r.allSteps;
    // The document's own planned count wins; an unknown step count of -1 becomes 0.
    const int planned = doc.m_nPlannedSteps > 0 ? doc.m_nPlannedSteps : std::max(r.steps, 0);
    if (const std::optional<TestVerdict> verdict = JudgeTest(doc, planned, cutShort)) {
        r.verdict = verdict->verdict;
        r.failureCause = FailureCauseKey(verdict->reason);
    } else {
        // No point at all, or points never analysed: not a whole test.
        r.verdict = Verdict::Incomplete;
        r.failureCause = FailureCauseKey(VerdictReason::CutShort);
    }
    r.softwareVersion = SoftwareVersion();
    return r;
}
