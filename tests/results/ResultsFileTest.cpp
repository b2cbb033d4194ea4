/*
 * Checks the text format of results files and the saving and opening around it. Serialize runs in
 * both directions over a LineArchive, so many tests work on strings in memory, while the save and
 * open tests use a temporary folder and stored fixtures. Writing produces version 6; reading
 * accepts versions 1 to 6, fills in what an older one lacks and then analyses the points again.
 * Saving must either complete or leave both the old file and the document's name and modified flag
 * as they were.
 */
#include "results/ResultsFile.h"

#include "platform/AtomicFile.h"
#include "toolkit/SettingsFixture.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The macro is a string literal ending where the file name begins, so tests also join it directly
// to literal names.
std::string Fixture(const std::string& name) {
    return TempDir::Read(RESULTS_FIXTURES + name);
}

// Nothing reaches the disk; the path only labels the archive. Serialize still names the document
// after it, so a test that checks the name later has to pass the right path.
std::string Written(CVorlaneDoc& doc, const std::string& path = "/data/out.txt") {
    LineArchive ar = LineArchive::ForStoring(path);
    doc.Serialize(ar);
    return ar.Data();
}

// The result is false when the first line is not accepted, and the document then has its name and
// path but no content.
bool ReadText(CVorlaneDoc& doc, const std::string& text, const std::string& path = "/d/r.txt") {
    LineArchive ar = LineArchive::ForLoading(text, path);
    return doc.Serialize(ar);
}

using ResultsFile = SettingsTest;

// Compares the whole text, so a change in spacing, decimals, line ends or field order fails here.
TEST_F(ResultsFile, WritesVersion6ByteForByte) {
    CVorlaneDoc doc(m_settings);
    doc.m_strDateSaved = "03/14/26";
    doc.m_strTestName = "Amp";
    doc.m_strModel = "LA-1";
    doc.m_strSerial = "S 9";
    doc.m_strTechnician = "Bench";
    doc.m_strNotes = "line one\r\nline two"; // a line break would shift every later line
    doc.m_strFreqRange = "5:42 MHz";
    doc.m_strNotchFreq = "21.4 MHz";
    // The nearest float lies slightly beyond -62.45, so one decimal gives -62.5 and not -62.4.
    doc.m_fFloor = -62.45f;
    doc.m_fGraphXMin = -50;
    doc.m_fGraphXMax = 10;
    doc.m_fGraphYMin = 0;
    doc.m_fGraphYMax = 60;
    doc.m_fSpecLimit = 40;
    doc.m_fRangeLimit = 15;
    // The unit appears only as a name in the file. Points and graph limits are written as stored:
    // the first input stays -30.00 although dBuV/Hz would show it about 33 higher.
    doc.m_nUnits = 4;
    doc.AddMeasurement(-30.0f, -15.0f, -60.5f, 45.5f);
    // The first four values are tenths and the last two hundredths, so -35 becomes -3.5 and -50
    // becomes -0.50. The second point has no temperatures but still gets zeros, since the columns
    // apply to the whole table.
    doc.SetTemperatures(251, 260, -35, 310, 125, -50);
    doc.AddMeasurement(-29.5f, -14.5f, -60.0f, 45.5f);
    EXPECT_EQ(Written(doc),
              "Version:\t6\r\n"
              "DateSaved:\t03/14/26\r\n"
              "TestName:\tAmp\r\n"
              "Model:\tLA-1\r\n"
              "Serial:\tS 9\r\n"
              "Technician:\tBench\r\n"
              "Notes:\tline one  line two\r\n"
              "FreqRange:\t5:42 MHz\r\n"
              "NotchFreq:\t21.4 MHz\r\n"
              "Samples:\t 2\r\n"
              "Floor:\t -62.5\r\n"
              "Minimum:\t -1\r\n"
              "Maximum:\t -1\r\n"
              "Peak:\t -1\r\n"
              "GraphX:\t -50.00\t 10.00\r\n"
              "GraphY:\t 0.00\t 60.00\r\n"
              "SpecLimit:\t40.00\r\n"
              "RangeLimit:\t15.00\r\n"
              "MinSpecInput:\t-3000.00\r\n"
              "MaxSpecInput:\t-3000.00\r\n"
              "DynamicRange:\t-1.00\r\n"
              "Units:\tdBuV/Hz\r\n"
              "Input\tCarrier\tNoise\tNPR\tNsTmp\tFsTmp\tRxTmp\tDnTmp\tTxComp\tRxComp\r\n"
              "-30.00\t-15.00\t-60.50\t45.50\t25.1\t26.0\t-3.5\t31.0\t1.25\t-0.50\r\n"
              "-29.50\t-14.50\t-60.00\t45.50\t0.0\t0.0\t0.0\t0.0\t0.00\t0.00\r\n");
}

