#include "session/VorlaneSession.h"

#include "core/DocumentCommands.h"
#include "platform/Text.h"
#include "results/PathHelpers.h"
#include "results/VorlaneDoc.h"
#include "session/ReportSession.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The File menu lists this many recent files.
constexpr int kRecentFileCount = 4;

std::string ReadFailureReason(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return "the file does not exist";
    if (std::filesystem::is_directory(path, ec))
        return "it is a directory";
    if (::access(path.c_str(), R_OK) != 0)
        return std::strerror(errno);
    return "the file could not be read";
}

std::string SamePathKey(const std::string& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

} // namespace

VorlaneSession::VorlaneSession(ProgramContext& context, VorlaneControls& controls)
    : m_context(context), m_controls(controls), m_recent(context.m_settings, kRecentFileCount) {}

VorlaneSession::~VorlaneSession() = default;

std::string VorlaneSession::NextUntitledTitle() {
    return Format("Vorlan%d", ++m_nUntitled);
}

// --- Documents -------------------------------------------------------------------------------

void VorlaneSession::OnFileNew() {
    auto document = std::make_shared<CVorlaneDoc>(m_context.m_settings);
    m_controls.AddDocumentWindow(document, NextUntitledTitle(), true);
}

void VorlaneSession::OnFileOpen() {
    if (std::optional<std::string> path = m_controls.AskOpenFileName(m_context.m_values.m_strDataDir))
        OpenDocumentFile(*path);
}

bool VorlaneSession::OpenDocumentFile(const std::string& path) {
    if (path.empty())
        return false;
    const std::string key = SamePathKey(path);
    for (const std::shared_ptr<CVorlaneDoc>& open : m_controls.OpenDocuments()) {
        const std::string& file = open->m_strFilePath;
        if (!file.empty() && file != "untitled" && SamePathKey(file) == key) {
            // Already open: its window comes to the front instead of a second reading.
            m_controls.ActivateDocument(open);
            return true;
        }
    }
    auto document = std::make_shared<CVorlaneDoc>(m_context.m_settings);
    if (!OpenDocument(m_context.m_values, path, *document)) {
        ShowMessage("Could not open the results file " + path + ": " + ReadFailureReason(path) +
                        ".",
                    "Error", MessageKind::Error);
        return false;
    }
    if (document->m_strFilePath.empty())
        document->m_strFilePath = path;
    const SplitPathParts parts = SplitPath(path);
    m_controls.AddDocumentWindow(document, parts.baseName + parts.extension, false);
    AddToRecentFileList(path);
    return true;
}

// --- Messages --------------------------------------------------------------------------------

void VorlaneSession::ShowMessage(const std::string& text, const std::string& title,
                                 MessageKind kind) {
    if (Unattended()) {
        Diagnostic(text);
        return;
    }
    m_controls.MessageBox(text, title, kind);
}

void VorlaneSession::Diagnostic(const std::string& text) {
    m_controls.Diagnostic("Vorlane: " + text);
}

// --- The unattended run ----------------------------------------------------------------------

void VorlaneSession::EndRunEarly(const std::string& why) {
    if (!m_pRunningSweep || !m_pRunningSweep->SweepDialogOpen())
        return;
    Diagnostic(why);
    m_pRunningSweep->EndSweepDialog();
}

void VorlaneSession::EndRun() {
    m_controls.PostExit();
}
