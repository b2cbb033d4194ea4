#include "results/ResultsFile.h"

#include "fileformat/FileIo.h"
#include "fileformat/LineReaders.h"
#include "fileformat/PowerUnits.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "results/PathHelpers.h"

#include <algorithm>
#include <cstddef>

namespace {

// A "Samples" count up to this many is always taken as it stands: lines missing at the end of
// the file read as empty points (zero). A larger count is bounded by the number of lines the
// rest of the file could hold (each needs at least one byte), so a damaged count never makes
// the reader allocate memory for points that cannot be there.
constexpr int kAlwaysHonouredCount = 65536;

// A header text is one line of the file; a line break inside it would shift every later line,
// so it is written as a space.
std::string OneLine(const std::string& text) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

void WriteText(LineArchive& ar, const char* key, const std::string& text) {
    ar.WriteString(key);
    ar.WriteString(OneLine(text));
    ar.WriteString("\r\n");
}

// "%s %d" / "%s %f" / "%s %f %f": the first word (the key) is skipped whatever it says.
void ReadKeyedInt(LineArchive& ar, int& value) {
    ScanInt(SkipFirstWord(ar.ReadLine()), value);
}
void ReadKeyedFloat(LineArchive& ar, float& value) {
    ScanFloat(SkipFirstWord(ar.ReadLine()), value);
}
void ReadKeyedFloats(LineArchive& ar, float& first, float& second) {
    float values[2] = {first, second};
    ScanFloats(SkipFirstWord(ar.ReadLine()), values, 2);
    first = values[0];
    second = values[1];
}

} // namespace

void WriteResults(const CVorlaneDoc& doc, LineArchive& ar) {
    ar.WriteString(Format("Version:\t%d\r\n", CVorlaneDoc::kFileVersion));
    WriteText(ar, "DateSaved:\t", doc.m_strDateSaved);
    WriteText(ar, "TestName:\t", doc.m_strTestName);
    WriteText(ar, "Model:\t", doc.m_strModel);
    WriteText(ar, "Serial:\t", doc.m_strSerial);
    WriteText(ar, "Technician:\t", doc.m_strTechnician);
    // The mark without its last blank: notes that are only the mark are read back trimmed.
    const bool marked = doc.m_strNotes.rfind("INCOMPLETE -", 0) == 0;
    WriteText(ar, "Notes:\t",
              doc.m_bIncomplete && !marked ? CVorlaneDoc::kIncompleteMark + doc.m_strNotes
                                           : doc.m_strNotes);
    WriteText(ar, "FreqRange:\t", doc.m_strFreqRange);
    WriteText(ar, "NotchFreq:\t", doc.m_strNotchFreq);
    ar.WriteString(Format("Samples:\t %d\r\n", doc.m_nCount.get()));
    ar.WriteString(Format("Floor:\t %.1f\r\n", D(doc.m_fFloor)));
    ar.WriteString(Format("Minimum:\t %d\r\n", doc.m_nMinimum));
    ar.WriteString(Format("Maximum:\t %d\r\n", doc.m_nMaximum));
    ar.WriteString(Format("Peak:\t %d\r\n", doc.m_nPeak));
    ar.WriteString(Format("GraphX:\t %.2f\t %.2f\r\n", D(doc.m_fGraphXMin), D(doc.m_fGraphXMax)));
    ar.WriteString(Format("GraphY:\t %.2f\t %.2f\r\n", D(doc.m_fGraphYMin), D(doc.m_fGraphYMax)));
    ar.WriteString(Format("SpecLimit:\t%.2f\r\n", D(doc.m_fSpecLimit)));
    ar.WriteString(Format("RangeLimit:\t%.2f\r\n", D(doc.m_fRangeLimit)));
    ar.WriteString(Format("MinSpecInput:\t%.2f\r\n", D(doc.m_fMinSpecInput)));
    ar.WriteString(Format("MaxSpecInput:\t%.2f\r\n", D(doc.m_fMaxSpecInput)));
    ar.WriteString(Format("DynamicRange:\t%.2f\r\n", D(doc.m_fDynamicRange)));
    ar.WriteString(Format("Units:\t%s\r\n", doc.GetUnitsName()));

    const bool temps = doc.HasTemperatures();
    ar.WriteString("Input\tCarrier\tNoise\tNPR");
    if (temps) {
        ar.WriteString("\tNsTmp\tFsTmp\tRxTmp\tDnTmp\tTxComp\tRxComp");
    }
    ar.WriteString("\r\n");

    const int n = std::min(doc.m_nCount, doc.m_nCapacity);
    for (int i = 0; i < n; ++i) {
        const MeasurementPoint& p = doc.m_pPoints[static_cast<size_t>(i)];
        ar.WriteString(
            Format("%.2f\t%.2f\t%.2f\t%.2f", D(p.input), D(p.carrier), D(p.noise), D(p.npr)));
        if (temps) {
            const TemperatureRecord& t = doc.m_pTemps[static_cast<size_t>(i)];
            ar.WriteString(Format("\t%.1f\t%.1f\t%.1f\t%.1f\t%.2f\t%.2f", t.NsTmp / 10.0,
                                  t.FsTmp / 10.0, t.RxTmp / 10.0, t.DnTmp / 10.0, t.TxComp / 100.0,
                                  t.RxComp / 100.0));
        }
        ar.WriteString("\r\n");
    }
}