// Runs that save the same name into one folder at the same moment: each gets a file of its own
// holding its own points, and nothing that existed is replaced.
TEST_F(ResultsFile, SavesOfOneNameAtOnceNeverShareOrReplaceAFile) {
    constexpr int kRuns = 4;
    // Which thread gets which name varies, so the contest is repeated in a fresh folder each
    // round.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::string dir = m_dir.Path("race" + std::to_string(round));
        std::filesystem::create_directories(dir);
        std::vector<std::unique_ptr<CVorlaneDoc>> docs;
        for (int i = 0; i < kRuns; ++i) {
            docs.push_back(std::make_unique<CVorlaneDoc>(m_settings));
            // The serial number ties each file to its document, which later exposes a file written
            // by the wrong run.
            docs.back()->m_strSerial = "unit " + std::to_string(i);
            docs.back()->AddMeasurement(-30.0f, -15.0f, -60.5f, 45.5f);
        }
        // Sized before the threads start: each thread writes its own element and the vector never
        // reallocates under them.
        std::vector<std::string> used(kRuns);
        std::vector<std::thread> runs;
        for (int i = 0; i < kRuns; ++i) {
            // The index is captured by value because the loop changes it while the threads are
            // running.
            runs.emplace_back(
                [&, i] { used[i] = SaveResultsFileAsNew(dir + "/Amp12.txt", *docs[i]); });
        }
        for (std::thread& t : runs) {
            t.join();
        }
        // Equal names would collapse in the set, so its size proves that the names are all
        // different.
        EXPECT_EQ(std::set<std::string>(used.begin(), used.end()).size(), std::size_t{kRuns});
        for (int i = 0; i < kRuns; ++i) {
            ASSERT_FALSE(used[i].empty());
            EXPECT_EQ(docs[i]->m_strFilePath, used[i]);
            EXPECT_NE(TempDir::Read(used[i]).find("Serial:\tunit " + std::to_string(i) + "\r\n"),
                      std::string::npos);
        }
        // Nothing else was left in the folder (no temporary files).
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                                std::filesystem::directory_iterator()),
                  kRuns);
    }

    // Whatever exists under a name takes it (a file, a dangling link); all names taken: none.
    const std::string taken = m_dir.Write("taken/A.txt", "keep me");
    // A check that follows links would find nothing under this name, yet it must count as taken.
    // The save therefore goes on to _002.
    ASSERT_EQ(::symlink("nowhere", m_dir.Path("taken/A_001.txt").c_str()), 0);
    CVorlaneDoc doc(m_settings);
    doc.AddMeasurement(-30.0f, -15.0f, -60.5f, 45.5f);
    EXPECT_EQ(SaveResultsFileAsNew(taken, doc), m_dir.Path("taken/A_002.txt"));
    EXPECT_EQ(TempDir::Read(taken), "keep me");
    // Adding 1000 and dropping the first digit pads the number with zeros: 3 becomes 1003 and then
    // 003.
    for (int i = 3; i <= 999; ++i) {
        m_dir.Write("taken/A_" + std::to_string(1000 + i).substr(1) + ".txt", "");
    }
    // Cleared first so that EEXIST can only come from the call below, whose empty result alone
    // does not tell the reason.
    errno = 0;
    EXPECT_EQ(SaveResultsFileAsNew(taken, doc), "");
    EXPECT_EQ(errno, EEXIST);
    // The failed save leaves the path of the earlier successful one in place.
    EXPECT_EQ(doc.m_strFilePath, m_dir.Path("taken/A_002.txt"));
}

