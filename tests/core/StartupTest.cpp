/*
 * Checks how start-up turns a program path, a settings file and a command line into a filled
 * ProgramValues. The path yields the settings file and the install directory, a layout yields the
 * default folders, and the settings then replace those defaults key by key. The command line comes
 * last: ParseUnattendedCommandLine fills in the values leniently, and CheckUnattendedArguments
 * then judges the raw arguments together with those values, so it has to run second. Tests that
 * touch files work in a TempDir of their own, and the values object starts fresh for each
 * scenario, so nothing carries over from one to the next.
 */
#include "core/Startup.h"

#include "core/CommandLineCheck.h"
#include "platform/Profile.h"
#include "setup/NprSetup.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The settings file is the program path with its extension replaced by ".ini", or with ".ini"
// appended when there is none: "vorlane.bin" gives "vorlane.ini". The install directory is found
// only when the whole name without extension is "vorlane" in upper, lower or mixed case, which is
// why "MyVorlane" gets its own settings file but no install directory.
TEST(Startup, SettingsFileAndInstallDirectoryFromProgramPath) {
    struct Case {
        const char* program;
        const char* settings;
        const char* installDir;
    } cases[] = {
        {"/opt/KVAX/Vorlane", "/opt/KVAX/Vorlane.ini", "/opt/KVAX/"},
        {"/opt/KVAX/VORLANE", "/opt/KVAX/VORLANE.ini", "/opt/KVAX/"},
        {"/opt/KVAX/vorlane.bin", "/opt/KVAX/vorlane.ini", "/opt/KVAX/"},
        {"/opt/KVAX/Test", "/opt/KVAX/Test.ini", ""},
        {"/opt/My Tools/Vorlane", "/opt/My Tools/Vorlane.ini", "/opt/My Tools/"},
        {"/opt/KVAX/MyVorlane", "/opt/KVAX/MyVorlane.ini", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsFileForProgram(c.program), c.settings) << c.program;
        EXPECT_EQ(InstallDirForProgram(c.program), c.installDir) << c.program;
    }
}

// The first half runs with no settings file on disk, so each folder comes from the layout. The
// second half adds a file that sets two of the keys, to show that the fallback works for each key
// separately.
TEST(Startup, PathDefaultsAndValuesUsedAsWritten) {
    TempDir dir;
    ProgramValues v;
    Profile settings =
        InitProgramValues(dir.Dir() + "Vorlane", ProgramLayoutFor(dir.Dir()), nullptr, {}, v);
    EXPECT_EQ(settings.GetProfileFileName(), dir.Dir() + "Vorlane.ini");
    EXPECT_EQ(v.m_strInstallDir, dir.Dir());
    EXPECT_EQ(v.m_strDataDir, dir.Dir() + "Data/");
    EXPECT_EQ(v.m_strPlansDir, dir.Dir() + "Plans/");
    EXPECT_EQ(v.m_strTablesDir, dir.Dir() + "Tables/");
    EXPECT_EQ(v.m_strListName, "Sample");
    EXPECT_FALSE(v.m_bUnattended);

    // "Plans" is left out on purpose: it must still get its default while Data and List change.
    dir.Write("Vorlane.ini", "[Paths]\r\nData=/srv/results\r\nList=Amp\r\n");
    // A second object is used because values left in v by the first call could hide a key that was
    // not read.
    ProgramValues w;
    InitProgramValues(dir.Dir() + "Vorlane", ProgramLayoutFor(dir.Dir()), nullptr, {}, w);
    EXPECT_EQ(w.m_strDataDir, "/srv/results"); // no separator is added
    EXPECT_EQ(w.m_strPlansDir, dir.Dir() + "Plans/");
    EXPECT_EQ(w.m_strListName, "Amp");
}