bool ReadResults(CVorlaneDoc& doc, LineArchive& ar) {
    // 1. "%s %d": the first word must contain "Version".
    std::string_view word;
    std::string line = ar.ReadLine();
    std::string_view rest = SkipFirstWord(line, &word);
    if (word.find("Version") == std::string_view::npos) {
        return false;
    }
    // Without a number the version stays as it was: 6 in a new document.
    ScanInt(rest, doc.m_nVersion);
    const int version = doc.m_nVersion;

    // 2. Header texts.
    doc.m_strDateSaved = ReadAfterTab(ar);
    doc.m_strTestName = ReadAfterTab(ar);
    doc.m_strModel = ReadAfterTab(ar);
    doc.m_strSerial = ReadAfterTab(ar);
    doc.m_strTechnician = ReadAfterTab(ar);
    doc.m_strNotes = ReadAfterTab(ar);
    doc.m_bIncomplete = doc.m_strNotes.rfind("INCOMPLETE -", 0) == 0;
    doc.TakeEndedAtVerdictNote();

    // 3. Frequency labels, fixed before version 6 (the instrument's standard range and notch).
    if (version < 6) {
        doc.m_strFreqRange = "5:42 MHz";
        doc.m_strNotchFreq = "21.4 MHz";
    } else {
        doc.m_strFreqRange = ReadAfterTab(ar);
        doc.m_strNotchFreq = ReadAfterTab(ar);
    }

    // 4. Count, floor and the stored analysis indices.
    int count = doc.m_nCount;
    ReadKeyedInt(ar, count);
    ReadKeyedFloat(ar, doc.m_fFloor);
    ReadKeyedInt(ar, doc.m_nMinimum);
    ReadKeyedInt(ar, doc.m_nMaximum);
    ReadKeyedInt(ar, doc.m_nPeak);

    // 5. Axes.
    if (version <= 1) {
        doc.m_fGraphXMin = -50.0f;
        doc.m_fGraphXMax = 20.0f;
        doc.m_fGraphYMin = 0.0f;
        doc.m_fGraphYMax = 110.0f;
    } else {
        ReadKeyedFloats(ar, doc.m_fGraphXMin, doc.m_fGraphXMax);
        ReadKeyedFloats(ar, doc.m_fGraphYMin, doc.m_fGraphYMax);
    }

    // 6, 7. Limits and the stored analysis results.
    doc.m_fRangeLimit = 0.0f;
    doc.m_fDynamicRange = 0.0f;
    if (version < 3) {
        doc.m_fSpecLimit =
            static_cast<float>(doc.GetSettings().GetProfileInt("Graph", "SpecLimit", 0));
        doc.m_fMinSpecInput = 0.0f;
        doc.m_fMaxSpecInput = 0.0f;
    } else {
        ReadKeyedFloat(ar, doc.m_fSpecLimit);
        if (version >= 5) {
            ReadKeyedFloat(ar, doc.m_fRangeLimit);
        }
        ReadKeyedFloat(ar, doc.m_fMinSpecInput);
        ReadKeyedFloat(ar, doc.m_fMaxSpecInput);
        if (version >= 5) {
            ReadKeyedFloat(ar, doc.m_fDynamicRange);
        }
    }

    // 8. Units.
    doc.m_nUnits = version < 4 ? 0 : PowerUnitsFromName(ReadAfterTab(ar));

    // 9. Column header.
    ar.ReadLine();

    // 10, 11. Points; the temperature columns after the fourth are ignored. Lines missing at
    // the end of the file read as empty, so their points stay zero. A negative count reads as
    // no points; when the storage cannot be had the document is left empty rather than broken.
    count = std::max(count, 0);
    if (count > kAlwaysHonouredCount) {
        const std::size_t fits = ar.RemainingBytes();
        if (static_cast<std::size_t>(count) > fits) {
            count = static_cast<int>(std::max<std::size_t>(fits, kAlwaysHonouredCount));
        }
    }
    doc.PutFilePoints(count, [&ar] {
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ScanFloats(ar.ReadLine(), values, 4);
        return MeasurementPoint{values[0], values[1], values[2], values[3]};
    });

    // 12.
    doc.Analyse();
    return true;
}

