#include "setup/SetupFile.h"

#include "setup/FileIo.h"

bool LoadSetupFile(const std::string& path, CNprSetup& setup, bool* recognised) {
    return OpenDocumentFile(path, setup, recognised);
}

bool SaveSetupFile(const std::string& path, CNprSetup& setup) {
    AtomicFileWriter writer(path);
    if (!writer.IsOpen()) {
        return false;
    }
    // Writing updates the auto X range and the file name; a failed write takes them back.
    const float oldXMin = setup.m_fXMin;
    const float oldXMax = setup.m_fXMax;
    const std::string oldName = setup.m_strFileName;
    LineArchive ar = LineArchive::ForStoring(path);
    setup.Serialize(ar);
    if (!writer.Commit(ar.Data())) {
        setup.m_fXMin = oldXMin;
        setup.m_fXMax = oldXMax;
        setup.m_strFileName = oldName;
        return false;
    }
    return true;
}