// The companion is called vorlane-cli, yet it must open Vorlane.ini and not vorlane-cli.ini, so
// that both programs share one set of folders. It also gets an install directory, although its
// name differs from the one the main program needs for that.
TEST(Startup, CompanionReadsVorlaneIniBesideItself) {
    TempDir dir;
    dir.Write("Vorlane.ini", "[Paths]\r\nPlans=/srv/plans/\r\n");
    ProgramValues v;
    EXPECT_EQ(InitCompanionValues(dir.Dir() + "vorlane-cli", v).GetProfileFileName(),
              dir.Dir() + "Vorlane.ini");
    EXPECT_EQ(v.m_strInstallDir, dir.Dir());
    EXPECT_EQ(v.m_strPlansDir, "/srv/plans/");
    EXPECT_EQ(v.m_strDataDir, dir.Dir() + "Data/");
}

// The parser reports no errors. Words fill name, list, range and notch in that order, and a switch
// in one of those places uses up the place without its leading sign: {"Amp12", "/p", "3"} turns
// printing on, makes the list "p" and the range 3. "/P" does nothing when it stands alone but
// turns printing on behind four positional arguments.
TEST(Startup, UnattendedCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool unattended;
        bool print;
        const char* file;
        const char* list;
        // Numbers are read from their leading part: "2x" gives 2, "z" gives 0, " -2" gives -2, and
        // 99999999999 is held at 2147483647, the largest int. Values outside the usable range
        // therefore survive parsing and have to be refused by the later check.
        int range;
        int notch;
    } cases[] = {
        {{}, false, false, "", "Sample", 0, 0},
        {{"Amp12", "Sample2", "2", "3", "/p"}, true, true, "Amp12", "Sample2", 2, 3},
        {{"Amp12", "Sample2", "2", "3", "-p"}, true, true, "Amp12", "Sample2", 2, 3},
        {{"Amp12", "Sample2", "2", "3"}, true, false, "Amp12", "Sample2", 2, 3},
        {{"/p"}, true, true, "p", "Sample", 0, 0},
        {{"/x"}, false, false, "", "Sample", 0, 0},
        {{"/P"}, false, false, "", "Sample", 0, 0}, // the parser takes only a lower-case p
        {{"Amp12", "S", "2x", "z", "/P"}, true, true, "Amp12", "S", 2, 0},
        {{"Amp12", "/p", "3"}, true, true, "Amp12", "p", 3, 0},
        {{"Amp12", "S", " -2", "99999999999"}, true, false, "Amp12", "S", -2, 2147483647},
        {{"Amp12", "S", "1", "2", "extra", "-print"}, true, true, "Amp12", "S", 1, 2},
        // Named arguments end the positional ones wherever they begin.
        {{"Amp12", "S", "--serial", "3"}, true, false, "Amp12", "S", 0, 0},
        {{"Amp12", "S", "2", "--notes", "x", "/p"}, true, true, "Amp12", "S", 2, 0},
        {{"--serial", "SN1"}, false, false, "", "Sample", 0, 0},
    };
    for (const Case& c : cases) {
        ProgramValues v;
        // Plays the part of the list name already read from the settings. Rows with no second
        // positional argument show that the parser leaves it alone.
        v.m_strListName = "Sample";
        ParseUnattendedCommandLine(c.args, v);
        // The label is only the first argument, and many rows begin with "Amp12", so the values in
        // a failure message are needed to tell the rows apart.
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(v.m_bUnattended, c.unattended) << label;
        EXPECT_EQ(v.m_bPrint, c.print) << label;
        EXPECT_EQ(v.m_strUnattendedFile, c.file) << label;
        EXPECT_EQ(v.m_strListName, c.list) << label;
        EXPECT_EQ(v.m_nUnattendedRange, c.range) << label;
        EXPECT_EQ(v.m_nUnattendedNotch, c.notch) << label;
    }
}

} // namespace

