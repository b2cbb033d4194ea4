/*
 * Feeds small sweeps into the results document and checks what it makes of them: the verdict from
 * Analyse, the storage of points and temperatures, the unit conversions and the view callbacks.
 * Points enter through AddMeasurement, while limits and units are plain members that a test sets
 * directly. Analyse must therefore run after the last point and limit are in, and again after a
 * limit changes. Documents built from an empty Profile keep the built-in limits; the construction
 * test uses the settings fixture instead.
 */
#include "results/VorlaneDoc.h"
#include "toolkit/SettingsFixture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Carrier and noise are left out because the loop derives them from these two values.
struct Pt {
    float input;
    float npr;
};

// The cases are filled in by position, so inserting or moving a member here shifts the numbers of
// every case.
struct AnalyseCase {
    const char* name;
    std::vector<Pt> points;
    float spec;
    float range;
    // Point indices, -1 for none. A slope belongs to the later point of its pair: from 20 to 30
    // over an input step of 5 it is 2, which makes index 1 the minimum. Falling slopes do not
    // count, so the drop from 50 to 35 leaves the maximum at 3.
    int minimum, maximum, peak;
    // The two inputs where NPR crosses the spec limit, and their difference. With limit 40 between
    // -35/30 and -30/45 the lower end is -35 + 5 * 10 / 15 = -31.67. The difference stays 0 unless
    // both ends were found.
    float minPassing, maxPassing, dynamicRange;
    // Needs both ends as well as enough range: the case where only the last point passes has range
    // 0 against a required 0 and still fails.
    bool pass;
};

// Marks an end that was not found, negative for the lower end and positive for the upper one.
constexpr float kNone = 32000.0f;

