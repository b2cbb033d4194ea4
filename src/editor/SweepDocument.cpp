/*
 * Loads and saves one sweep definition through the setup file functions and turns a failure into a
 * text for the user. Opening adopts the path and title only after the read succeeds; saving leaves
 * both, and the modified flag, to the caller.
 */
#include "editor/SweepDocument.h"

#include "platform/Paths.h"
#include "setup/SetupFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

std::string ErrnoText() {
    const int error = errno;
    return error != 0 ? std::string(std::strerror(error))
                      : std::string("the file could not be written");
}

} // namespace

SweepDocument::SweepDocument(const EditorPaths& paths, std::string title)
    : m_setup(Profile(paths.m_strSettingsFile), paths.OptionsSettings()),
      m_strTitle(std::move(title)) {}

void SweepDocument::SetPathName(const std::string& path) {
    m_strPathName = path;
    m_strTitle = PathFileName(path);
}

bool SweepDocument::OnOpenDocument(const std::string& path, std::string& why) {
    // Cleared first, so that an error left over from an earlier call is not given as the reason.
    // If it is still 0 after a failure, the general text is used.
    errno = 0;
    if (!LoadSetupFile(path, m_setup)) {
        why = errno != 0 ? std::string(std::strerror(errno))
                         : std::string("the file could not be read");
        return false;
    }
    SetPathName(path);
    // Set directly, so m_pfnModifiedChanged is not called here.
    m_bModified = false;
    return true;
}

bool SweepDocument::OnSaveDocument(const std::string& path, std::string& why) {
    errno = 0;
    if (!SaveSetupFile(path, m_setup)) {
        why = ErrnoText();
        return false;
    }
    return true;
}