namespace {

// Every argument of an unattended run is checked before anything is sent: the message names
// the argument and says what is wrong.
TEST(Startup, UnattendedArgumentsAreCheckedBeforeTheRun) {
    // The name limit is asked of this directory instead of being fixed in the test, because it
    // depends on the file system. The suffix takes 25 bytes, so with a limit of 255 the longest
    // name has 230 letters, and one more letter gives 256 and is refused.
    TempDir dir;
    // + "_recovered_999.txt.XXXXXX" (the recovered copy while it is written) just fits
    const std::string longest(FileNameLimit(dir.Dir()) - 25, 'A');
    // The whole message is compared, so a change of wording in the check has to be made here too.
    // An empty problem means the arguments are accepted.
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"Amp12", "Sample", "1", "4", "/p"}, ""},
        {{"Amp12", "Sample", "0", "0"}, ""}, // 0: the definition's own
        {{"Amp12"}, ""},                     // the definition named in the settings
        {{"Amp12", "Sample", "/p"}, ""},     // a switch in a number's place counts as 0
        {{longest, "Sample", "1", "1"}, ""},
        {{"../Amp12", "Sample", "1", "1"},
         "NAME \"../Amp12\" is not a plain file name (it contains \"/\")"},
        {{"..", "Sample", "1", "1"}, "NAME \"..\" is not a plain file name"},
        {{"", "Sample", "1", "1"}, "NAME \"\" is empty"},
        {{longest + "B", "Sample", "1", "1"},
         "NAME \"" + longest + "B\" is too long: " + longest +
             "B_recovered_999.txt.XXXXXX (the longest file made of it) must fit the " +
             std::to_string(FileNameLimit(dir.Dir())) + " bytes the file system allows in a name"},
        {{"Amp12", "../outside", "1", "1"},
         "DEFINITION \"../outside\" is not a plain file name (it contains \"/\"): give the name "
         "of a sweep definition in " +
             dir.Dir() + "Plans/ without \".swp\""},
        {{"Amp12", "Sample", "5", "1"},
         "RANGE \"5\" must be 1 to 4 (or 0: the sweep definition's own)"},
        {{"Amp12", "Sample", "1", "x"},
         "NOTCH \"x\" must be 1 to 4 (or 0: the sweep definition's own)"},
        {{"Amp12", "Sample", "-1", "1"},
         "RANGE \"-1\" must be 1 to 4 (or 0: the sweep definition's own)"},
        {{"Amp12", "Sample", "1", "-1"},
         "NOTCH \"-1\" must be 1 to 4 (or 0: the sweep definition's own)"},
        {{"Amp12", "Sample", "01", "1"},
         "RANGE \"01\" must be 1 to 4 (or 0: the sweep definition's own)"},
        {{"Amp12", "Sample", "--serial", "SN1", "/p", "--model=", "--notes", "--"}, ""},
        {{"Amp12", "Sample", "1", "--serial", "7", "9"},
         "argument \"9\" after the named arguments: NAME, DEFINITION, RANGE and NOTCH come "
         "first"},
        {{"Amp12", "Sample", "--sereal", "SN1"},
         "unknown argument \"--sereal\": the named arguments are --model, --serial, "
         "--technician and --notes"},
        {{"Amp12", "Sample", "--serial"}, "--serial needs a text: --serial TEXT"},
        {{"Amp12", "Sample", "--serial", "--model", "M"}, "--serial needs a text: --serial TEXT"},
        {{"Amp12", "Sample", "--serial", "A", "--serial=B"}, "--serial is given twice"},
        {{"Amp12", "Sample", "--notes", "a\nb"},
         "--notes holds a line break or another control character: a header text is one line"},
        {{"--technician=Jo"},
         "--technician is for an unattended run: NAME and DEFINITION come "
         "before it"},
        // The positional arguments are checked first.
        {{"Amp12", "Sample", "7", "--sereal"},
         "RANGE \"7\" must be 1 to 4 (or 0: the sweep definition's own)"},
    };
    // The check needs the raw arguments as well as the parsed values, because parsing loses the
    // difference between a typed "0" and a word such as "x": both become 0, but only the first
    // means the definition's own setting. In the same way "01" would parse as 1, yet it is refused
    // as written.
    for (const auto& c : cases) {
        // Cutting the text at 20 characters keeps the trace readable for the rows whose name
        // nearly fills the file-name limit.
        SCOPED_TRACE(c.args.empty() ? std::string() : c.args[0].substr(0, 20));
        ProgramValues values;
        // Both directories matter to the expected texts: the name limit in the "too long" message
        // is that of the data directory, and the plans directory is quoted in the DEFINITION
        // message.
        values.m_strDataDir = dir.Dir();
        values.m_strPlansDir = dir.Dir() + "Plans/";
        values.m_strListName = "Sample";
        ParseUnattendedCommandLine(c.args, values);
        EXPECT_EQ(CheckUnattendedArguments(c.args, values), c.problem);
    }
}