// The analysis cases that decide a verdict, each with its points, limits and expected results.
TEST(Analyse, Cases) {
    // Divided by 7 this lies just under 0.9f, but the nearest float to the quotient is 0.9f
    // itself. A comparison made in double would call the slope too flat.
    const float nearlySteep = std::nextafter(6.3f, 0.0f);
    // When points 0 and 1 both pass there is no crossing before them, so the line through points 1
    // and 2 gives the lower end, even past the upper one. For 50 and 42 at limit 40 that is -35 +
    // 5 * -10 / -8 = -28.75 against an upper end of -29.17. The range of -0.42 passes only because
    // the case requires -5.
    const AnalyseCase cases[] = {
        {"one point", {{-30, 50}}, 40, 0, -1, -1, -1, -kNone, kNone, 0, false},
        {"passing range inside the sweep",
         {{-40, 20}, {-35, 30}, {-30, 45}, {-25, 50}, {-20, 35}},
         40,
         10,
         1,
         3,
         3,
         -31.666666f,
         -21.666666f,
         10.0f,
         true},
        {"range shorter than required",
         {{-40, 20}, {-35, 30}, {-30, 45}, {-25, 50}, {-20, 35}},
         40,
         12,
         1,
         3,
         3,
         -31.666666f,
         -21.666666f,
         10.0f,
         false},
        {"never reaching the limit",
         {{-40, 20}, {-35, 30}, {-30, 45}, {-25, 50}, {-20, 35}},
         60,
         0,
         1,
         3,
         3,
         -kNone,
         kNone,
         0,
         false},
        {"still passing at the last point",
         {{-40, 20}, {-35, 30}, {-30, 45}, {-25, 50}, {-20, 55}},
         40,
         10,
         1,
         4,
         4,
         -31.666666f,
         -20.0f,
         11.666666f,
         true},
        {"only the last point passes",
         {{-40, 20}, {-35, 30}, {-30, 35}, {-25, 38}, {-20, 45}},
         40,
         0,
         1,
         4,
         4,
         -kNone,
         -20.0f,
         0,
         false},
        {"points 0 and 1 pass: lower end from points 1 and 2",
         {{-40, 45}, {-35, 50}, {-30, 42}, {-25, 30}, {-20, 20}},
         40,
         -5,
         1,
         1,
         1,
         -28.75f,
         -29.166666f,
         -0.416666f,
         true},
        {"point 0 fails, point 1 passes: lower end from points 0 and 1",
         {{-40, 30}, {-35, 45}, {-30, 50}, {-25, 30}},
         40,
         0,
         1,
         2,
         2,
         -36.666668f,
         -27.5f,
         9.166668f,
         true},
        {"a second passing run is ignored, with its peak and slopes",
         {{-40, 20}, {-35, 45}, {-30, 30}, {-25, 70}, {-20, 80}},
         40,
         0,
         1,
         1,
         1,
         -36.0f,
         -33.333332f,
         2.666668f,
         true},
        {"equal NPR in an interpolation pair gives the first input",
         {{-40, 45}, {-35, 50}, {-30, 50}, {-25, 30}},
         40,
         0,
         1,
         1,
         1,
         -35.0f,
         -27.5f,
         7.5f,
         true},
        {"equal maxima: the earlier point is the peak",
         {{-40, 20}, {-35, 50}, {-30, 50}, {-25, 20}},
         60,
         0,
         1,
         1,
         1,
         -kNone,
         kNone,
         0,
         false},
        {"no NPR above 0: no peak",
         {{-40, -5}, {-35, -3}, {-30, 0}},
         10,
         0,
         -1,
         -1,
         -1,
         -kNone,
         kNone,
         0,
         false},
        {"a slope equal to the threshold is steep",
         {{0, 0}, {10, 9}},
         40,
         0,
         1,
         1,
         1,
         -kNone,
         kNone,
         0,
         false},
        {"the slope is compared after rounding to float",
         {{0, 0}, {7, nearlySteep}},
         40,
         0,
         1,
         1,
         1,
         -kNone,
         kNone,
         0,
         false},
        {"equal inputs with rising NPR: an infinite slope is steep",
         {{-30, 20}, {-30, 30}},
         40,
         0,
         1,
         1,
         1,
         -kNone,
         kNone,
         0,
         false},
        {"equal inputs and equal NPR: not-a-number is not steep",
         {{-30, 20}, {-30, 20}},
         40,
         0,
         -1,
         -1,
         1,
         -kNone,
         kNone,
         0,
         false},
        // The NPR and input differences are floats; the rest of the line is computed in double
        // and rounded once (all-float arithmetic would give -28.942539).
        {"interpolation rounding",
         {{-31.98f, 24.44f}, {-28.72f, 41.14f}, {-25, 30}},
         40,
         0,
         1,
         1,
         1,
         -28.942537f,
         -28.339317f,
         0.603220f,
         true},
    };
    for (const AnalyseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVorlaneDoc doc{Profile()};
        // The threshold cases depend on this exact float: 9 / 10 rounds to the same value and has
        // to count as steep.
        doc.m_fSlopeLimit = 0.9f;
        doc.m_fSpecLimit = c.spec;
        doc.m_fRangeLimit = c.range;
        for (const Pt& p : c.points) {
            // Keeps the four values consistent: input -30 with NPR 45 gets carrier -15 and noise
            // -60. The tests below pass 0 for both levels, as the verdict rests on input and NPR.
            ASSERT_TRUE(doc.AddMeasurement(p.input, p.input + 15, p.input + 15 - p.npr, p.npr));
        }
        doc.Analyse();
        EXPECT_EQ(doc.m_nMinimum, c.minimum);
        EXPECT_EQ(doc.m_nMaximum, c.maximum);
        EXPECT_EQ(doc.m_nPeak, c.peak);
        EXPECT_FLOAT_EQ(doc.m_fMinPassing, c.minPassing);
        EXPECT_FLOAT_EQ(doc.m_fMaxPassing, c.maxPassing);
        // The range is a small difference of two values near 30, where floats lie about 2e-6
        // apart, so a comparison scaled to the result itself would be too strict.
        EXPECT_NEAR(doc.m_fDynamicRange, c.dynamicRange, 2e-5);
        EXPECT_EQ(doc.m_bPass, c.pass);
    }
}