// Shows what the format loses: blanks around a text, digits after the second decimal and the
// temperatures.
TEST_F(ResultsFile, RoundTripRestoresTheDocumentButNotTemperatures) {
    CVorlaneDoc doc(m_settings);
    doc.m_strTestName = "  Amp\tline ";
    doc.m_strNotes = "note";
    doc.m_strFreqRange = "10:100 MHz";
    doc.m_strNotchFreq = "30 MHz";
    doc.m_nUnits = 2;
    doc.m_fSpecLimit = 40;
    doc.m_fRangeLimit = 5;
    doc.m_fFloor = -60.0f;
    doc.m_fGraphXMin = -45;
    doc.m_fGraphXMax = 5;
    doc.m_fGraphYMin = 10;
    doc.m_fGraphYMax = 55;
    doc.AddMeasurement(-40.004f, -25.0f, -45.0f, 20.0f);
    doc.SetTemperatures(1, 2, 3, 4, 5, 6);
    // Written out in full this NPR has 31 digits before the point, and it must come back as the
    // same float.
    doc.AddMeasurement(-35.0f, -20.0f, -50.0f, 1e30f); // far longer than any line buffer
    std::string text = Written(doc);

    CVorlaneDoc back(m_settings);
    ASSERT_TRUE(ReadText(back, text));
    // Outer blanks are trimmed, but the inner tab survives although tabs also separate a key from
    // its value.
    EXPECT_EQ(back.m_strTestName, "Amp\tline");
    EXPECT_EQ(back.m_strFreqRange, "10:100 MHz");
    EXPECT_EQ(back.m_strNotchFreq, "30 MHz");
    EXPECT_EQ(back.m_nUnits, 2);
    EXPECT_EQ(back.m_nCount, 2);
    EXPECT_EQ(back.m_fFloor, -60.0f);
    EXPECT_EQ(back.m_fRangeLimit, 5.0f);
    EXPECT_EQ(back.m_fGraphYMax, 55.0f);
    // Two decimals turn -40.004 into -40.00.
    EXPECT_EQ(back.m_pPoints[0].input, -40.0f);
    EXPECT_EQ(back.m_pPoints[1].npr, 1e30f);
    EXPECT_FALSE(back.HasTemperatures());
    // A document without temperatures writes no temperature columns at all, rather than columns of
    // zeros.
    EXPECT_EQ(Written(back).find("NsTmp"), std::string::npos);
}

