/*
 * Exercises reading and writing of INI settings, first through the free functions that take a file
 * path, then through Profile, which holds a path and optionally a second file of site defaults.
 * Tests write a small file into their own temporary folder, call the functions and compare either
 * the value returned or the bytes of the whole file. The byte comparisons matter most for writes:
 * they show that comments, spacing, line ends and unrelated keys survive a change to one key.
 */
#include "platform/Profile.h"

#include "toolkit/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The odd lines each serve a rule: blanks around a key and its value, a quoted value, a second
// equals sign, a key with nothing after it. The write test compares the whole text, so a change
// here has to be repeated there.
const char* kSample = "; settings of the test bench\r\n"
                      "[Communication]\r\n"
                      "Port=3\r\n"
                      "  baud =  19200  \r\n"
                      "\r\n"
                      "[Paths]\r\n"
                      "Data=/srv/npr/data\r\n"
                      "Title=\"quoted value\"\r\n"
                      "Eq=a=b\r\n"
                      "Empty=\r\n"
                      "\r\n"
                      "[Options]\r\n"
                      "Range1=5:42 MHz\r\n";

// Section and key names match in any case. Blanks around the value and a pair of enclosing quotes
// are dropped, and only the first equals sign separates, so "Eq=a=b" reads "a=b". A key that is
// present but empty gives "", not the default.
TEST(Profile, ReadsValuesWithWindowsMatchingRules) {
    TempDir dir;
    std::string ini = dir.Write("Vorlane.ini", kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Communication", "Port", "3"},
        {"COMMUNICATION", "baud", "19200"},
        {"communication", "BAUD", "19200"},
        {"Paths", "Data", "/srv/npr/data"},
        {"Paths", "Title", "quoted value"},
        {"Paths", "Eq", "a=b"},
        {"Paths", "Empty", ""},
        {"Paths", "Missing", "default"},
        {"Nowhere", "Port", "default"},
        {"Options", "Range1", "5:42 MHz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "default", ini), c.expected)
            << c.section << "/" << c.key;
    }
    // A file that does not exist reads like a missing key: the caller's default comes back.
    EXPECT_EQ(GetPrivateProfileString("Paths", "Data", "x", dir.Path("absent.ini")), "x");
}

// The size counts the terminating null of a C buffer, so 64 leaves room for 63 of the 70
// characters. Without a size the value comes back whole.
TEST(Profile, FixedBufferCutsAtSizeMinusOne) {
    TempDir dir;
    std::string long64(70, 'x');
    std::string ini = dir.Write("a.ini", "[Options]\nNotch1=" + long64 + "\n");
    EXPECT_EQ(GetPrivateProfileString("Options", "Notch1", "N/A", ini, 64), std::string(63, 'x'));
    EXPECT_EQ(GetPrivateProfileString("Options", "Notch1", "N/A", ini), long64);
}

// Reading stops at the first character that is not part of the number, so "12abc" is 12 and "abc"
// is 0 rather than the default. The default is used when the value is empty or the key is missing;
// a 0x prefix is read as hexadecimal, 0x1F being 31.
TEST(Profile, IntegersFollowTheProfileRules) {
    TempDir dir;
    std::string ini = dir.Write("a.ini", "[S]\nA=42\nB= -7 \nC=12abc\nD=abc\nE=\nF=0x1F\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "A", 1, ini), 42);
    EXPECT_EQ(GetPrivateProfileInt("S", "B", 1, ini), -7);
    EXPECT_EQ(GetPrivateProfileInt("S", "C", 1, ini), 12);
    EXPECT_EQ(GetPrivateProfileInt("S", "D", 1, ini), 0);
    EXPECT_EQ(GetPrivateProfileInt("S", "E", 1, ini), 1); // empty value: the default
    EXPECT_EQ(GetPrivateProfileInt("S", "F", 1, ini), 31);
    EXPECT_EQ(GetPrivateProfileInt("S", "G", 5, ini), 5);
}

// A replaced key keeps its spelling in the file, "Port" and not "PORT". A new key goes after the
// last key of its section, before the blank line that ends it, and a new section goes to the end
// of the file. The untouched baud line keeps its blanks.
TEST(Profile, WriteReplacesKeepsEverythingElseAndAddsWhereNeeded) {
    TempDir dir;
    std::string ini = dir.Write("Vorlane.ini", kSample);
    ASSERT_TRUE(WritePrivateProfileString("COMMUNICATION", "PORT", "7", ini));
    ASSERT_TRUE(WritePrivateProfileString("Communication", "PortUsed", "7", ini));
    ASSERT_TRUE(WritePrivateProfileString("Previous", "Technician", "A. Tester", ini));
    EXPECT_EQ(TempDir::Read(ini), "; settings of the test bench\r\n"
                                  "[Communication]\r\n"
                                  "Port=7\r\n"
                                  "  baud =  19200  \r\n"
                                  "PortUsed=7\r\n"
                                  "\r\n"
                                  "[Paths]\r\n"
                                  "Data=/srv/npr/data\r\n"
                                  "Title=\"quoted value\"\r\n"
                                  "Eq=a=b\r\n"
                                  "Empty=\r\n"
                                  "\r\n"
                                  "[Options]\r\n"
                                  "Range1=5:42 MHz\r\n"
                                  "[Previous]\r\n"
                                  "Technician=A. Tester\r\n");
}

TEST(Profile, WriteCreatesFileAndKeepsLfFiles) {
    TempDir dir;
    std::string ini = dir.Path("new.ini");
    ASSERT_TRUE(WritePrivateProfileString("Sweep", "Range", "2", ini));
    // A new file gets CRLF line ends, while the file below keeps its LF. There the last line is
    // closed first, as otherwise the new key would run on as "Range=1Notch=4".
    EXPECT_EQ(TempDir::Read(ini), "[Sweep]\r\nRange=2\r\n");

    std::string lf = dir.Write("lf.ini", "[Sweep]\nRange=1"); // no final line end
    ASSERT_TRUE(WritePrivateProfileString("Sweep", "Notch", "4", lf));
    EXPECT_EQ(TempDir::Read(lf), "[Sweep]\nRange=1\nNotch=4\n");
}

// A key written with the value it already has leaves the file as it is: not replaced by a new
// file (its inode stays), so a run that stores the same values again costs no disk write.
TEST(Profile, WritingTheSameValueAgainLeavesTheFileAlone) {
    TempDir dir;
    const std::string ini = dir.Write("Vorlane.ini", "[Sweep]\r\nRange=2\r\n");
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    // The section name differs from the file's only in case, so this still finds the stored 2 and
    // counts as the same value.
    ASSERT_TRUE(WritePrivateProfileString("sweep", "Range", "2", ini));
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ASSERT_TRUE(WritePrivateProfileString("Sweep", "Range", "3", ini));
    EXPECT_EQ(TempDir::Read(ini), "[Sweep]\r\nRange=3\r\n");
}

// The value is cut at its first line break. Written whole, this one would add a [Communication]
// section with a Port key that later reads would take as a real setting.
TEST(Profile, ValueWithLineBreakCannotAddLines) {
    TempDir dir;
    std::string ini = dir.Path("a.ini");
    ASSERT_TRUE(
        WritePrivateProfileString("Previous", "Notes", "one\r\n[Communication]\r\nPort=9", ini));
    EXPECT_EQ(TempDir::Read(ini), "[Previous]\r\nNotes=one\r\n");
}

// The folder is missing, so the file cannot be created; the caller learns of it from the false
// result.
TEST(Profile, UnwritableFileIsReportedAndLeftAlone) {
    TempDir dir;
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir.Path("no/such/dir/a.ini")));
}

