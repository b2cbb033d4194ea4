// Readers of the files a killed program leaves behind: arbitrary bytes as a sweep journal
// (read into a document, analysed, written as a results file) and as an entry of the results
// database's queue (parsed; a record that parses is written back and must parse to the same
// text).

#include "FuzzTarget.h"
#include "platform/Profile.h"
#include "results/ResultsFile.h"
#include "results/SweepJournal.h"
#include "store/RecordQueue.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per process, rewritten for every input: the journal reader reads a path.
const std::string& JournalPath() {
    static const std::string path = [] {
        char name[] = "/tmp/vorlane-fuzz-journal-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
        }
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    TestRecord record;
    if (ParseRecord(bytes, record)) {
        const std::string text = SerializeRecord(record);
        TestRecord again;
        if (!ParseRecord(text, again) || SerializeRecord(again) != text) {
            std::abort(); // a record that does not survive its own queue
        }
    }

    const std::string& path = JournalPath();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const Profile settings("/nonexistent/vorlane-fuzz/Vorlane.ini");
    CVorlaneDoc doc(settings);
    RecoveredSweep about;
    if (ReadJournal(path, doc, &about) && doc.m_nCount <= 4096) {
        doc.Analyse();
        LineArchive out = LineArchive::ForStoring("/fuzz/output.txt");
        WriteResults(doc, out);
    }
    return 0;
}