// Every version from its fixture, with the values an older version lacks filled in and the
// analysis computed again.
TEST_F(ResultsFile, ReadsEveryVersion) {
    // The rows show from which version a value differs from the filled-in one: graph limits from
    // 2, spec limit from 3, units from 4 and required range from 5. Version 5 asks for a range of
    // 12 and so fails with 10.
    struct Case {
        const char* file;
        int version;
        const char* freq;
        const char* notch;
        const char* notes;
        float xmin, xmax, ymin, ymax, spec, range;
        int units;
        // With limit 0 all points of a sweep like -40/20, -35/30, -30/45, -25/50, -20/35 pass. The
        // lower end then comes from points 1 and 2, -35 + 5 * -30 / 15 = -45, and the upper end is
        // the last input, -20.
        float minPassing, maxPassing, dynamicRange;
        bool pass;
    } cases[] = {
        {"v1.txt", 1, "5:42 MHz", "21.4 MHz", "leading space", -50, 20, 0, 110, 0, 0, 0, -45, -20,
         25, true},
        {"v2.txt", 2, "5:42 MHz", "21.4 MHz", "leading space", -45, 5, 10, 60, 0, 0, 0, -45, -20,
         25, true},
        {"v3.txt", 3, "5:42 MHz", "21.4 MHz", "leading space", -45, 5, 10, 60, 40, 0, 0,
         -31.666666f, -21.666666f, 10, true},
        {"v4.txt", 4, "5:42 MHz", "21.4 MHz", "leading space", -45, 5, 10, 60, 40, 0, 4,
         -31.666666f, -21.666666f, 10, true},
        {"v5.txt", 5, "5:42 MHz", "21.4 MHz", "leading space", -45, 5, 10, 60, 40, 12, 1,
         -31.666666f, -21.666666f, 10, false},
        {"v6-lf.txt", 6, "10:100 MHz", "30 MHz", "line\twith tab", -45, 5, 10, 60, 40, 10, 4,
         -31.666666f, -21.666666f, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CVorlaneDoc doc(m_settings);
        // Starts as false so that the true checked below must have come from the call.
        bool recognised = false;
        ASSERT_TRUE(OpenResultsFile(RESULTS_FIXTURES + std::string(c.file), doc, &recognised));
        EXPECT_TRUE(recognised);
        EXPECT_EQ(doc.m_nVersion, c.version);
        EXPECT_EQ(doc.m_strFileName, c.file);
        EXPECT_EQ(doc.m_strFreqRange, c.freq);
        EXPECT_EQ(doc.m_strNotchFreq, c.notch);
        EXPECT_EQ(doc.m_strNotes, c.notes);
        EXPECT_EQ(doc.m_fGraphXMin, c.xmin);
        EXPECT_EQ(doc.m_fGraphXMax, c.xmax);
        EXPECT_EQ(doc.m_fGraphYMin, c.ymin);
        EXPECT_EQ(doc.m_fGraphYMax, c.ymax);
        EXPECT_EQ(doc.m_fSpecLimit, c.spec);
        EXPECT_EQ(doc.m_fRangeLimit, c.range);
        EXPECT_EQ(doc.m_nUnits, c.units);
        EXPECT_EQ(doc.m_nCount, 5);
        EXPECT_EQ(doc.m_pPoints[4].noise, -40.0f);
        EXPECT_FLOAT_EQ(doc.m_fMinPassing, c.minPassing);
        EXPECT_FLOAT_EQ(doc.m_fMaxPassing, c.maxPassing);
        EXPECT_FLOAT_EQ(doc.m_fDynamicRange, c.dynamicRange);
        EXPECT_EQ(doc.m_bPass, c.pass);
        EXPECT_EQ(doc.m_nPeak, 3);
        EXPECT_FALSE(doc.HasTemperatures());
    }
}

// The fraction is dropped, not rounded: 40.7 gives 40. That limit yields a range of 10, while a
// limit of 0 gives 25 for the same file.
TEST_F(ResultsFile, OldFilesTakeTheSpecLimitFromTheSettingsAsAnInteger) {
    WriteSettings("[Graph]\r\nSpecLimit=40.7\r\n");
    CVorlaneDoc doc(m_settings);
    ASSERT_TRUE(OpenResultsFile(RESULTS_FIXTURES "v2.txt", doc));
    EXPECT_EQ(doc.m_fSpecLimit, 40.0f);
    EXPECT_EQ(doc.m_fRangeLimit, 0.0f);
    EXPECT_FLOAT_EQ(doc.m_fDynamicRange, 10.0f);
    EXPECT_TRUE(doc.m_bPass); // any range that exists passes
}

// Whatever version was read, saving converts: the golden file holds the filled-in values together
// with the recomputed analysis.
TEST_F(ResultsFile, Version1IsWrittenAsVersion6) {
    CVorlaneDoc doc(m_settings);
    ASSERT_TRUE(OpenResultsFile(RESULTS_FIXTURES "v1.txt", doc));
    EXPECT_EQ(Written(doc), Fixture("v1-as-v6.golden.txt"));
}

TEST_F(ResultsFile, SampleCountsThatDoNotMatchTheFile) {
    std::string v5 = Fixture("v5.txt");
    // Works on a copy of the text for each call. The 11 replaced characters are exactly the
    // searched text, so the line end after it stays.
    auto withCount = [&v5](const std::string& count) {
        std::string text = v5;
        size_t at = text.find("Samples:\t 5");
        return text.replace(at, 11, "Samples:\t " + count);
    };

    // 0: no points; the analysis stops at once, so the stored dynamic range stays.
    CVorlaneDoc none(m_settings);
    ASSERT_TRUE(ReadText(none, withCount("0")));
    EXPECT_EQ(none.m_nCount, 0);
    // The 10 is the value stored in the file, not a computed one, and the verdict keeps its
    // construction value of false.
    EXPECT_EQ(none.m_fDynamicRange, 10.0f);
    EXPECT_FALSE(none.m_bPass);

    // More than the lines present: the count stays, the missing points are zero.
    CVorlaneDoc more(m_settings);
    ASSERT_TRUE(ReadText(more, withCount("8")));
    // Points 5 to 7 have no line in the file. They count as measured zeros, so later code may see
    // them as real points.
    EXPECT_EQ(more.m_nCount, 8);
    EXPECT_EQ(more.m_pPoints[4].npr, 35.0f);
    EXPECT_EQ(more.m_pPoints[7].input, 0.0f);
    EXPECT_EQ(more.m_pPoints[7].npr, 0.0f);

    // Negative: no points.
    CVorlaneDoc negative(m_settings);
    ASSERT_TRUE(ReadText(negative, withCount("-3")));
    EXPECT_EQ(negative.m_nCount, 0);

    // Far more than the file can hold: bounded, never allocated blindly.
    CVorlaneDoc huge(m_settings);
    ASSERT_TRUE(ReadText(huge, withCount("2147483647")));
    // The count in the file is only a claim, and reserving memory for two thousand million points
    // would fail. It is limited before any storage is made.
    EXPECT_LE(huge.m_nCount, 65536);
    EXPECT_EQ(huge.m_nCapacity, huge.m_nCount);
    EXPECT_EQ(huge.m_pPoints[3].npr, 50.0f);
    // The zero points added behind the real ones do not disturb the result, because the passing
    // run has already ended at the fifth point, with NPR 35.
    EXPECT_FLOAT_EQ(huge.m_fDynamicRange, 10.0f);
}

// Without the version word the rest is not read, so count and date stay as constructed.
TEST_F(ResultsFile, FirstLineDecidesWhetherAnythingIsRead) {
    CVorlaneDoc doc(m_settings);
    EXPECT_FALSE(ReadText(doc, Fixture("noversion.txt"), "/x/y/noversion.txt"));
    EXPECT_EQ(doc.m_nCount, 0);
    EXPECT_EQ(doc.m_strDateSaved, "");
    EXPECT_EQ(doc.m_strFileName, "noversion.txt"); // name and path are set
    EXPECT_EQ(doc.m_strFilePath, "/x/y/noversion.txt");

    // "Version" anywhere in the first word counts; without a number the version stays 6.
    CVorlaneDoc noNumber(m_settings);
    std::string v6 = Fixture("v6-lf.txt");
    // Keeps the fixture from its first line break on, so only the version line is exchanged.
    ASSERT_TRUE(ReadText(noNumber, "MyVersion:" + v6.substr(v6.find('\n'))));
    EXPECT_EQ(noNumber.m_nVersion, 6);
    EXPECT_EQ(noNumber.m_strFreqRange, "10:100 MHz");
    EXPECT_EQ(noNumber.m_nCount, 5);
}

// Case matters and outer blanks do not. A name that is not recognised, or a line without its tab,
// gives 4, unlike GetUnitsName, which treats an unknown index as dBm.
TEST_F(ResultsFile, UnitNamesAreMatchedExactly) {
    std::string v5 = Fixture("v5.txt");
    struct Case {
        const char* line;
        int units;
    } cases[] = {{"Units:\tdBm", 0}, {"Units:\tdBmV/Hz", 3}, {"Units:\tdBuV/Hz", 4},
                 {"Units:\tdbm", 4}, {"Units:\t dBuV  ", 2}, {"Units dBm", 4}};
    for (const Case& c : cases) {
        std::string text = v5;
        // The fixture is in dBmV, and the 11 replaced characters are the key, the tab and that
        // name.
        text.replace(text.find("Units:\tdBmV"), 11, c.line);
        CVorlaneDoc doc(m_settings);
        ASSERT_TRUE(ReadText(doc, text));
        EXPECT_EQ(doc.m_nUnits, c.units) << c.line;
    }
}

// Writing names the document too, not only reading, and only a slash separates directories.
TEST_F(ResultsFile, SerializeNamesTheDocumentAfterItsFile) {
    const char* cases[][2] = {
        {"/srv/data/Amp.txt", "Amp.txt"},
        {"C:\\Data\\Amp.txt", "C:\\Data\\Amp.txt"}, // a backslash is part of the name
        {"Amp.txt", "Amp.txt"},
    };
    for (auto& c : cases) {
        CVorlaneDoc doc(m_settings);
        Written(doc, c[0]);
        EXPECT_EQ(doc.m_strFilePath, c[0]);
        EXPECT_EQ(doc.m_strFileName, c[1]);
    }
}

// Here 0 means success and 1 failure, the reverse of the bool functions around it.
TEST_F(ResultsFile, LoadFromFileNamesTheDocumentOnlyWhenItReads) {
    CVorlaneDoc doc(m_settings);
    EXPECT_EQ(doc.LoadFromFile(m_dir.Path("missing.txt")), 1);
    EXPECT_EQ(doc.m_strFilePath, "");
    EXPECT_EQ(doc.LoadFromFile(RESULTS_FIXTURES "v3.txt"), 0);
    EXPECT_EQ(doc.m_strFileName, "v3.txt");
    EXPECT_EQ(doc.m_strFilePath, RESULTS_FIXTURES "v3.txt");
    EXPECT_EQ(doc.m_nCount, 5);
}

TEST_F(ResultsFile, SaveReplacesWholeOrNothingAndOpenOfAnEmptyFileChangesNothing) {
    CVorlaneDoc doc(m_settings);
    doc.AddMeasurement(-30, -15, -60, 45);
    // Gives the save a flag to clear; a failed save must leave it set, as the second document
    // shows.
    doc.SetModifiedFlag();
    std::string path = m_dir.Write("Amp.txt", "old");
    ASSERT_TRUE(SaveResultsFile(path, doc));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(TempDir::Read(path), Written(doc, path));
    EXPECT_EQ(doc.m_strFilePath, path);
    EXPECT_EQ(doc.m_strFileName, "Amp.txt");
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(m_dir.Dir())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1); // no temporary file left behind

    CVorlaneDoc other(m_settings);
    other.SetModifiedFlag();
    // The folder does not exist, so not even the temporary file can be created.
    EXPECT_FALSE(SaveResultsFile(m_dir.Path("no/such/Amp.txt"), other));
    EXPECT_EQ(other.m_strFilePath, "");
    EXPECT_TRUE(other.IsModified());
    // The temporary file can be made but not renamed over a directory: still nothing changes.
    std::filesystem::create_directory(m_dir.Path("taken"));
    EXPECT_FALSE(SaveResultsFile(m_dir.Path("taken"), other));
    EXPECT_EQ(other.m_strFilePath, "");
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(m_dir.Dir())) {
        // Counts names starting with "taken." and so finds a leftover temporary file without
        // counting the directory, which has no dot.
        entries += entry.path().filename().string().rfind("taken.", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(entries, 0);
    // A file that cannot be flushed to the disk is not saved either; the old file stays.
    const FileSyncFunction sync = SetFileSyncFunction([](int) {
        errno = EIO;
        return -1;
    });
    EXPECT_FALSE(SaveResultsFile(path, other));
    SetFileSyncFunction(sync);
    EXPECT_EQ(other.m_strFilePath, "");
    EXPECT_TRUE(other.IsModified());
    // The file still holds the first document, so the new content was not moved into place before
    // the flush had succeeded.
    EXPECT_EQ(TempDir::Read(path), Written(doc, path));

    CVorlaneDoc empty(m_settings);
    // Starts as true so that the call has to clear it. An empty file counts as opened but not
    // recognised, whereas a missing one makes the open itself fail.
    bool recognised = true;
    ASSERT_TRUE(OpenResultsFile(m_dir.Write("empty.txt", ""), empty, &recognised));
    EXPECT_FALSE(recognised);
    EXPECT_EQ(empty.m_strFilePath, "");
    EXPECT_FALSE(OpenResultsFile(m_dir.Path("missing.txt"), empty));
}

} // namespace