// Compares with EXPECT_EQ because the verdict sits on the boundary: a range one float step under
// 10 would turn PASS into FAIL.
TEST(Analyse, ExactValuesOfTheWorkedExample) {
    CVorlaneDoc doc{Profile()};
    doc.m_fSpecLimit = 40;
    doc.m_fRangeLimit = 10;
    const float in[] = {-40, -35, -30, -25, -20};
    const float npr[] = {20, 30, 45, 50, 35};
    for (int i = 0; i < 5; ++i) {
        doc.AddMeasurement(in[i], 0, 0, npr[i]);
    }
    doc.Analyse();
    EXPECT_EQ(doc.m_fMinPassing, static_cast<float>(-35.0 + 5.0 * 10.0 / 15.0));
    EXPECT_EQ(doc.m_fMaxPassing, static_cast<float>(-25.0 + 5.0 * -10.0 / -15.0));
    EXPECT_EQ(doc.m_fDynamicRange, 10.0f); // exactly: PASS at R = 10
    EXPECT_TRUE(doc.m_bPass);
    // These are measured inputs, not interpolated ones: the points at -30 and -25 are the
    // outermost with NPR of at least 40.
    EXPECT_EQ(doc.m_fMinSpecInput, -30.0f);
    EXPECT_EQ(doc.m_fMaxSpecInput, -25.0f);

    // Never reaching the limit: the passing input extremes keep their start values.
    doc.m_fSpecLimit = 60;
    // The second run on the same points must not keep -30 and -25 from the first, so the extremes
    // are reset at the start of each analysis.
    doc.Analyse();
    EXPECT_EQ(doc.m_fMinSpecInput, 32000.0f);
    EXPECT_EQ(doc.m_fMaxSpecInput, -32000.0f);
}

// Uses inputs whose differences are not exact in float, so the place where rounding happens shows
// in the last bit of the result.
TEST(Analyse, InterpolationRoundsTheDifferencesAndTheResultOnly) {
    CVorlaneDoc doc{Profile()};
    doc.m_fSpecLimit = 40;
    doc.AddMeasurement(-31.98f, 0, 0, 24.44f);
    doc.AddMeasurement(-28.72f, 0, 0, 41.14f);
    doc.AddMeasurement(-25.0f, 0, 0, 30.0f);
    doc.Analyse();
    // The float result is widened to double for this comparison, so the literal has to spell out
    // the float exactly. The all-float value is just one float step away.
    EXPECT_EQ(doc.m_fMinPassing, -28.942537307739258f); // all-float would be -28.94253921508789
}

// Every member gets a value Analyse would not produce here, so that a reset can be told from a
// member left alone. Passing ends, range and verdict survive, which lets a file with no samples
// keep its stored dynamic range.
TEST(Analyse, WithoutPointsOnlyTheIndicesAndExtremesChange) {
    CVorlaneDoc doc{Profile()};
    doc.m_fMinPassing = -12.0f;
    doc.m_fMaxPassing = 3.0f;
    doc.m_fDynamicRange = 15.0f;
    doc.m_bPass = true;
    doc.m_nPeak = doc.m_nMinimum = doc.m_nMaximum = 7;
    doc.Analyse();
    EXPECT_EQ(doc.m_nPeak, -1);
    EXPECT_EQ(doc.m_nMinimum, -1);
    EXPECT_EQ(doc.m_nMaximum, -1);
    EXPECT_EQ(doc.m_fMinSpecInput, 32000.0f);
    EXPECT_EQ(doc.m_fMaxSpecInput, -32000.0f);
    EXPECT_EQ(doc.m_fMinPassing, -12.0f);
    EXPECT_EQ(doc.m_fMaxPassing, 3.0f);
    EXPECT_EQ(doc.m_fDynamicRange, 15.0f);
    EXPECT_TRUE(doc.m_bPass);
}

using VorlaneDoc = SettingsTest;

