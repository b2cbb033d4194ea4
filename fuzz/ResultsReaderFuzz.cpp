// Results data file reader: arbitrary bytes as a results file, analysed, written as version 6,
// read back, and every text and number put through vorlane-cli's JSON output helpers.

#include "CliJson.h"
#include "FuzzTarget.h"
#include "platform/Profile.h"
#include "results/ResultsFile.h"

#include <string>

namespace {

// The most points an input can give lines for (scripts/fuzz.sh's -max_len). A larger count in
// the file is honoured with points that read as zero; writing and reading those back again only
// repeats the same empty line, and would make most of the harness's time.
constexpr int kRoundTripPoints = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Profile settings("/nonexistent/vorlane-fuzz/Vorlane.ini");
    CVorlaneDoc doc(settings);
    LineArchive in = LineArchive::ForLoading(std::string(reinterpret_cast<const char*>(data), size),
                                             "/fuzz/input.txt");
    ReadResults(doc, in);

    std::string json = JsonString(doc.m_strNotes) + JsonString(doc.m_strTestName) +
                       JsonString(doc.m_strFreqRange) + JsonNumber(doc.m_fMinPassing) +
                       JsonNumber(doc.m_fDynamicRange) + doc.GetDisplayName();
    if (doc.m_nCount > kRoundTripPoints) {
        return json.empty() ? 1 : 0;
    }
    for (int i = 0; i < doc.m_nCount && i < doc.m_nCapacity; ++i) {
        json += JsonNumber(doc.GetInput(i));
        json += JsonNumber(doc.GetNpr(i));
    }

    LineArchive out = LineArchive::ForStoring("/fuzz/output.txt");
    WriteResults(doc, out);
    CVorlaneDoc again(settings);
    LineArchive back = LineArchive::ForLoading(out.Data(), "/fuzz/output.txt");
    ReadResults(again, back);
    return json.empty() ? 1 : 0;
}
