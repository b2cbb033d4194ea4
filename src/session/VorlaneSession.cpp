/*
 * Opens and creates results documents, recovers what an interrupted program left behind, and ends
 * a run early or on a signal. Windows, questions and the exit go through the controls, while an
 * unattended run's messages become log lines. Recovery hands each newly saved file to the
 * observers and, with a window, then opens it by the same path as the Open command. An early end
 * only closes the sweep dialog; saving the points and leaving is then up to the report view that
 * opened it.
 */
#include "session/VorlaneSession.h"

#include "platform/CommandTable.h"
#include "platform/Text.h"
#include "results/DocumentCommands.h"
#include "results/PathHelpers.h"
#include "results/ResultsFile.h"
#include "results/SweepJournal.h"
#include "results/VorlaneDoc.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Two spellings of one file give one key: "Data/../Data/a.txt" matches "Data/a.txt", and symbolic
// links are resolved. When the file system reports an error the path is compared as written.
std::string SamePathKey(const std::string& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

} // namespace

VorlaneSession::VorlaneSession(ProgramContext& context, VorlaneControls& controls)
    : m_context(context), m_controls(controls), m_recent(context.m_settings, kRecentFileCount) {}

VorlaneSession::~VorlaneSession() = default;

// Counts up before use, so the first title is "Vorlan1"; a number is not given out again when its
// window closes.
std::string VorlaneSession::NextUntitledTitle() {
    return Format("Vorlan%d", ++m_nUntitled);
}

// --- Documents -------------------------------------------------------------------------------

void VorlaneSession::OnFileNew() {
    auto document = std::make_shared<CVorlaneDoc>(m_context.m_settings);
    m_controls.AddDocumentWindow(document, NextUntitledTitle(), true);
}

void VorlaneSession::OnFileOpen() {
    if (std::optional<std::string> path =
            m_controls.AskOpenFileName(m_context.m_values.m_strDataDir)) {
        OpenDocumentFile(*path);
    }
}

bool VorlaneSession::OpenDocumentFile(std::string path) {
    if (path.empty()) {
        return false;
    }
    const std::string key = SamePathKey(path);
    for (const std::shared_ptr<CVorlaneDoc>& open : m_controls.OpenDocuments()) {
        const std::string& file = open->m_strFilePath;
        // A document without a file has nothing to compare, and "untitled" is a placeholder that
        // must not match a real file of that name.
        if (!file.empty() && file != "untitled" && SamePathKey(file) == key) {
            // Already open: its window comes to the front instead of a second reading.
            m_controls.ActivateDocument(open);
            return true;
        }
    }
    auto document = std::make_shared<CVorlaneDoc>(m_context.m_settings);
    std::string why;
    if (!OpenDocument(m_context.m_values, path, *document, nullptr, &why)) {
        // An empty window would stand for a file that is nothing of the kind.
        ShowMessage("Could not open the results file " + path + ": " + why + ".", "Error",
                    MessageKind::Error);
        // The new document is dropped here, before any window or recent-files entry was made for
        // it.
        return false;
    }
    // Without a path the document would be missed by the search above, and a second Open would
    // read the file again.
    if (document->m_strFilePath.empty()) {
        document->m_strFilePath = path;
    }
    const SplitPathParts parts = SplitPath(path);
    m_controls.AddDocumentWindow(document, parts.baseName + parts.extension, false);
    AddToRecentFileList(path);
    return true;
}

// --- At start --------------------------------------------------------------------------------