namespace {

// A sweep that ended at its verdict says so at the end of its notes; reading the file back
// makes it the complete test it was, with its planned steps. Notes that only look like the
// note, or an incomplete sweep's, do not.
TEST_F(ResultsFile, EndedAtTheVerdictTravelsInTheNotes) {
    CVorlaneDoc doc(m_settings);
    for (int i = 0; i < 33; ++i) {
        doc.AddMeasurement(-40.0f + static_cast<float>(i), 0.0f, -30.0f, 30.0f);
    }
    // The note combines this with the number of points, giving 33 of 51, so both must be set
    // before it is added.
    doc.m_nPlannedSteps = 51;
    doc.m_bEndedAtVerdict = true;
    doc.m_strNotes = "Range 5:42 MHz Notch 20 MHz";
    doc.AddEndedAtVerdictNote();
    doc.AddEndedAtVerdictNote(); // once only
    EXPECT_EQ(doc.m_strNotes,
              "Range 5:42 MHz Notch 20 MHz - Ended at the verdict: 33 of 51 planned steps");
    // 33 points of 51 would otherwise be an unfinished sweep; the flag makes the difference.
    EXPECT_FALSE(doc.IsIncomplete());

    // The file also stores indices, extremes and range. Without this call the first text would
    // hold construction values and differ from the one written after reading.
    doc.Analyse(); // as the reader does
    const std::string text = Written(doc);
    EXPECT_NE(text.find("Notes:\tRange 5:42 MHz Notch 20 MHz - Ended at the verdict: 33 of 51 "
                        "planned steps\r\n"),
              std::string::npos);
    CVorlaneDoc back(m_settings);
    ASSERT_TRUE(ReadText(back, text));
    EXPECT_TRUE(back.m_bEndedAtVerdict);
    EXPECT_EQ(back.m_nPlannedSteps, 51);
    EXPECT_FALSE(back.IsIncomplete());
    EXPECT_EQ(Written(back), text); // saved again unchanged

    // Without other notes the note stands alone.
    doc.m_strNotes.clear();
    // The separating dash is added only when there is something before it.
    doc.AddEndedAtVerdictNote();
    EXPECT_EQ(doc.m_strNotes, "Ended at the verdict: 33 of 51 planned steps");

    // The first text goes on after the note, the second has no number, and the third claims more
    // points than were planned. Each must be left as ordinary notes, with no planned steps taken
    // from it.
    for (const char* notes : {"Ended at the verdict: 33 of 51 planned steps, said Bob",
                              "Ended at the verdict: many of 51 planned steps",
                              "Ended at the verdict: 60 of 51 planned steps", "plain notes"}) {
        SCOPED_TRACE(notes);
        CVorlaneDoc other(m_settings);
        other.AddMeasurement(-40.0f, 0.0f, -30.0f, 30.0f);
        other.m_strNotes = notes;
        CVorlaneDoc read(m_settings);
        ASSERT_TRUE(ReadText(read, Written(other)));
        EXPECT_FALSE(read.m_bEndedAtVerdict);
        EXPECT_EQ(read.m_nPlannedSteps, 0);
    }
}

} // namespace
