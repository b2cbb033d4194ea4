#include "setup/SetupFile.h"

#include "fileformat/FileIo.h"

bool LoadSetupFile(const std::string& path, CNprSetup& setup, bool* recognised) {
    return OpenDocumentFile(path, setup, recognised);
}

bool SaveSetupFile(const std::string& path, CNprSetup& setup) {
    AtomicFileWriter writer(path);
    if (!writer.IsOpen()) {
        return false;
    }
    // Writing updates the auto X range and the file name: a copy is written, and it becomes
    // the definition only once the file is there.
    CNprSetup written = setup;
    LineArchive ar = LineArchive::ForStoring(path);
    written.Serialize(ar);
    if (!writer.Commit(ar.Data())) {
        return false;
    }
    setup = std::move(written);
    return true;
}
