/*
 * Checks how result paths are taken apart and how a free file name is found. SplitPath cuts after
 * the last slash and then at the last dot of the name, so dots in directories do not count.
 * MakeUniqueName builds on the same parts, putting a number from _001 to _999 between base name
 * and extension.
 */
#include "results/PathHelpers.h"

#include "toolkit/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(PathHelpers, SplitPath) {
    const char* cases[][4] = {
        {"/srv/data/Amp12.txt", "/srv/data/", "Amp12", ".txt"},
        // A backslash is an ordinary character of a name: "/" alone separates.
        {"C:\\Data\\Amp.12.txt", "", "C:\\Data\\Amp.12", ".txt"},
        {"C:\\Data/x\\Amp", "C:\\Data/", "x\\Amp", ""},
        {"d/run\\1/a.txt", "d/run\\1/", "a", ".txt"},
        {"/srv/data/", "/srv/data/", "", ""},
        {"/srv/.hidden/.txt", "/srv/.hidden/", "", ".txt"},
        {"a//b.c", "a//", "b", ".c"},
        {"dir.d/name", "dir.d/", "name", ""},
        {"Amp12.txt", "", "Amp12", ".txt"},
        {".txt", "", "", ".txt"},
        {"", "", "", ""},
    };
    for (auto& c : cases) {
        SplitPathParts parts = SplitPath(c[0]);
        EXPECT_EQ(parts.directory, c[1]) << c[0];
        EXPECT_EQ(parts.baseName, c[2]) << c[0];
        EXPECT_EQ(parts.extension, c[3]) << c[0];
    }
    std::string longPath = "/" + std::string(600, 'd') + "/Amp.txt";
    EXPECT_EQ(SplitPath(longPath).baseName, "Amp"); // no cut at 512 characters
}

// The number is added even when the plain name is free, as Amp.12.txt shows.
TEST(PathHelpers, UniqueNamesCountUpAndNeverReuseATakenName) {
    TempDir dir;
    EXPECT_FALSE(FileExists(dir.Path("Amp12.txt")));
    dir.Write("Amp12.txt", "x");
    EXPECT_TRUE(FileExists(dir.Path("Amp12.txt")));
    EXPECT_FALSE(FileExists(dir.Dir())); // a directory is no file
    EXPECT_EQ(MakeUniqueName(dir.Path("Amp12.txt")), dir.Path("Amp12_001.txt"));
    dir.Write("Amp12_001.txt", "x");
    ::mkdir(dir.Path("Amp12_002.txt").c_str(), 0755); // taken, though not a file
    EXPECT_EQ(MakeUniqueName(dir.Path("Amp12.txt")), dir.Path("Amp12_003.txt"));
    EXPECT_EQ(MakeUniqueName(dir.Path("Amp.12.txt")), dir.Path("Amp.12_001.txt"));

    // Takes all three-digit numbers. Full.txt itself stays free, yet the answer is nullopt, so
    // callers must handle having no name.
    for (int i = 1; i <= 999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Full_%03d.txt", i);
        dir.Write(name, "");
    }
    EXPECT_EQ(MakeUniqueName(dir.Path("Full.txt")), std::nullopt);
}

} // namespace
