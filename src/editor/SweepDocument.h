#pragma once
// One open sweep definition as the editor's document framework keeps it: the CNprSetup, its
// modified flag, its path and the title its window shows ("SwpDef1" for a new one, the file's
// name once it has a path).

#include "editor/EditorPaths.h"
#include "setup/NprSetup.h"

#include <functional>
#include <string>

class SweepDocument {
public:
    // A new definition with the defaults of the editor's settings and the first range and
    // notch labels of "Vorlane.ini".
    SweepDocument(const EditorPaths& paths, std::string title);

    CNprSetup& Setup() { return m_setup; }
    const CNprSetup& Setup() const { return m_setup; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) {
        const bool changed = modified != m_bModified;
        m_bModified = modified;
        if (changed && m_pfnModifiedChanged) {
            m_pfnModifiedChanged();
        }
    }
    // Called when the modified flag changes (the window marks its title).
    std::function<void()> m_pfnModifiedChanged;

    const std::string& GetPathName() const { return m_strPathName; }
    const std::string& GetTitle() const { return m_strTitle; }
    // The document takes the path; its title becomes the file's name.
    void SetPathName(const std::string& path);

    // Reads the file (an empty file leaves the defaults). False, with `why` set, when it
    // cannot be read; the path is then unchanged.
    bool OnOpenDocument(const std::string& path, std::string& why);
    // Writes the file as version 4. False, with `why` set and the document unchanged, when it
    // cannot be written. The modified flag is left to the caller.
    bool OnSaveDocument(const std::string& path, std::string& why);

private:
    CNprSetup m_setup;
    bool m_bModified = false;
    std::string m_strPathName;
    std::string m_strTitle;
};
