#pragma once
// The archive through which a document reads or writes its file.
//
// Loading: the file's bytes are handed over whole; each ReadLine gives the next line without its
// line end. A line ends at LF; a CR right before the LF belongs to the line end, so files with
// LF and with CR LF line ends read the same. After the end of the file every further line is
// empty, which the positional readers rely on for files that end early.
//
// Storing: WriteString appends text as given; the caller puts the collected bytes in the file.
//
// Both directions know the path of the file behind the archive.

#include <cstddef>
#include <string>
#include <string_view>

class LineArchive {
public:
    static LineArchive ForLoading(std::string bytes, std::string filePath);
    static LineArchive ForStoring(std::string filePath);

    bool IsLoading() const { return m_bLoading; }
    bool IsStoring() const { return !m_bLoading; }

    // Loading.
    std::string ReadLine();
    bool AtEnd() const { return m_nPos >= m_strData.size(); }
    // Bytes not read yet (for bounding what the rest of the file can hold).
    std::size_t RemainingBytes() const { return AtEnd() ? 0 : m_strData.size() - m_nPos; }

    // Storing.
    void WriteString(std::string_view text) { m_strData.append(text); }
    const std::string& Data() const { return m_strData; }

    // The full path, and the file's name with extension and without directory.
    const std::string& GetFilePath() const { return m_strFilePath; }
    std::string GetFileName() const;

private:
    LineArchive(bool loading, std::string data, std::string filePath);

    bool m_bLoading;
    std::string m_strData;
    std::size_t m_nPos = 0;
    std::string m_strFilePath;
};
