// vorlane-cli recover DIR   the sweeps a killed or crashed Vorlane left in DIR, into
// NAME_recovered.txt, each recorded as INCOMPLETE in the station's results database (or
// queued for it). A journal whose points were saved already is removed, not recovered again.

#include "CliCommands.h"
#include "CliSupport.h"
#include "results/SweepJournal.h"
#include "store/Recorder.h"

#include <cstdio>

namespace {

// Turns the interrupted sweeps found in one directory into results files and, when recording is
// enabled, hands each newly recovered test to the results database. Leftover temporary files are
// removed first, then the journals are recovered in one call, and the loop reports and records the
// outcomes. A sweep that cannot be recovered does not stop the others; it makes the exit status 1
// at the end.
int RunRecover(const CliContext& context, const std::vector<std::string>& args);

} // namespace

const CliCommand kRecover{"recover", "DIR", &RunRecover};

namespace {

int RunRecover(const CliContext& context, const std::vector<std::string>& args) {
    // The test for an empty name also protects dir.back() below, which is undefined on an empty
    // string.
    if (args.size() != 1 || args[0].empty()) {
        return CliUsageError(kRecover);
    }
    std::string dir = args[0];
    if (dir.back() != '/') {
        dir += '/';
    }
    const int leftovers = RemoveLeftoverSaveFiles(dir);
    if (leftovers > 0) {
        std::printf("removed %d temporary file%s of an interrupted save\n", leftovers,
                    leftovers == 1 ? "" : "s");
    }
    int failures = 0;
    const std::vector<RecoveredSweep> sweeps = RecoverInterruptedSweeps(context.m_settings, dir);
    for (const RecoveredSweep& r : sweeps) {
        // An empty strResults is the sign of failure; strProblem then holds the reason.
        if (r.strResults.empty()) {
            ++failures;
            CliInputError("could not recover " + r.strJournal + ": " + r.strProblem);
            continue;
        }
        if (r.bAlreadySaved) {
            std::printf("%s: already saved in %s; its journal is removed\n", r.strName.c_str(),
                        r.strResults.c_str());
            continue;
        }
        std::printf("%s: %d of %d steps recovered into %s (INCOMPLETE)\n", r.strName.c_str(),
                    r.nSteps, r.nTotalSteps, r.strResults.c_str());
        if (!RecordingEnabled(context.m_settings)) {
            continue;
        }
        const StoreConfig config = StationStoreConfig(context.m_settings, context.m_values);
        const RecordResult recorded =
            RecordRecoveredTest(config, context.m_settings, r.strResults, r.nTotalSteps);
        // A recording failure goes to standard error but does not count in failures: the results
        // file exists by then, and the test may be waiting in the queue.
        if (!IsRecorded(recorded.outcome)) {
            std::fprintf(stderr, "vorlane-cli: %s was not recorded in the results database: %s%s\n",
                         r.strResults.c_str(), recorded.message.c_str(),
                         recorded.queued ? " (it waits in the queue)" : "");
        }
    }
    // Tests the list and not the counter, so a directory whose journals all failed is not reported
    // as having none.
    if (sweeps.empty()) {
        std::printf("no interrupted sweep in %s\n", dir.c_str());
    }
    return failures > 0 ? 1 : 0;
}

} // namespace
