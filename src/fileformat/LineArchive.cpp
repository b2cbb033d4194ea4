/*
 * Holds a file's whole content in one string, which loading cuts into lines from a moving read
 * position and storing starts empty.
 */
#include "fileformat/LineArchive.h"

#include "platform/Paths.h"

#include <utility>

LineArchive::LineArchive(bool loading, std::string data, std::string filePath)
    : m_bLoading(loading), m_strData(std::move(data)), m_strFilePath(std::move(filePath)) {}

LineArchive LineArchive::ForLoading(std::string bytes, std::string filePath) {
    return LineArchive(true, std::move(bytes), std::move(filePath));
}

LineArchive LineArchive::ForStoring(std::string filePath) {
    return LineArchive(false, std::string(), std::move(filePath));
}

std::string LineArchive::ReadLine() {
    if (!m_bLoading || AtEnd()) {
        return {};
    }
    size_t lf = m_strData.find('\n', m_nPos);
    size_t next = lf == std::string::npos ? m_strData.size() : lf + 1;
    size_t end = lf == std::string::npos ? m_strData.size() : lf;
    // The test against m_nPos keeps the look-back inside this line, as an empty line has no
    // character before its LF. With "ab\r\ncd" the first call returns "ab" and moves to 4, the
    // second returns "cd".
    if (lf != std::string::npos && end > m_nPos && m_strData[end - 1] == '\r') {
        --end;
    }
    std::string line = m_strData.substr(m_nPos, end - m_nPos);
    m_nPos = next;
    return line;
}

std::string LineArchive::GetFileName() const {
    return PathFileName(m_strFilePath);
}
