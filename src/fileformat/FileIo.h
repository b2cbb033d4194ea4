#pragma once
// Whole-file reads for the documents' files; their writes go through platform/AtomicFile.h.

#include "fileformat/LineArchive.h"
#include "platform/AtomicFile.h"

#include <cstddef>
#include <string>

// Files larger than this are not taken as sweep definitions or results files (which are a few
// kilobytes); reading one is refused instead of exhausting memory on a device or a wrong file.
constexpr std::size_t kMaxDocumentFileBytes = std::size_t{256} << 20;

// Reads a whole file. False when it cannot be opened or read (a directory, no permission, ...)
// or is larger than kMaxDocumentFileBytes.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Why a file could not be written, as far as the system tells: "it is a directory", "the
// directory D does not exist", the reason of the folder's or the file's permissions, or "the
// file could not be written".
std::string WriteFailureReason(const std::string& path);

// Whether a new file can be made in `directory` (with or without a trailing "/"): a scratch
// file is made there and removed. Empty when it can; otherwise WriteFailureReason of
// `directory` + `fileName`, the file a save would write.
std::string DirectoryWriteProblem(const std::string& directory, const std::string& fileName);

// A PDF file that is whole: it begins with "%PDF-" and ends as one does, with "%%EOF" in its
// last bytes. A full disk leaves a file cut short (or empty) that the writer may not report.
bool IsWholePdf(const std::string& path);

// Opens a document file as the document framework does: an empty file leaves the document as
// constructed (its reader is not called); otherwise Serialize reads it. False when the file
// cannot be read; `recognised`, when given, tells whether the reader accepted the first line,
// and `read` whether the reader ran at all.
template <typename Doc>
bool OpenDocumentFile(const std::string& path, Doc& doc, bool* recognised, bool* read = nullptr) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        return false;
    }
    if (recognised) {
        *recognised = false;
    }
    if (read) {
        *read = !bytes.empty();
    }
    if (bytes.empty()) {
        return true;
    }
    LineArchive ar = LineArchive::ForLoading(std::move(bytes), path);
    const bool ok = doc.Serialize(ar);
    if (recognised) {
        *recognised = ok;
    }
    return true;
}
