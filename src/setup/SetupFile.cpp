#include "setup/SetupFile.h"

#include "setup/FileIo.h"

bool LoadSetupFile(const std::string& path, CNprSetup& setup, bool* recognised) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        return false;
    }
    if (recognised) {
        *recognised = false;
    }
    if (bytes.empty()) {
        return true;
    }
    LineArchive ar = LineArchive::ForLoading(std::move(bytes), path);
    bool ok = setup.Serialize(ar);
    if (recognised) {
        *recognised = ok;
    }
    return true;
}

bool SaveSetupFile(const std::string& path, CNprSetup& setup) {
    AtomicFileWriter writer(path);
    if (!writer.IsOpen()) {
        return false;
    }
    LineArchive ar = LineArchive::ForStoring(path);
    setup.Serialize(ar);
    return writer.Commit(ar.Data());
}
