#pragma once
// The editor's application: its paths, the document type (new definitions "SwpDef1",
// "SwpDef2", ...), opening files with the reader's "Read file: " note, the Open dialog, the
// recent-file list of 4 in "Brondel.ini", and the command line.

#include "editor/EditorPaths.h"
#include "editor/EditorUi.h"
#include "editor/SweepDocument.h"
#include "platform/ProcessLauncher.h"
#include "platform/Profile.h"
#include "platform/RecentFiles.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the command line asks for.
struct ShellCommand {
    enum Kind { FileNew, FileOpen } kind = FileNew;
    std::string path;
};

class CBrondelApp {
public:
    CBrondelApp(EditorPaths paths, EditorUi& ui);

    const EditorPaths& Paths() const { return m_paths; }
    // "File1" (the newest) to "File4" of section "Recent File List" in "Brondel.ini".
    RecentFiles& Recent() { return m_recent; }

    // A new definition titled "SwpDef" and the next number.
    std::unique_ptr<SweepDocument> OnFileNew();
    // Opens a file as a document: the reader's "Read file: " note, then the file goes to the
    // front of the recent files. When it cannot be read the user is told and it leaves the
    // recent files; nullptr.
    std::unique_ptr<SweepDocument> OpenDocumentFile(const std::string& path);
    // The Open dialog from the plans directory; false for Cancel.
    bool OnFileOpen(std::string& chosen);

    // No argument: a new definition; otherwise the first argument is the file to open, a
    // relative path taken from the current directory.
    static ShellCommand ParseCommandLine(const std::vector<std::string>& args);
    // Called when the start-up command failed, before the program ends.
    void ReportStartupFailure();

    // Where VORLANE_WINDOW_POS ("x,y") asks the window to go; nothing when unset or malformed.
    static std::optional<WindowPosition> WindowPositionFrom(const char* value);

private:
    EditorPaths m_paths;
    EditorUi& m_ui;
    Profile m_settings; // "Brondel.ini", for the recent files
    RecentFiles m_recent;
    int m_nUntitled = 0;
};