bool SaveResultsFile(const std::string& path, CVorlaneDoc& doc) {
    AtomicFileWriter writer(path);
    if (!writer.IsOpen()) {
        return false;
    }
    // The document is named after the file only once the file is there, so a failed write
    // leaves it naming the file it came from.
    LineArchive ar = LineArchive::ForStoring(path);
    WriteResults(doc, ar);
    if (!writer.Commit(ar.Data())) {
        return false;
    }
    doc.m_strFileName = ar.GetFileName();
    doc.m_strFilePath = path;
    doc.SetModifiedFlag(false);
    return true;
}

bool WriteSafetyCopy(const std::string& path, const CVorlaneDoc& doc) {
    LineArchive ar = LineArchive::ForStoring(path);
    WriteResults(doc, ar);
    return WriteFileAtomically(path, ar.Data());
}

std::string SaveResultsFileAsNew(const std::string& path, CVorlaneDoc& doc) {
    LineArchive ar = LineArchive::ForStoring(path);
    WriteResults(doc, ar); // the bytes do not depend on the name the file gets
    const SplitPathParts parts = SplitPath(path);
    const std::string used = WriteNewFileAtomically(
        [&](int i) -> std::string {
            if (i == 0) {
                return path;
            }
            if (i > 999) {
                return {};
            }
            return Format("%s%s_%03d%s", parts.directory.c_str(), parts.baseName.c_str(), i,
                          parts.extension.c_str());
        },
        ar.Data());
    if (used.empty()) {
        return used;
    }
    doc.m_strFileName = PathFileName(used);
    doc.m_strFilePath = used;
    doc.SetModifiedFlag(false);
    return used;
}

// The document's own file operations live here, beside the reader and the writer they call, so
// that the document does not depend on the file format.
bool CVorlaneDoc::Serialize(LineArchive& ar) {
    const std::string& path = ar.GetFilePath();
    m_strFileName = ar.GetFileName();
    m_strFilePath = path;
    if (ar.IsStoring()) {
        WriteResults(*this, ar);
        return true;
    }
    return ReadResults(*this, ar);
}

int CVorlaneDoc::LoadFromFile(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        return 1;
    }
    LineArchive ar = LineArchive::ForLoading(std::move(bytes), path);
    ReadResults(*this, ar);
    m_strFileName = ar.GetFileName();
    m_strFilePath = path;
    return 0;
}

bool OpenResultsFile(const std::string& path, CVorlaneDoc& doc, bool* recognised, bool* read) {
    return OpenDocumentFile(path, doc, recognised, read);
}
