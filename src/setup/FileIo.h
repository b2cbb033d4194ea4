#pragma once
// Whole-file reads for the documents' files; their writes go through platform/AtomicFile.h.

#include "platform/AtomicFile.h"

#include <cstddef>
#include <string>

// Files larger than this are not taken as sweep definitions or results files (which are a few
// kilobytes); reading one is refused instead of exhausting memory on a device or a wrong file.
constexpr std::size_t kMaxDocumentFileBytes = std::size_t{256} << 20;

// Reads a whole file. False when it cannot be opened or read (a directory, no permission, ...)
// or is larger than kMaxDocumentFileBytes.
bool ReadFileBytes(const std::string& path, std::string& bytes);
