#include "editor/BrondelApp.h"

#include "editor/MainFrame.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>

RecentFileList::RecentFileList(std::string settingsFile, int size)
    : m_strSettingsFile(std::move(settingsFile)), m_nSize(size) {
    for (int i = 1; i <= m_nSize; ++i) {
        std::string path =
            GetPrivateProfileString("Recent File List", Format("File%d", i), "", m_strSettingsFile);
        if (!path.empty() &&
            std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end()) {
            m_entries.push_back(path);
        }
    }
}

void RecentFileList::Add(const std::string& path) {
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (static_cast<int>(m_entries.size()) > m_nSize) {
        m_entries.resize(static_cast<size_t>(m_nSize));
    }
    Write();
}

void RecentFileList::Remove(const std::string& path) {
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    Write();
}

void RecentFileList::Write() const {
    for (int i = 0; i < m_nSize; ++i) {
        const std::string value =
            i < static_cast<int>(m_entries.size()) ? m_entries[static_cast<size_t>(i)] : "";
        WritePrivateProfileString("Recent File List", Format("File%d", i + 1), value,
                                  m_strSettingsFile);
    }
}

CBrondelApp::CBrondelApp(EditorPaths paths, EditorUi& ui)
    : m_paths(std::move(paths)), m_ui(ui),
      m_recent(m_paths.m_strSettingsFile, CMainFrame::kRecentFiles) {}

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
        command.path = args[0];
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
