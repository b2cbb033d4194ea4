// Results data file reader: arbitrary bytes as a results file, analysed, written as version 6,
// read back, and every text and number put through vorlane-cli's JSON output helpers.

#include "CliJson.h"
#include "FuzzTarget.h"
#include "platform/Profile.h"
#include "results/ResultsFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Profile settings("/nonexistent/vorlane-fuzz/Vorlane.ini");
    CVorlaneDoc doc(settings);
    LineArchive in = LineArchive::ForLoading(std::string(reinterpret_cast<const char*>(data), size),
                                             "/fuzz/input.txt");
    ReadResults(doc, in);

    std::string json = JsonString(doc.m_strNotes) + JsonString(doc.m_strTestName) +
                       JsonString(doc.m_strFreqRange) + JsonNumber(doc.m_fMinPassing) +
                       JsonNumber(doc.m_fDynamicRange) + doc.GetDisplayName();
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