TEST_F(VorlaneDoc, ConstructionValues) {
    CVorlaneDoc doc(m_settings);
    EXPECT_EQ(doc.m_fSlopeLimit, 0.9f);
    // A new document holds -3000 here, not the 32000 and -32000 an analysis starts from, so the
    // two states can be told apart.
    EXPECT_EQ(doc.m_fMinSpecInput, -3000.0f);
    EXPECT_EQ(doc.m_fMaxSpecInput, -3000.0f);
    EXPECT_EQ(doc.m_fMinPassing, -32000.0f);
    EXPECT_EQ(doc.m_fMaxPassing, 32000.0f);
    EXPECT_EQ(doc.m_fDynamicRange, -1.0f);
    EXPECT_EQ(doc.m_nPeak, -1);
    EXPECT_EQ(doc.m_nCount, 0);
    EXPECT_EQ(doc.m_nCapacity, 0);
    EXPECT_FALSE(doc.HasTemperatures());
    EXPECT_FALSE(doc.m_bPass);
    EXPECT_EQ(doc.m_nVersion, 6);

    // The setting is in hundredths, 125 meaning 1.25, and is read during construction, hence the
    // second document.
    WriteSettings("[NPR Range]\r\nLimit=125\r\n");
    CVorlaneDoc steeper(m_settings);
    EXPECT_EQ(steeper.m_fSlopeLimit, 1.25f);
}

// Temperature records live in a vector beside the points and have to grow with them, keeping old
// records and zeroing new ones.
TEST(PointStorage, GrowsBy64AndKeepsTemperatureRecords) {
    CVorlaneDoc doc{Profile()};
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(doc.AddMeasurement(static_cast<float>(i), 0, 0, 0));
        // SetTemperatures applies to the point added last, so calling it here fills record 10 and
        // no other.
        if (i == 10) {
            ASSERT_TRUE(doc.SetTemperatures(251, 260, 305, 310, 125, -50));
        }
    }
    EXPECT_EQ(doc.m_nCapacity, 64);
    ASSERT_TRUE(doc.AddMeasurement(64.0f, 0, 0, 0));
    EXPECT_EQ(doc.m_nCapacity, 128);
    EXPECT_EQ(doc.m_pTemps.size(), 128u);
    EXPECT_EQ(doc.m_pTemps[10].NsTmp, 251);
    EXPECT_EQ(doc.m_pTemps[10].RxComp, -50);
    EXPECT_EQ(doc.m_pTemps[11].NsTmp, 0);
    EXPECT_EQ(doc.m_pTemps[64].DnTmp, 0);
    EXPECT_EQ(doc.GetInput(64), 64.0f);

    // A sweep without temperatures after ClearPoints leaves zero records, not old ones.
    doc.ClearPoints();
    // Clearing drops the points but keeps the storage, which is why stale temperature records
    // could show up in the next sweep.
    EXPECT_EQ(doc.m_nCapacity, 128);
    for (int i = 0; i < 12; ++i) {
        doc.AddMeasurement(0, 0, 0, 0);
    }
    EXPECT_EQ(doc.m_pTemps[10].NsTmp, 0);
}

// With no last point to attach to, the call is refused and must not leave the document claiming to
// have temperatures.
TEST(PointStorage, TemperaturesNeedAPoint) {
    CVorlaneDoc doc{Profile()};
    EXPECT_FALSE(doc.SetTemperatures(1, 2, 3, 4, 5, 6));
    EXPECT_FALSE(doc.HasTemperatures());
}

