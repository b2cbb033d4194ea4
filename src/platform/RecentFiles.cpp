/*
 * Keeps a list of distinct paths in memory and mirrors it to numbered settings keys: the
 * constructor loads it, while Add and Remove change it and then store it through Write.
 */
#include "platform/RecentFiles.h"

#include "platform/Text.h"

#include <algorithm>

namespace {
constexpr const char* kSection = "Recent File List";
} // namespace

RecentFiles::RecentFiles(const Profile& settings, int size) : m_settings(settings), m_nSize(size) {
    for (int i = 1; i <= m_nSize; ++i) {
        std::string file = m_settings.GetProfileString(kSection, Format("File%d", i));
        if (!file.empty() && std::find(m_files.begin(), m_files.end(), file) == m_files.end()) {
            m_files.push_back(file);
        }
    }
}

void RecentFiles::Add(const std::string& path) {
    // Erasing first moves a known path instead of doubling it: adding C to A, B, C gives C, A, B,
    // and a full list loses nothing.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > static_cast<std::size_t>(m_nSize)) {
        m_files.resize(static_cast<std::size_t>(m_nSize));
    }
    Write();
}

void RecentFiles::Remove(const std::string& path) {
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    Write();
}

void RecentFiles::Write() const {
    // Keys past the end are blanked, or a removed last entry would return at the next load.
    for (int i = 0; i < m_nSize; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        m_settings.WriteProfileString(kSection, Format("File%d", i + 1),
                                      index < m_files.size() ? m_files[index] : "");
    }
}
