#pragma once
// One recorded test: everything the results database keeps of a saved results file. The file
// stays the record of the test; this is its copy for the line's questions (yield, causes,
// distribution, history of a unit).

#include "results/Verdict.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CVorlaneDoc;

// Why a test did not pass; empty for a pass (FailureCauseKey, results/Verdict.h, gives them).
namespace FailureCause {
inline constexpr const char* kNoLowerCrossing = "no_lower_crossing";
inline constexpr const char* kNoUpperCrossing = "no_upper_crossing";
inline constexpr const char* kRangeTooNarrow = "range_too_narrow";
inline constexpr const char* kNprBelowLimit = "npr_below_limit";
inline constexpr const char* kIncomplete = "incomplete";
} // namespace FailureCause

struct RecordedPoint {
    double input = 0;   // dBm
    double carrier = 0; // dBm
    double noise = 0;   // dBm
    double npr = 0;     // dB
    // As the instrument reports them (tenths of a degree, hundredths); absent when the test
    // read no temperatures.
    std::optional<std::int16_t> nsTmp, fsTmp, rxTmp, dnTmp, txComp, rxComp;
};

// Every text of a record is UTF-8 (store/StoreText.h), converted from the file's Windows-1252.
// Its fields are stored, loaded and queued from one list (store/RecordFields.h).
struct TestRecord {
    std::string station;
    std::string savedAt;     // UTC, ISO 8601 ("2026-12-14T09:30:00Z")
    std::string filePath;    // absolute path of the results file
    std::string contentHash; // SHA-256 of the file's bytes, lower-case hex
    int fileVersion = 0;
    std::string dateSaved; // the file's own date text
    std::string testName, technician, model, serial, notes;
    std::string freqRange, notchFreq;
    std::string definition; // sweep definition name; empty when not known (an imported file)
    int steps = -1;         // steps of the definition; -1 when not known
    std::string instrumentModel, instrumentFirmware, instrumentSerial; // empty when not known
    std::string units;
    double specLimit = 0;                         // dB
    double rangeLimit = 0;                        // required passing dynamic range, dB
    std::optional<double> minPassing, maxPassing; // dBm; absent when no such end was found
    double dynamicRange = 0;
    std::optional<double> maxNpr, maxNprInput; // dB, dBm
    double noiseFloor = 0;                     // the file's "Floor", dBm
    // Vorlane's own save of a sweep: an id unique to that save, so that its queue entry
    // replayed after the commit is "already there" and a second sweep with the same bytes
    // under another name is another test. Empty for a file ingested.
    std::string saveId;
    int contentRepeat = 0; // 0, or the number of earlier tests with the same bytes
    Verdict verdict = Verdict::Fail;
    std::string failureCause;     // FailureCause::…, empty for a pass
    std::optional<bool> allSteps; // every step of the definition measured; absent when unknown
    std::string softwareVersion;
    std::vector<RecordedPoint> points;
};

// What the document does not hold: where and how the test was made.
struct RecordContext {
    std::string station;
    std::string savedAt; // empty: now
    std::string definition;
    int steps = -1;
    std::string instrumentModel, instrumentFirmware, instrumentSerial;
    // Whether the sweep measured every step, when the program saw it end (the step count of
    // the definition then need not be known).
    std::optional<bool> allSteps;
};

// The record of a document just saved as (or read from) `filePath` whose bytes are
// `fileBytes`. Its verdict and failure cause are the document's (JudgeTest), where the context
// may add that the sweep ended early: INCOMPLETE when the program saw it end before its last
// step, when the definition's step count is known and fewer points were measured, or when the
// test has no point at all.
TestRecord MakeTestRecord(const CVorlaneDoc& doc, const std::string& filePath,
                          const std::string& fileBytes, const RecordContext& context);

// The program's version, as recorded with every test.
const char* SoftwareVersion();

// The station's name when the settings give none: the host name.
std::string DefaultStationName();

// The current time, or a file's modification time, as UTC ISO 8601.
std::string UtcNowIso();
std::string FileTimeUtcIso(const std::string& path);