// Levels are stored in dBm and shifted by an offset on the way out. The per-Hz units also subtract
// 10 * log10 of the bandwidth, here 42 - 5 = 37 MHz or about 75.68 dB. Index 5 is out of range and
// behaves as dBm.
TEST(Units, ConversionsAndNames) {
    CVorlaneDoc doc{Profile()};
    doc.m_strFreqRange = "5:42 MHz";
    doc.AddMeasurement(-20.0f, -5.0f, -45.0f, 40.0f);
    doc.m_fMinPassing = -32000.0f;
    const double b = 10.0 * std::log10(37e6);
    struct Case {
        int units;
        const char* name;
        double offset;
    } cases[] = {{0, "dBm", 0},
                 {1, "dBmV", 48.75},
                 {2, "dBuV", 108.75},
                 {3, "dBmV/Hz", 48.75 - b},
                 {4, "dBuV/Hz", 108.75 - b},
                 {5, "dBm", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        doc.m_nUnits = c.units;
        EXPECT_STREQ(doc.GetUnitsName(), c.name);
        EXPECT_EQ(doc.GetInput(0), static_cast<float>(-20.0 + c.offset));
        EXPECT_EQ(doc.GetCarrier(0), static_cast<float>(-5.0 + c.offset));
        EXPECT_EQ(doc.GetNoise(0), static_cast<float>(-45.0 + c.offset));
        // NPR is a ratio, so the unit must not shift it.
        EXPECT_EQ(doc.GetNpr(0), 40.0f);
        // The not-found value is shifted like any level, so callers cannot compare the converted
        // result with -32000.
        EXPECT_EQ(doc.GetMinPassing(), static_cast<float>(-32000.0 + c.offset));
        // The setter takes a value in the shown units and stores dBm: 7 in dBmV is kept as 7 -
        // 48.75 = -41.75.
        doc.SetGraphXMin(7.0f);
        EXPECT_NEAR(doc.GetGraphXMin(), 7.0f, 1e-5);
        EXPECT_NEAR(doc.m_fGraphXMin, 7.0 - c.offset, 1e-5);
    }
    doc.m_nUnits = 4;
    EXPECT_NEAR(doc.ToUnits(0.0f), 33.07f, 0.005f);
    doc.m_nUnits = 3;
    EXPECT_NEAR(doc.ToUnits(0.0f), -26.93f, 0.005f);
    doc.m_strFreqRange = "N/A";
    // A range text without two frequencies falls back to 37 MHz, which keeps the logarithm
    // defined.
    EXPECT_EQ(doc.GetBandwidth(), 37.0f);
    doc.m_strFreqRange = "50:860 MHz";
    EXPECT_EQ(doc.GetBandwidth(), 810.0f);
}

TEST(DisplayName, StripsDirectoriesUpToTheLastSlash) {
    CVorlaneDoc doc{Profile()};
    const char* cases[][2] = {{"Amp12.txt", "Amp12.txt"},
                              {"C:\\Data\\Amp12.txt", "C:\\Data\\Amp12.txt"}, // one name
                              {"/srv/data/Amp12.txt", "Amp12.txt"},
                              {"", ""}};
    for (auto& c : cases) {
        doc.m_strFileName = c[0];
        EXPECT_EQ(doc.GetDisplayName(), c[1]);
    }
}

// AddView hands out an id that the caller must give back to RemoveView; the first view counts one
// update and the second both.
TEST(ViewHooks, UpdateAllViewsReachesEveryRegisteredView) {
    CVorlaneDoc doc{Profile()};
    int a = 0, b = 0;
    int idA = doc.AddView([&a] { ++a; });
    doc.AddView([&b] { ++b; });
    doc.UpdateAllViews();
    doc.RemoveView(idA);
    doc.UpdateAllViews();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(doc.IsModified());
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
}

// Callbacks run in the order of registration. The first update reaches a and b, and b removes c
// before its turn; the second reaches b alone, giving a, b, b.
TEST(ViewHooks, ASubscriptionEndsWithItsHandleAndMayOutliveTheDocument) {
    auto doc = std::make_unique<CVorlaneDoc>(Profile());
    std::vector<char> calls;
    ViewSubscription a = doc->Subscribe([&] { calls.push_back('a'); });
    ViewSubscription c;
    // b, while being told, ends c's registration: c is not called after that.
    ViewSubscription b = doc->Subscribe([&] {
        calls.push_back('b');
        c.Reset();
    });
    c = doc->Subscribe([&] { calls.push_back('c'); });
    {
        // Moving transfers the registration, so the old handle turns inactive and the end of this
        // block unregisters a.
        ViewSubscription moved = std::move(a);
        EXPECT_FALSE(a.IsActive());
        doc->UpdateAllViews();
    } // the moved handle goes: a is told no more
    doc->UpdateAllViews();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'b', 'b'}));

    doc.reset();
    EXPECT_FALSE(b.IsActive());
    b.Reset(); // the document is gone: nothing to do, nothing touched
}