// The unit's identity by name after the positional arguments: as file text (Windows-1252),
// "?" for a character the code page lacks.
TEST(Startup, NamedArgumentsFillTheHeaderTexts) {
    // Both spellings are covered, "--serial TEXT" and "--model=TEXT", and the "-p" between them
    // neither ends the named arguments nor becomes the text of one. Spaces, quotes and semicolons
    // are kept as they were given.
    ProgramValues v;
    ParseUnattendedCommandLine({"Amp12", "Sample", "1", "1", "--serial", "SN 1001; DROP TABLE",
                                "--model=Amp \"12\"", "-p", "--technician", "J. M\xC3\xBCller",
                                "--notes", "5 \xE2\x80\x93 42 MHz \xE2\x84\x96"},
                               v);
    EXPECT_TRUE(v.m_bPrint);
    EXPECT_EQ(v.m_nUnattendedNotch, 1);
    EXPECT_EQ(v.m_strArgSerial, "SN 1001; DROP TABLE");
    EXPECT_EQ(v.m_strArgModel, "Amp \"12\"");
    // Two UTF-8 bytes, C3 BC, become the single byte FC. In the notes the three-byte dash becomes
    // 96, while the numero sign has no place in the code page and turns into one "?", not three.
    EXPECT_EQ(v.m_strArgTechnician, "J. M\xFCller");
    EXPECT_EQ(v.m_strArgNotes, "5 \x96 42 MHz ?");

    ProgramValues none;
    ParseUnattendedCommandLine({"Amp12", "Sample", "--serial", ""}, none);
    EXPECT_EQ(none.m_strArgSerial, ""); // given empty: the serial is cleared
    // The header texts are optional values: an argument that was not given stays unset, which
    // differs from one given as an empty text.
    EXPECT_FALSE(none.m_strArgModel.has_value());
}

// A label that is missing and one that is present but empty both read as "N/A". Longer labels are
// cut to 63 characters, which the 80 nines of Notch2 show.
TEST(Startup, OptionsLabelsComeFromVorlaneIniInTheInstallDirectory) {
    TempDir dir;
    dir.Write("Vorlane.ini",
              "[Options]\r\nRange1=5:42 MHz\r\nNotch1=\r\nNotch2=" + std::string(80, '9') + "\r\n");
    // A program file not called Vorlane has its own settings file, which plays no part.
    dir.Write("Test.ini", "[Options]\r\nRange1=wrong\r\n");
    ProgramValues v;
    // Only the install directory is set, since the name of the options file is derived from it.
    v.m_strInstallDir = dir.Dir();
    const Profile options(v.OptionsFileName());
    EXPECT_EQ(ReadOptionsLabel(options, "Range1"), "5:42 MHz");
    EXPECT_EQ(ReadOptionsLabel(options, "Notch1"), "N/A");
    EXPECT_EQ(ReadOptionsLabel(options, "Range2"), "N/A");
    EXPECT_EQ(ReadOptionsLabel(options, "Notch2"), std::string(63, '9'));
    // The two profiles disagree about Range1 on purpose. Getting "5:42 MHz" proves that the setup
    // takes its labels from the second one, even though the first has the same section and key.
    CNprSetup setup(Profile(dir.Path("Test.ini")), options);
    EXPECT_EQ(setup.GetFreqRange(), "5:42 MHz");
}

} // namespace