void VorlaneSession::RecoverInterruptedWork() {
    const ProgramValues& values = m_context.m_values;
    RemoveLeftoverSaveFiles(values.m_strDataDir);
    // A recovered sweep is a test the line must count: each observer records it.
    auto recovered = [this](const RecoveredSweep& r) {
        // An empty results path means the recovery failed. A sweep whose results were already
        // saved is left out too, so that it is not reported to the observers a second time.
        if (!r.strResults.empty() && !r.bAlreadySaved) {
            for (SessionObserver* observer : m_observers) {
                observer->SweepRecovered(r.strResults, r.nTotalSteps);
            }
        }
    };
    if (Unattended()) {
        for (const RecoveredSweep& r : RecoverInterruptedSweeps(
                 m_context.m_settings, values.m_strDataDir, values.m_strUnattendedFile)) {
            recovered(r);
            Diagnostic(r.strResults.empty()
                           ? Format("an interrupted sweep of %s (%d of %d steps) could not be "
                                    "recovered from %s: %s",
                                    r.strName.c_str(), r.nSteps, r.nTotalSteps,
                                    r.strJournal.c_str(), r.strProblem.c_str())
                           : Format("an interrupted sweep of %s (%d of %d steps) was recovered "
                                    "into %s",
                                    r.strName.c_str(), r.nSteps, r.nTotalSteps,
                                    r.strResults.c_str()));
        }
        return;
    }
    // Taken by value, because RecoverSweep fills in the results path or the problem on this copy.
    for (RecoveredSweep r : FindInterruptedSweeps(values.m_strDataDir)) {
        const std::string question =
            r.nTotalSteps > 0
                ? Format("A sweep of %s was interrupted at step %d of %d. Recover its points?",
                         r.strName.c_str(), r.nSteps, r.nTotalSteps)
                : Format("A sweep of %s was interrupted after %d steps. Recover its points?",
                         r.strName.c_str(), r.nSteps);
        if (!m_controls.AskYesNo(question, "Vorlane")) {
            continue; // kept: asked again at the next start
        }
        RecoverSweep(m_context.m_settings, r);
        if (r.strResults.empty()) {
            ShowMessage("Could not recover the sweep of " + r.strName + " from " + r.strJournal +
                            ": " + r.strProblem + ".",
                        "Error", MessageKind::Error);
            continue;
        }
        // Told before the file is opened, so the observers work from the path and need no open
        // document.
        recovered(r);
        OpenDocumentFile(r.strResults);
    }
}

// --- Messages --------------------------------------------------------------------------------

void VorlaneSession::ShowMessage(const std::string& text, const std::string& title,
                                 MessageKind kind) {
    if (Unattended()) {
        Diagnostic(text);
        return;
    }
    m_controls.MessageBox(text, title, MessageButtons::Ok, kind);
}

void VorlaneSession::Diagnostic(const std::string& text) {
    m_controls.Diagnostic("Vorlane: " + text);
}

// --- The unattended run ----------------------------------------------------------------------

void VorlaneSession::EndRunEarly(const std::string& why) {
    // Checked before the log line, so a call that ends nothing also leaves no message.
    if (!m_pRunningSweep || !m_pRunningSweep->SweepDialogOpen()) {
        return;
    }
    Diagnostic(why);
    m_pRunningSweep->EndSweepDialog();
}

void VorlaneSession::EndOnSignal(int signal) {
    // Read before the next line overwrites the number: only the first signal starts the end, and
    // later ones merely replace the number.
    const bool first = m_nSignal == 0;
    m_nSignal = signal;
    // Makes the outcome incomplete whatever was measured: even a full, saved sweep that passed
    // then gives INCOMPLETE and status 2.
    m_outcome.m_bInterrupted = true;
    if (!first) {
        return; // the early end is under way
    }
    const char* name = signal == SIGTERM  ? "SIGTERM"
                       : signal == SIGINT ? "SIGINT"
                       : signal == SIGHUP ? "SIGHUP"
                                          : "a signal";
    const std::string why = std::string(name) + ": the run ends early.";
    if (m_pRunningSweep && m_pRunningSweep->SweepDialogOpen()) {
        // The run's own chain saves the points and ends the program.
        EndRunEarly(why);
        // No EndRun here: leaving now would overtake the chain that still has to save the points.
        return;
    }
    Diagnostic(why);
    if (!Unattended()) {
        // Points that are only in a window go into the safety copy before the program goes.
        for (const std::shared_ptr<CVorlaneDoc>& document : m_controls.OpenDocuments()) {
            // Both are needed: an unmodified document has nothing new to keep, and one without
            // points has nothing to write.
            if (document->IsModified() && document->m_nCount > 0) {
                // The name is appended to the directory as it stands, so m_strDataDir has to end
                // with a separator.
                WriteSafetyCopy(m_context.m_values.m_strDataDir + "temporary.txt", *document);
            }
        }
    }
    EndRun();
}

void VorlaneSession::EndRun() {
    // The exit is only posted, so the caller's remaining code still runs after this returns.
    m_controls.PostExit();
}