// 70 points bring the capacity to 128, so reading 3 reuses the storage while reading 200 has to
// enlarge it.
TEST(PointList, TheFileReadersOperationReplacesThePointsAndDropsTemperatures) {
    CVorlaneDoc doc{Profile()};
    for (int i = 0; i < 70; ++i)
        doc.AddMeasurement(1, 2, 3, 4);
    ASSERT_TRUE(doc.SetTemperatures(1, 2, 3, 4, 5, 6));
    int taken = 0;
    // The callback is called once per point, in order, and supplies the values; a negative count
    // is treated as 0.
    ASSERT_TRUE(doc.PutFilePoints(3, [&] {
        ++taken;
        return MeasurementPoint{float(taken), 0, 0, 0};
    }));
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(doc.m_nCount, 3);
    EXPECT_EQ(doc.m_nCapacity, 128); // the storage stays
    EXPECT_FALSE(doc.HasTemperatures());
    EXPECT_EQ(doc.m_pPoints[2].input, 3.0f);

    EXPECT_TRUE(doc.PutFilePoints(-5, [&] { return MeasurementPoint{}; }));
    EXPECT_EQ(doc.m_nCount, 0);
    EXPECT_TRUE(doc.PutFilePoints(200, [] { return MeasurementPoint{}; }));
    EXPECT_EQ(doc.m_nCapacity, 200); // grown to exactly the file's count
}

TEST(PointList, ASweepsBeginningClearsThePointsAndConvertsTheAxesWithItsOwnUnits) {
    // The previous test was in dBm over another range; the new sweep's X limits are in dBmV/Hz
    // of its own range, so they must be converted after its units and range are in.
    CVorlaneDoc doc{Profile()};
    doc.m_strFreqRange = "50:860 MHz";
    doc.AddMeasurement(-20.0f, -5.0f, -45.0f, 40.0f);
    doc.m_strNotes = "earlier";
    int told = 0;
    const ViewSubscription view = doc.Subscribe([&] { ++told; });

    SweepStartValues start;
    start.strFreqRange = "5:42 MHz";
    start.strNotchFreq = "20 MHz";
    start.nUnits = 3;
    start.fGraphXMin = -80.0f;
    start.fGraphXMax = -20.0f;
    start.fGraphYMin = 10.0f;
    start.fGraphYMax = 70.0f;
    start.fSpecLimit = 45.0f;
    start.fRangeLimit = 40.0f;
    start.strTestName = "Amp9";
    start.strTechnician = "Ann";
    start.strModel = "LNA-7";
    start.strSerial = "SN 1";
    start.strNotes = "";
    doc.BeginSweep(start);

    EXPECT_EQ(doc.m_nCount, 0);
    EXPECT_EQ(told, 0); // the caller tells the views once it is done
    const double offset = 48.75 - 10.0 * std::log10(37e6);
    // The offset for 37 MHz is about -26.93, so -80 is stored as -53.07. Converting with the
    // earlier 810 MHz range would give about -39.67.
    EXPECT_NEAR(doc.m_fGraphXMin, -80.0 - offset, 1e-4);
    EXPECT_NEAR(doc.GetGraphXMax(), -20.0f, 1e-4);
    EXPECT_EQ(doc.GetNotchFreq(), "20 MHz");
    EXPECT_EQ(doc.GetGraphYMin(), 10.0f);
    EXPECT_EQ(doc.GetGraphYMax(), 70.0f);
    EXPECT_EQ(doc.m_fSpecLimit, 45.0f);
    EXPECT_EQ(doc.m_fRangeLimit, 40.0f);
    // The closing bar with nothing after it shows that the empty notes replaced the earlier ones.
    EXPECT_EQ(doc.m_strTestName + "|" + doc.m_strTechnician + "|" + doc.m_strModel + "|" +
                  doc.m_strSerial + "|" + doc.m_strNotes,
              "Amp9|Ann|LNA-7|SN 1|");
}

} // namespace
