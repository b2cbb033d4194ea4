/*
 * Checks how a sweep definition is built from settings, read from text in four file versions,
 * written back as text, and saved to disk, along with the line readers, unit conversions and step
 * counts underneath. Most cases construct a CNprSetup from the fixture's settings and pass it
 * through Serialize with an in-memory archive, so the archive's direction decides whether fields
 * are filled or text is produced. LoadSetupFile and SaveSetupFile cover the same path with real
 * files. Writing is not free of side effects: it sets the definition's file name and, with
 * auto-scale on, its X range, so the order of writes and field checks matters.
 */
#include "setup/NprSetup.h"

#include "fileformat/LineReaders.h"
#include "fileformat/PowerUnits.h"
#include "platform/AtomicFile.h"
#include "setup/SetupFile.h"
#include "toolkit/SettingsFixture.h"

#include <cerrno>
#include <cmath>

namespace {

// SETUP_FIXTURES is a string literal macro, which is why it can be added to a std::string here and
// pasted directly in front of a file name elsewhere.
std::string Fixture(const std::string& name) {
    return TempDir::Read(SETUP_FIXTURES + name);
}

// Takes the definition by non-const reference because storing changes it: the last part of the
// path becomes m_strFileName, and auto-scale recomputes m_fXMin and m_fXMax.
std::string Written(CNprSetup& setup, const std::string& path = "/plans/out.swp") {
    LineArchive ar = LineArchive::ForStoring(path);
    setup.Serialize(ar);
    return ar.Data();
}

// Passes on the result of Serialize, which is false for a version it cannot read. Callers can
// leave lines out at the end of the text, since reading past the end yields empty lines.
bool ReadText(CNprSetup& setup, const std::string& text, const std::string& path = "/p/t.swp") {
    LineArchive ar = LineArchive::ForLoading(text, path);
    return setup.Serialize(ar);
}

using NprSetup = SettingsTest;

TEST_F(NprSetup, NewDocumentWithoutSettingsWritesTheDefaults) {
    CNprSetup setup(m_settings, m_settings);
    EXPECT_EQ(setup.m_nVersion, 4);
    EXPECT_EQ(setup.m_nSegments, 1);
    EXPECT_EQ(setup.m_nTotalSteps, 0);
    EXPECT_EQ(setup.m_nUnits, 0);
    EXPECT_TRUE(setup.m_bAuto);
    EXPECT_EQ(setup.m_strFreqRange, "N/A");
    EXPECT_EQ(setup.m_strNotchFreq, "N/A");
    // The whole text is compared, so line order, CRLF ends, tabs and decimals are all fixed: one
    // decimal for the two limits, two for the graph and X values and the rows. XMin and XMax
    // repeat the single default segment, -50 to 10.
    EXPECT_EQ(Written(setup), "Version=4\r\n"
                              "Title=\r\n"
                              "SpecLimit=60.0\r\n"
                              "RangeLimit=0.0\r\n"
                              "GraphMin=5.00\r\n"
                              "GraphMax=30.00\r\n"
                              "XMin=-50.00\r\n"
                              "XMax=10.00\r\n"
                              "Auto=1\r\n"
                              "Units=dBm\r\n"
                              "FreqRange=N/A\r\n"
                              "NotchFreq=N/A\r\n"
                              "Segments=1\r\n"
                              "Min\tMax\tStep\r\n"
                              "-50.00\t10.00\t1.00\r\n");
    EXPECT_EQ(setup.m_strFileName, "out.swp");
}

TEST_F(NprSetup, ConstructionTakesGraphAndOptionsSettings) {
    // Xmin and Xmax from the settings end up in the first segment, not just in the plot range, as
    // the checks on m_Segments[0] show.
    WriteSettings("[Graph]\r\nSpecLimit=44.5\r\nRangeLimit=abc\r\nYmin=1\r\nYmax=2\r\n"
                  "Xmin=-33\r\nXmax=7.5\r\nUnits=dBmV/Hz\r\n"
                  "[Options]\r\nRange1=5:65 MHz\r\nNotch1=\r\n");
    CNprSetup setup(m_settings, m_settings);
    EXPECT_FLOAT_EQ(setup.m_fSpecLimit, 44.5f);
    EXPECT_FLOAT_EQ(setup.m_fRangeLimit, 0.0f); // not a number: the default
    EXPECT_FLOAT_EQ(setup.m_fGraphMin, 1.0f);
    EXPECT_FLOAT_EQ(setup.m_fGraphMax, 2.0f);
    EXPECT_FLOAT_EQ(setup.m_Segments[0].fMin, -33.0f);
    EXPECT_FLOAT_EQ(setup.m_Segments[0].fMax, 7.5f);
    EXPECT_EQ(setup.m_nUnits, 3);
    EXPECT_EQ(setup.m_strFreqRange, "5:65 MHz");
    EXPECT_EQ(setup.m_strNotchFreq, "N/A"); // present but empty
}

// Every version read from its fixture: the positional layout, the settings defaults for the
// lines an old version lacks, the X range widened by the segments and the step counts.
TEST_F(NprSetup, ReadsEveryVersion) {
    // One row per fixture with the values expected after loading. A wrong line position in one
    // version's layout shifts the values after it, so nearly every field is compared.
    struct Case {
        const char* file;
        int version;
        const char* title;
        float spec, range, gmin, gmax, xmin, xmax;
        bool autoX;
        int units;
        const char* freq;
        int segments, totalSteps;
    } cases[] = {
        {"v1.swp", 1, "Old amp", 60, 0, 5, 30, -60, 12, true, 0, "N/A", 2, 51},
        {"v2.swp", 2, "Two = halves", 45.5f, 0, 10, 55, -50, 10, true, 0, "N/A", 1, 300},
        {"v3.swp", 3, "Three", 42, 0, 0, 60, -50, 10, true, 4, "N/A", 2, 2},
        {"v4.swp", 4, "Amp line 4", 41.5f, 12, 20, 60, -45, 15, false, 1, "5:65 MHz", 3, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new definition for each case keeps values from the previous file from standing in for
        // lines that an older version lacks.
        CNprSetup setup(m_settings, m_settings);
        // Starts at the opposite of the expected result, so the check proves that the loader set
        // it.
        bool recognised = false;
        ASSERT_TRUE(LoadSetupFile(SETUP_FIXTURES + std::string(c.file), setup, &recognised));
        EXPECT_TRUE(recognised);
        EXPECT_EQ(setup.m_nVersion, c.version);
        EXPECT_EQ(setup.m_strTitle, c.title);
        EXPECT_EQ(setup.m_strFileName, c.file);
        EXPECT_FLOAT_EQ(setup.m_fSpecLimit, c.spec);
        EXPECT_FLOAT_EQ(setup.m_fRangeLimit, c.range);
        EXPECT_FLOAT_EQ(setup.m_fGraphMin, c.gmin);
        EXPECT_FLOAT_EQ(setup.m_fGraphMax, c.gmax);
        EXPECT_FLOAT_EQ(setup.m_fXMin, c.xmin);
        EXPECT_FLOAT_EQ(setup.m_fXMax, c.xmax);
        EXPECT_EQ(setup.m_bAuto, c.autoX);
        EXPECT_EQ(setup.m_nUnits, c.units);
        EXPECT_EQ(setup.m_strFreqRange, c.freq);
        EXPECT_EQ(setup.m_nSegments, c.segments);
        EXPECT_EQ(setup.m_nTotalSteps, c.totalSteps);
    }
}

TEST_F(NprSetup, OldVersionIsWrittenAsCompleteVersion4) {
    CNprSetup setup(m_settings, m_settings);
    ASSERT_TRUE(LoadSetupFile(SETUP_FIXTURES "v1.swp", setup));
    // The comparison is byte for byte, so a change to the written format or to the defaults that
    // fill lines absent from the old file also needs a new golden file.
    EXPECT_EQ(Written(setup), Fixture("v1-as-v4.golden.swp"));
}

// Auto must be off for this round trip: the stored range of -45 to 15 is then kept, whereas
// auto-scale would replace it with the range of the segments.
TEST_F(NprSetup, Version4WithAutoOffIsWrittenBackUnchanged) {
    CNprSetup setup(m_settings, m_settings);
    ASSERT_TRUE(LoadSetupFile(SETUP_FIXTURES "v4.swp", setup));
    EXPECT_EQ(Written(setup), Fixture("v4.swp"));
}

TEST_F(NprSetup, LfAndCrLfLineEndsReadAlike) {
    std::string crlf = Fixture("v4.swp");
    std::string lf;
    for (char c : crlf) {
        if (c != '\r') {
            lf += c;
        }
    }
    CNprSetup a(m_settings, m_settings);
    CNprSetup b(m_settings, m_settings);
    ASSERT_TRUE(ReadText(a, crlf));
    ASSERT_TRUE(ReadText(b, lf));
    // Comparing the written texts covers all stored fields at once, without a list that must grow
    // with the format.
    EXPECT_EQ(Written(a), Written(b));
}

// Loading succeeds here although the content is not recognised; the two results are separate. The
// unreadable state is no segments and reversed ranges, with the minimum at 1000 above the maximum
// at -1000.
TEST_F(NprSetup, FileWithoutVersionLineMarksTheDefinitionUnreadable) {
    CNprSetup setup(m_settings, m_settings);
    bool recognised = true;
    ASSERT_TRUE(LoadSetupFile(SETUP_FIXTURES "noversion.swp", setup, &recognised));
    EXPECT_FALSE(recognised);
    EXPECT_EQ(setup.m_nSegments, 0);
    EXPECT_FLOAT_EQ(setup.m_fXMin, 1000.0f);
    EXPECT_FLOAT_EQ(setup.m_fXMax, -1000.0f);
    EXPECT_FLOAT_EQ(setup.m_fGraphMin, 1000.0f);
    EXPECT_FLOAT_EQ(setup.m_fGraphMax, -1000.0f);
    EXPECT_EQ(setup.m_strTitle, "");
    EXPECT_EQ(setup.m_strFileName, "noversion.swp");

    // A '=' on the first line is read as the version even when "Version" is missing.
    CNprSetup other(m_settings, m_settings);
    // The number is stored before it is rejected, so m_nVersion holds 7 even though the read
    // failed.
    EXPECT_FALSE(ReadText(other, "Revision=7\r\n"));
    EXPECT_EQ(other.m_nVersion, 7);
    // "Version" without a number keeps the version: read as a version 4 layout.
    CNprSetup noNumber(m_settings, m_settings);
    EXPECT_TRUE(ReadText(noNumber, "Version=\r\nTitle=T\r\nSpecLimit=1\r\nRangeLimit=2\r\n"));
    EXPECT_EQ(noNumber.m_nVersion, 4);
    EXPECT_FLOAT_EQ(noNumber.m_fRangeLimit, 2.0f);
}

TEST_F(NprSetup, EmptyFileKeepsTheConstructionDefaultsAndMissingFileFails) {
    std::string path = m_dir.Write("empty.swp", "");
    CNprSetup setup(m_settings, m_settings);
    bool recognised = true;
    // An empty file counts as loaded but not recognised, and the definition stays as constructed,
    // including its empty file name.
    ASSERT_TRUE(LoadSetupFile(path, setup, &recognised));
    EXPECT_FALSE(recognised);
    EXPECT_EQ(setup.m_nSegments, 1); // the reader was not called
    EXPECT_EQ(setup.m_strFileName, "");
    EXPECT_FALSE(LoadSetupFile(m_dir.Path("missing.swp"), setup));
    EXPECT_FALSE(LoadSetupFile(m_dir.Dir(), setup)); // a directory is no file
}

TEST_F(NprSetup, AutoScaleWritesTheSegmentRangeAndEmptyDefinitionGetsSentinels) {
    CNprSetup setup(m_settings, m_settings);
    setup.m_nSegments = 2;
    // The range takes the lowest fMin and the highest fMax separately. Here that is min(-10, 5) =
    // -10 and max(-30, -40) = -30, so XMin may lie above XMax when segments run from high to low.
    setup.m_Segments[0] = {-10.0f, -30.0f, 1.0f}; // high to low
    setup.m_Segments[1] = {5.0f, -40.0f, 1.0f};
    std::string text = Written(setup);
    EXPECT_NE(text.find("XMin=-10.00\r\nXMax=-30.00\r\n"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(setup.m_fXMin, -10.0f);

    // With no segments nothing narrows the starting values, so 1000 and -1000 are written as they
    // are.
    setup.m_nSegments = 0;
    text = Written(setup);
    EXPECT_NE(text.find("XMin=1000.00\r\nXMax=-1000.00\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Segments=0\r\nMin\tMax\tStep\r\n"), std::string::npos);
    // The header line is 14 characters long, counting its two tabs and the CRLF, so this proves
    // that the text ends with it.
    EXPECT_EQ(text.substr(text.size() - 14), "Min\tMax\tStep\r\n"); // no rows

    // A high-to-low file read with auto-scale: lowest fMin and highest fMax.
    CNprSetup read(m_settings, m_settings);
    // Version 1 goes straight from the title to the count, then one header line whose text does
    // not matter, then the rows. Spaces separate the numbers as well as tabs do.
    ASSERT_TRUE(ReadText(read, "Version=1\nTitle=\nSegments=2\nMin\n-10 -70 1\n-60 20 1\n"));
    EXPECT_FLOAT_EQ(read.m_fXMin, -60.0f);
    EXPECT_FLOAT_EQ(read.m_fXMax, 20.0f);
}

TEST_F(NprSetup, LongTitleIsWrittenWholeOnItsLine) {
    CNprSetup setup(m_settings, m_settings);
    setup.m_strTitle = std::string(200, 'T');
    std::string text = Written(setup);
    // Matching the start of the next line too shows that the title was neither cut nor wrapped.
    EXPECT_NE(text.find("Title=" + std::string(200, 'T') + "\r\nSpecLimit="), std::string::npos);
    CNprSetup back(m_settings, m_settings);
    ASSERT_TRUE(ReadText(back, text));
    EXPECT_EQ(back.m_strTitle, setup.m_strTitle);
}

TEST_F(NprSetup, SegmentRowsAndCounts) {
    // Over 100 segments: the first 100 are read and the table is never overrun.
    std::string text = "Version=1\r\nTitle=Many\r\nSegments=150\r\nMin\tMax\tStep\r\n";
    for (int i = 0; i < 150; ++i) {
        text += "-10\t0\t1\r\n";
    }
    CNprSetup many(m_settings, m_settings);
    ASSERT_TRUE(ReadText(many, text));
    EXPECT_EQ(many.m_nSegments, 100);
    // Each row from -10 to 0 in steps of 1 has 11 points, and the 100 rows kept give 1100.
    EXPECT_EQ(many.m_nTotalSteps, 1100);
    EXPECT_NE(Written(many).find("Segments=100\r\n"), std::string::npos);
    // ... but such a table is not swept: it announced rows the table cannot hold.
    EXPECT_FALSE(many.IsTableIntact());
    EXPECT_FALSE(many.IsSweepable());

    // Short rows keep the fields they do not reach; a file ending early leaves rows unchanged;
    // no '=' on the count line reads no rows; an unparsable step keeps the old one.
    CNprSetup partial(m_settings, m_settings);
    // Recognisable values are placed in the second segment beforehand, so fields that the row
    // fails to set can be told apart from fields that were reset.
    partial.m_Segments[1] = {1.0f, 2.0f, 3.0f};
    // The first row has no step, so the step stays 1. In the second row parsing stops at "x": only
    // fMin becomes -30, and the 9 after it is not used as the step. The third row is absent and
    // stays at 0.
    ASSERT_TRUE(ReadText(partial, "Version=1\nT=\nSegments=3\nhdr\n-20\t-10\n-30 x 9\n"));
    EXPECT_EQ(partial.m_nSegments, 3);
    EXPECT_FLOAT_EQ(partial.m_Segments[0].fMin, -20.0f);
    EXPECT_FLOAT_EQ(partial.m_Segments[0].fStep, 1.0f); // the construction default segment
    EXPECT_FLOAT_EQ(partial.m_Segments[1].fMin, -30.0f);
    EXPECT_FLOAT_EQ(partial.m_Segments[1].fMax, 2.0f);
    EXPECT_FLOAT_EQ(partial.m_Segments[1].fStep, 3.0f);
    EXPECT_FLOAT_EQ(partial.m_Segments[2].fMin, 0.0f);
    EXPECT_FALSE(partial.IsSweepable());

    // Sweepable only when every announced row is three finite numbers and there are 1 to 100.
    const struct {
        const char* table;
        bool intact;
        bool sweepable;
    } tables[] = {
        {"Segments=2\nhdr\n-20\t-10\t1\n-10 0 0.5\n", true, true},
        {"Segments=100\nhdr\n", false, false}, // no rows at all
        {"Segments=1\nhdr\nabc def ghi\n", false, false},
        {"Segments=1\nhdr\n-20\t-10\t1x\n", true, true}, // trailing text after the numbers
        {"Segments=1\nhdr\n-20\tnan\t1\n", false, false},
        {"Segments=1\nhdr\n-20\t-10\tinf\n", false, false},
        {"Segments=0\nhdr\n", true, false}, // an empty table: nothing announced is missing
        {"Segments=-2\nhdr\n", false, false},
        {"Segments=100000\nhdr\n-20\t-10\t1\n", false, false},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        CNprSetup setup(m_settings, m_settings);
        // Lines are identified by position and not by key, so "T=" serves as the title line.
        ASSERT_TRUE(ReadText(setup, std::string("Version=1\nT=\n") + t.table));
        EXPECT_EQ(setup.IsTableIntact(), t.intact);
        EXPECT_EQ(setup.IsSweepable(), t.sweepable);
    }

    CNprSetup noEquals(m_settings, m_settings);
    ASSERT_TRUE(ReadText(noEquals, "Version=1\nT=\nSegments 3\nhdr\n-20\t-10\t1\n"));
    // A count line without '=' gives 0, and the row that follows is ignored.
    EXPECT_EQ(noEquals.m_nSegments, 0);

    // Negative counts read no rows.
    CNprSetup negative(m_settings, m_settings);
    ASSERT_TRUE(ReadText(negative, "Version=1\nT=\nSegments=-2\nhdr\n-20\t-10\t1\n"));
    EXPECT_EQ(negative.m_nTotalSteps, 0);
}

// The file reader's count (double quotient, truncated) and the sweep's (float, +0.001).
TEST(SegmentSteps, ReaderAndSweepCounts) {
    struct Case {
        float min, max, step;
        int reader, sweep;
    } cases[] = {
        {-30.0f, 0.0f, 0.1f, 300, 301}, // the float step makes the quotient 299.99999...
        {-40.0f, -20.0f, 2.0f, 11, 11}, {-10.0f, -10.0f, 1.0f, 1, 1},
        {0.0f, 10.0f, 0.0f, 1, 1},   // step 0
        {10.0f, 0.0f, 1.0f, 1, 1},   // end below start
        {0.0f, 10.0f, -1.0f, 1, 1},  // negative step
        {0.0f, 1e30f, 1e-30f, 1, 1}, // quotient beyond the int range
        {0.0f, 3.0f, 0.3f, 10, 11},  // 9.99999... truncates to 9 in the file reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " " << c.step);
        EXPECT_EQ(SegmentStepCount(SweepSegment{c.min, c.max, c.step}), c.reader);
        EXPECT_EQ(SweepStepCount(c.min, c.max, c.step), c.sweep);
    }
}

TEST(LineReaders, KeyedValues) {
    // Each reader call consumes exactly one line, so the calls below must stay in the order of
    // these lines.
    LineArchive ar = LineArchive::ForLoading("Title= a=b \t\r\n"
                                             "no separator\n"
                                             "X= 12.5dB\n"
                                             "X=abc\n"
                                             "N=-7 rest\n"
                                             "N=99999999999\n"
                                             "B=0\n"
                                             "B= 2\n"
                                             "Key:\t  value\twith tab  \n"
                                             "no tab here\n",
                                             "f");
    // Only the first '=' separates key from value; later ones belong to the value, and blanks
    // around it are trimmed.
    EXPECT_EQ(ReadKeyString(ar), "a=b");
    EXPECT_EQ(ReadKeyString(ar), "");
    EXPECT_FLOAT_EQ(ReadKeyFloat(ar), 12.5f);
    // The fallback is used when there is a '=' but no number after it.
    EXPECT_FLOAT_EQ(ReadKeyFloat(ar, 3.0f), 3.0f);
    EXPECT_EQ(ReadKeyInt(ar), -7);
    // A number too large for an int is held at the largest int instead of wrapping round.
    EXPECT_EQ(ReadKeyInt(ar), 2147483647);
    EXPECT_FALSE(ReadKeyBool(ar, true));
    EXPECT_TRUE(ReadKeyBool(ar));
    EXPECT_EQ(ReadAfterTab(ar), "value\twith tab");
    EXPECT_EQ(ReadAfterTab(ar), "");
    // After the end of the file: empty lines, so keyed values are 0 and texts empty.
    EXPECT_EQ(ReadKeyString(ar), "");
    // The fallback of 5 is not used here: a line without '=' gives 0, unlike "X=abc" above.
    EXPECT_FLOAT_EQ(ReadKeyFloat(ar, 5.0f), 0.0f);
    EXPECT_FALSE(ReadKeyBool(ar, true));
}

TEST(PowerUnits, NamesAndConversions) {
    struct Name {
        const char* name;
        // Names must match exactly, including case and blanks. Any other name in this list maps to
        // 4, whereas the unknown number 9 is named as dBm below.
        int units;
    } names[] = {{"dBm", 0}, {"dBmV", 1},  {"dBuV", 2}, {"dBmV/Hz", 3}, {"dBuV/Hz", 4},
                 {"dbm", 4}, {"Watts", 4}, {"", 4},     {" dBm", 4}};
    for (const Name& n : names) {
        EXPECT_EQ(PowerUnitsFromName(n.name), n.units) << n.name;
    }
    EXPECT_STREQ(PowerUnitName(3), "dBmV/Hz");
    EXPECT_STREQ(PowerUnitName(9), "dBm");

    // The bandwidth is the upper minus the lower frequency in MHz, 42 - 5 = 37. Text that holds no
    // such pair also gives 37.
    EXPECT_FLOAT_EQ(BandwidthOfFreqRange("5:42 MHz"), 37.0f);
    EXPECT_FLOAT_EQ(BandwidthOfFreqRange("N/A"), 37.0f);
    EXPECT_FLOAT_EQ(BandwidthOfFreqRange("10:100"), 90.0f);
    EXPECT_FLOAT_EQ(BandwidthOfFreqRange("x:y"), 37.0f);

    // The per-hertz units subtract 10·log10 of the bandwidth in Hz. For 37 MHz that is about 75.68
    // dB, so 0 dBm becomes 108.75 - 75.68 = 33.07 in unit 4.
    const double b = 10.0 * std::log10(37e6);
    struct Conv {
        int units;
        double offset;
    } convs[] = {{0, 0.0}, {1, 48.75}, {2, 108.75}, {3, 48.75 - b}, {4, 108.75 - b}, {7, 0.0}};
    for (const Conv& c : convs) {
        SCOPED_TRACE(c.units);
        float shown = ToPowerUnits(c.units, 37.0f, -20.0f);
        // Exact equality is intended: the conversion has to match a sum made in double and rounded
        // to float once. The way back needs a tolerance because it starts from the rounded value.
        EXPECT_EQ(shown, static_cast<float>(-20.0 + c.offset));
        EXPECT_NEAR(FromPowerUnits(c.units, 37.0f, shown), -20.0f, 1e-5);
    }
    EXPECT_NEAR(ToPowerUnits(4, 37.0f, 0.0f), 33.07f, 0.01f);
    EXPECT_NEAR(ToPowerUnits(3, 37.0f, 0.0f), -26.93f, 0.01f);
}

TEST_F(NprSetup, AccessorsConvertWithTheDefinitionsBandwidth) {
    CNprSetup setup(m_settings, m_settings);
    // The frequency range and units come first because the setters convert with whatever is
    // current when they are called.
    setup.m_strFreqRange = "10:100 MHz";
    setup.SetUnits(4);
    setup.SetMinPower(0, 30.0f);
    const double b = 10.0 * std::log10(90e6);
    // Segments hold dBm whatever the display unit is: 30 in unit 4 at 90 MHz is stored as 30 +
    // 79.54 - 108.75, about 0.79.
    EXPECT_NEAR(setup.m_Segments[0].fMin, 30.0 + b - 108.75, 1e-4);
    EXPECT_NEAR(setup.GetMinPower(0), 30.0f, 1e-4);
    setup.SetXMax(40.0f);
    EXPECT_NEAR(setup.GetXMax(), 40.0f, 1e-4);
    // A step is a difference between two levels, so the unit's offset does not apply and it is
    // returned unconverted.
    EXPECT_FLOAT_EQ(setup.GetStepSize(0), 1.0f);
}

TEST_F(NprSetup, EditorHookRunsAfterAReadOnly) {
    CNprSetup setup(m_settings, m_settings);
    std::string noted;
    // The hook receives the definition after its file name has been set, which the noted text
    // depends on. It captures a local by reference, so that string must outlive the reads.
    setup.m_pfnAfterRead = [&noted](const CNprSetup& s) {
        noted = "Read file: " + s.m_strFileName;
    };
    ReadText(setup, "nothing\n", "/x/bad.swp");
    EXPECT_EQ(noted, "");
    ReadText(setup, "Version=1\nTitle=\n", "/x/good.swp");
    EXPECT_EQ(noted, "Read file: good.swp");
}

TEST_F(NprSetup, SaveReplacesTheFileWholeOrNotAtAll) {
    CNprSetup setup(m_settings, m_settings);
    std::string path = m_dir.Write("plan.swp", "old contents");
    ASSERT_TRUE(SaveSetupFile(path, setup));
    // Written gets the same path as the save, so it leaves the file name at "plan.swp".
    EXPECT_EQ(TempDir::Read(path), Written(setup, path));
    EXPECT_EQ(setup.m_strFileName, "plan.swp");

    CNprSetup other(m_settings, m_settings);
    EXPECT_FALSE(SaveSetupFile(m_dir.Path("no/such/dir/plan.swp"), other));
    // Storing normally sets the file name, so a name that is still empty shows that the failed
    // save left the caller's definition alone.
    EXPECT_EQ(other.m_strFileName, ""); // nothing changed
    // Nor when the file cannot be flushed to the disk.
    const FileSyncFunction sync = SetFileSyncFunction([](int) {
        errno = EIO;
        return -1;
    });
    // EXPECT instead of ASSERT lets the test carry on after a failure, so the line that restores
    // the sync function still runs.
    EXPECT_FALSE(SaveSetupFile(path, other));
    SetFileSyncFunction(sync);
    EXPECT_EQ(other.m_strFileName, "");
    EXPECT_EQ(TempDir::Read(path), Written(setup, path));
}

} // namespace