// Floats take the leading number as integers do, so "45.5dB" is 45.5, but text without a number
// falls back to the default: "abc" gives 30 here, where the integer read gives 0.
TEST(Profile, ApplicationProfileAndFloats) {
    TempDir dir;
    std::string ini =
        dir.Write("Vorlane.ini", "[Graph]\nSpecLimit=45.5dB\nYmin=\nXmin=  -30\nYmax=abc\n");
    const Profile settings(ini);
    EXPECT_FLOAT_EQ(settings.GetProfileFloat("Graph", "SpecLimit", 60.0f), 45.5f);
    EXPECT_FLOAT_EQ(settings.GetProfileFloat("Graph", "Ymin", 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(settings.GetProfileFloat("Graph", "Xmin", -50.0f), -30.0f);
    EXPECT_FLOAT_EQ(settings.GetProfileFloat("Graph", "Ymax", 30.0f), 30.0f);
    EXPECT_FLOAT_EQ(settings.GetProfileFloat("Graph", "Xmax", 10.0f), 10.0f);
    ASSERT_TRUE(settings.WriteProfileInt("Sweep", "Notch", 3));
    EXPECT_EQ(settings.GetProfileInt("sweep", "notch", 1), 3);
    ASSERT_TRUE(settings.WriteProfileString("Paths", "List", "Amp12"));
    EXPECT_EQ(settings.GetProfileString("Paths", "List", "Sample"), "Amp12");

    // Another file in the same process is another program's settings.
    const Profile other(dir.Path("Other.ini"));
    // The key was just stored as 3 in the first file; getting the default 1 shows that the two
    // profiles share no values.
    EXPECT_EQ(other.GetProfileInt("Sweep", "Notch", 1), 1);
    // A profile without a file reads every default and writes nothing.
    EXPECT_EQ(Profile().GetProfileString("Paths", "List", "Sample"), "Sample");
}

// A station's site-wide defaults: a key the user's file holds wins (even when it is empty), a
// key it lacks comes from the defaults, a key neither holds is the caller's default, and a
// write goes to the user's file and never to the defaults.
TEST(Profile, SiteDefaultsStandBehindTheUsersOwnFile) {
    TempDir dir;
    const std::string site = dir.Write("site.ini", "[Communication]\nBaud=19200\nPort=4\n"
                                                   "[Sweep]\nMaxInput=5.5\n[Paths]\nList=Line\n");
    const std::string mine = dir.Write("mine.ini", "[Communication]\nPort=2\n[Paths]\nList=\n");
    const Profile settings(mine, site);
    EXPECT_EQ(settings.GetProfileInt("Communication", "Port", 1), 2);
    EXPECT_EQ(settings.GetProfileInt("communication", "baud", 9600), 19200);
    EXPECT_FLOAT_EQ(settings.GetProfileFloat("Sweep", "MaxInput", 99.0f), 5.5f);
    // The site file has "Line" for this key, but the empty entry in the user's file hides it.
    EXPECT_EQ(settings.GetProfileString("Paths", "List", "Sample"), "");
    EXPECT_EQ(settings.GetProfileInt("Sweep", "Temps", 0), 0);

    // Baud came from the site file as 19200 until now. Once written it stands in the user's file,
    // which is asked first, so 9600 is read while the site file keeps its bytes.
    ASSERT_TRUE(settings.WriteProfileInt("Communication", "Baud", 9600));
    EXPECT_EQ(settings.GetProfileInt("Communication", "Baud", 1), 9600);
    EXPECT_EQ(TempDir::Read(site),
              "[Communication]\nBaud=19200\nPort=4\n[Sweep]\nMaxInput=5.5\n[Paths]\nList=Line\n");

    // Without a defaults file, or with one that is missing, only the user's file counts.
    EXPECT_EQ(Profile(mine).GetProfileInt("Sweep", "MaxInput", 7), 7);
    EXPECT_EQ(Profile(mine, dir.Path("none.ini")).GetProfileInt("Sweep", "MaxInput", 7), 7);
}

} // namespace
