/*
 * Runs each results-file operation first and moves the data directory to that file's folder only
 * after success.
 */
#include "core/DocumentCommands.h"

#include "results/PathHelpers.h"
#include "results/ResultsFile.h"

namespace {
// Leaves m_strStationDataDir alone, so JournalDir does not move when that is set.
void FollowFile(ProgramValues& program, const std::string& path) {
    program.m_strDataDir = SplitPath(path).directory;
}
} // namespace

bool SaveDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& doc) {
    if (!SaveResultsFile(path, doc)) {
        return false;
    }
    FollowFile(program, path);
    return true;
}

bool OpenDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& doc,
                  bool* recognised) {
    bool read = false;
    if (!OpenResultsFile(path, doc, recognised, &read)) {
        return false;
    }
    // Success alone is not enough: read stays false unless OpenResultsFile sets it.
    if (read) {
        FollowFile(program, path);
    }
    return true;
}

int OverlayDocument(ProgramValues& program, const std::string& path, CVorlaneDoc& overlay) {
    // Zero means success here, unlike the bool calls above.
    if (overlay.LoadFromFile(path) != 0) {
        return 1;
    }
    FollowFile(program, path);
    return 0;
}