TEST(Startup, InstalledProgramUsesTheUsersSettingsAndFolders) {
    TempDir dir;
    // The sample plan has to exist before InitProgramSettings runs, because that call copies it
    // into the user's own Plans folder, where it is read back below.
    dir.Write("usr/share/vorlane/Plans/Sample.swp", "Version=4\r\n");
    // Only a home directory is passed, so settings are expected under .config and data under
    // .local/share inside it. The install directory remains the program's own folder, and the
    // header picture is taken from the shared folder.
    const ProgramLayout layout = MakeProgramLayout(
        dir.Path("usr/bin"), true, UserBaseDirsFrom(dir.Path("home").c_str(), nullptr, nullptr));
    const std::string config = dir.Path("home/.config/vorlane/");
    const std::string user = dir.Path("home/.local/share/vorlane/");

    ProgramValues v;
    Profile settings = InitProgramSettings(dir.Path("usr/bin/Vorlane"), layout, nullptr, v);
    EXPECT_EQ(settings.GetProfileFileName(), config + "Vorlane.ini");
    EXPECT_EQ(v.m_strInstallDir, dir.Path("usr/bin/")); // Brondel is started from there
    EXPECT_EQ(v.m_strDataDir, user + "Data/");
    EXPECT_EQ(v.m_strPlansDir, user + "Plans/");
    EXPECT_EQ(v.m_strTablesDir, user + "Tables/");
    EXPECT_EQ(v.OptionsFileName(), config + "Vorlane.ini");
    EXPECT_EQ(v.HeaderPictureFile(), dir.Path("usr/share/vorlane/header.bmp"));
    // The copy is compared with its line ends, so a conversion of CR LF on the way would be
    // noticed.
    EXPECT_EQ(TempDir::Read(user + "Plans/Sample.swp"), "Version=4\r\n");

    // The user's own "Paths" still count; VORLANE_SETTINGS still names another file.
    dir.Write("home/.config/vorlane/Vorlane.ini", "[Paths]\nData=/srv/results/\n");
    ProgramValues w;
    InitProgramSettings(dir.Path("usr/bin/Vorlane"), layout, nullptr, w);
    EXPECT_EQ(w.m_strDataDir, "/srv/results/");
    // The named file replaces the user's settings file as a whole, even though that one exists by
    // now.
    ProgramValues o;
    EXPECT_EQ(InitProgramSettings(dir.Path("usr/bin/Vorlane"), layout, "/tmp/x.ini", o)
                  .GetProfileFileName(),
              "/tmp/x.ini");

    // The command-line tool reads the same file.
    ProgramValues c;
    EXPECT_EQ(InitCompanionValues(dir.Path("usr/bin/vorlane-cli"), layout, c).GetProfileFileName(),
              config + "Vorlane.ini");
    EXPECT_EQ(c.m_strDataDir, "/srv/results/");
}

// With the layout of a plain folder, the settings, data, options and header picture all resolve to
// the program's own directory, and nothing is looked up under a home directory.
TEST(Startup, PortableProgramKeepsEverythingBesideIt) {
    TempDir dir;
    ProgramValues v;
    const ProgramLayout layout = ProgramLayoutFor(dir.Dir());
    Profile settings = InitProgramSettings(dir.Dir() + "Vorlane", layout, "", v);
    EXPECT_EQ(settings.GetProfileFileName(), dir.Dir() + "Vorlane.ini");
    EXPECT_EQ(v.m_strDataDir, dir.Dir() + "Data/");
    EXPECT_EQ(v.OptionsFileName(), dir.Dir() + "Vorlane.ini");
    EXPECT_EQ(v.HeaderPictureFile(), dir.Dir() + "header.bmp");
}
