/*
 * Pins the order of disk flushes in an atomic file write by swapping the sync function for one
 * that records its calls. The recorder notes whether the descriptor is a directory and what the
 * target held at that moment, which shows on which side of the rename the flush fell. The record
 * is global because the hook is a plain function pointer, so the fixture resets it before a test
 * and puts the previous function back afterwards.
 */
#include "platform/AtomicFile.h"

#include "platform/Profile.h"
#include "toolkit/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// What the replaced flush saw: whether it flushed a directory, and the target's bytes then.
struct Flush {
    bool directory;
    std::string targetThen;
};
std::vector<Flush> g_flushes;
std::string g_target;
int g_failAt = -1; // index of the flush that fails with EIO, -1 for none

int RecordingSync(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    g_flushes.push_back({S_ISDIR(st.st_mode), TempDir::Read(g_target)});
    // The entry is already pushed, so size - 1 is the index of the current flush, and a failing
    // flush is recorded too.
    if (static_cast<int>(g_flushes.size()) - 1 == g_failAt) {
        errno = EIO;
        return -1;
    }
    return 0;
}

class AtomicFileFlush : public ::testing::Test {
protected:
    void SetUp() override {
        g_flushes.clear();
        g_failAt = -1;
        g_target = dir.Write("Vorlane.ini", "old\n");
        previous = SetFileSyncFunction(&RecordingSync);
    }
    void TearDown() override { SetFileSyncFunction(previous); }

    size_t FilesInDir() const {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Dir())) {
            ++n;
        }
        return n;
    }

    TempDir dir;
    FileSyncFunction previous = nullptr;
};

TEST_F(AtomicFileFlush, FlushesTheFileBeforeTheRenameAndTheDirectoryAfterIt) {
    ASSERT_TRUE(WriteFileAtomically(g_target, "new\n"));
    ASSERT_EQ(g_flushes.size(), 2u);
    EXPECT_FALSE(g_flushes[0].directory);
    EXPECT_EQ(g_flushes[0].targetThen, "old\n");
    EXPECT_TRUE(g_flushes[1].directory);
    EXPECT_EQ(g_flushes[1].targetThen, "new\n");
    EXPECT_EQ(TempDir::Read(g_target), "new\n");
}

TEST_F(AtomicFileFlush, AFileThatCannotBeFlushedIsAFailedSaveAndTheOldFileStays) {
    g_failAt = 0;
    EXPECT_FALSE(WriteFileAtomically(g_target, "new\n"));
    EXPECT_EQ(TempDir::Read(g_target), "old\n");
    EXPECT_EQ(FilesInDir(), 1u) << "the temporary file is removed";
}

TEST_F(AtomicFileFlush, ADirectoryThatCannotBeFlushedIsAFailedSave) {
    // Flush 1 is the directory's and comes after the rename, so the target's text is not checked
    // here, only the result and that no temporary file stays behind.
    g_failAt = 1;
    EXPECT_FALSE(WriteFileAtomically(g_target, "new\n"));
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(AtomicFileFlush, TheSettingsFileIsFlushedAndItsFailureReported) {
    ASSERT_TRUE(WritePrivateProfileString("Previous", "Model", "X1", g_target));
    EXPECT_EQ(g_flushes.size(), 2u);
    // Clearing restarts the index at 0, so the file flush of the next write is the one that fails.
    g_flushes.clear();
    g_failAt = 0;
    EXPECT_FALSE(WritePrivateProfileString("Previous", "Model", "X2", g_target));
    EXPECT_EQ(GetPrivateProfileString("Previous", "Model", "", g_target), "X1");
}

} // namespace
