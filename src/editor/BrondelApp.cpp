#include "editor/BrondelApp.h"

#include "editor/MainFrame.h"
#include "platform/Text.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

CBrondelApp::CBrondelApp(EditorPaths paths, EditorUi& ui)
    : m_paths(std::move(paths)), m_ui(ui), m_settings(m_paths.m_strSettingsFile),
      m_recent(m_settings, CMainFrame::kRecentFiles) {}

std::unique_ptr<SweepDocument> CBrondelApp::OnFileNew() {
    return std::make_unique<SweepDocument>(m_paths, Format("SwpDef%d", ++m_nUntitled));
}

std::unique_ptr<SweepDocument> CBrondelApp::OpenDocumentFile(const std::string& path) {
    auto document = std::make_unique<SweepDocument>(m_paths, std::string());
    EditorUi& ui = m_ui;
    document->Setup().m_pfnAfterRead = [&ui](const CNprSetup& setup) {
        std::string note = "Read file: " + setup.m_strFileName;
        if (note.size() > 255) {
            note.resize(255);
        }
        ui.MessageBox(note, "Note", MessageButtons::Ok, MessageKind::Note);
    };
    std::string why;
    const bool opened = document->OnOpenDocument(path, why);
    document->Setup().m_pfnAfterRead = nullptr;
    if (!opened) {
        m_ui.MessageBox("Cannot open " + path + ":\n" + why + ".", CMainFrame::kTitle,
                        MessageButtons::Ok, MessageKind::Note);
        m_recent.Remove(path);
        return nullptr;
    }
    if (!document->Setup().IsTableIntact()) {
        // Rows that are missing or not numbers would be edited, and saved, as made-up segments;
        // the test application refuses the same file with the same words.
        m_ui.MessageBox("Error reading selected setup file.", CMainFrame::kTitle,
                        MessageButtons::Ok, MessageKind::Note);
        m_recent.Remove(path);
        return nullptr;
    }
    m_recent.Add(path);
    return document;
}

bool CBrondelApp::OnFileOpen(std::string& chosen) {
    return m_ui.GetOpenFileName(m_paths.m_strPlansDir + "*.swp", "swp", "Sweep Definition(*.swp)",
                                chosen);
}

ShellCommand CBrondelApp::ParseCommandLine(const std::vector<std::string>& args) {
    ShellCommand command;
    if (!args.empty()) {
        command.kind = ShellCommand::FileOpen;
        // A path relative to where Brondel was started goes into the recent-file list, which
        // is read from anywhere: it is made whole here, as the Open dialog's paths are.
        std::error_code error;
        const std::filesystem::path whole = std::filesystem::absolute(args[0], error);
        command.path = error || args[0].empty() ? args[0] : whole.lexically_normal().string();
    }
    return command;
}

void CBrondelApp::ReportStartupFailure() {
    m_ui.MessageBox("Returned false.", "cmdInfo", MessageButtons::Ok, MessageKind::Note);
}

std::optional<WindowPosition> CBrondelApp::WindowPositionFrom(const char* value) {
    if (!value) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    char rest = 0;
    if (std::sscanf(value, "%d,%d%c", &x, &y, &rest) != 2) {
        return std::nullopt;
    }
    return WindowPosition{x, y};
}
